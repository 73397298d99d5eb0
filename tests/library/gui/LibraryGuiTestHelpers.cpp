// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/library/TaggedItemTypeDescriptor.h"

#include "support/TestHelpers.h"

#include <time.h>

namespace tarq::test
{

void registerSevenTypes (library::Tagomat& library, PreviewCounter& previews)
{
    using namespace library;
    library.addItemType (std::make_unique<TaggedFLACFile>(), &previews);
    library.addItemType (std::make_unique<TaggedWAVFile>(), &previews);
    library.addItemType (std::make_unique<TaggedAIFFFile>(), &previews);
    library.addItemType (std::make_unique<TaggedOGGAudioFormat>(), &previews);
    library.addItemType (std::make_unique<TaggedVromPad>(), &previews);
    library.addItemType (std::make_unique<TaggedVromPreset>(), &previews);
    library.addItemType (std::make_unique<TaggedVromLayerPreset>(), &previews);
}

bool pumpUntil (std::function<bool()> condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (2);
    }

    return true;
}

double MessageLoopWatchdog::threadMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

void MessageLoopWatchdog::timerCallback()
{
    const auto now = threadMs();

    if (last > 0.0)
        largestGapMs = juce::jmax (largestGapMs, now - last);

    last = now;
}

int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, float threshold)
{
    int bright = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            bright += image.getPixelAt (x, y).getBrightness() > threshold ? 1 : 0;

    return bright;
}

juce::File expectationFile (const juce::String& name)
{
    return juce::File (TARQ_LIBRARY_EXPECTED_DIR).getChildFile (name);
}

} // namespace tarq::test
