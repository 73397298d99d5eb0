// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LibraryTestHelpers.h"

#include "Tarqlib/routing/AudioItemHooks.h"

#include <functional>

namespace tarq::test
{

/** Stands for the preview handler of a kind: counts the items handed to it. */
struct PreviewCounter : public routing::TaggedItemHandler
{
    bool canHandle (const routing::TaggedItemBase&) const override   { return true; }
    void handle (routing::TaggedItemBase& item) override            { paths.add (item.getFilePath()); }

    juce::StringArray paths;
};

/** Registers the seven kinds of the product (FLAC, WAV, AIFF, OGG, pad, kit and layer presets),
    every one previewed by the counter. */
void registerSevenTypes (library::Tagomat& library, PreviewCounter& previews);

/** The number of pixels of the image area brighter than the threshold (text drawn there). */
int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area, float threshold = 0.6f);

/** Pumps the message queue until the condition holds (true) or the time is up (false). */
bool pumpUntil (std::function<bool()> condition, int timeoutMs = 2000);

/** The longest the message thread was busy between two ticks of a 1-ms timer while it runs, on
    the thread's own clock, so that a busy machine's scheduling does not count. */
struct MessageLoopWatchdog : juce::Timer
{
    static double threadMs();
    void timerCallback() override;

    double last = 0.0, largestGapMs = 0.0;
};

/** A file of the expectations beside the tests. */
juce::File expectationFile (const juce::String& name);

} // namespace tarq::test
