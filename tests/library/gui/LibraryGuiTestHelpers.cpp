// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/library/TaggedItemTypeDescriptor.h"

#include "support/TestHelpers.h"


namespace tarq::test
{

// Support for the GUI tests: item types that share one preview handler, a bounded wait on the
// message queue, a check that work runs beside that queue, and a count of drawn pixels. The wait
// and the probe belong together, since the probe's posted event and timer ticks arrive only while
// something such as pumpUntil pumps messages.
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

    // The condition is asked before the clock, so one that already holds gives true even with a
    // timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (2);
    }

    return true;
}

MessageLoopProbe::MessageLoopProbe (std::function<bool()> workIsUnderWay) : isUnderWay (std::move (workIsUnderWay)) {}

MessageLoopProbe::~MessageLoopProbe()
{
    *alive = false;
}

void MessageLoopProbe::start()
{
    // The lambda shares ownership of the flag, so it can still read it after the probe has been
    // destroyed and must not touch "this".
    juce::MessageManager::callAsync ([this, stillAlive = alive]
    {
        if (! *stillAlive)
            return;

        eventHandled = true;
        eventHandledWhileUnderWay = isUnderWay();
    });

    startTimer (1);
}

void MessageLoopProbe::timerCallback()
{
    if (isUnderWay())
        ++turnsWhileUnderWay;
}

int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, float threshold)
{
    int bright = 0;

    // The right and bottom edges are exclusive: a 10 by 5 area reads 50 pixels, an empty one none.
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
