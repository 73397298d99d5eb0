// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LibraryTestHelpers.h"

#include "Tarqlib/routing/AudioItemHooks.h"

#include <functional>
#include <memory>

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

/** Shows that work runs beside the message loop, by what holds however busy the machine is:
    started right after the work was asked for, it posts an event and ticks a 1-ms timer, and
    notes whether the event was handled while the work was still under way (a work done on the
    message thread has ended, its end told, before any event posted after asking for it) and how
    often the loop turned while it was. How long the loop's gaps are is a benchmark's matter. */
struct MessageLoopProbe : juce::Timer
{
    explicit MessageLoopProbe (std::function<bool()> workIsUnderWay);
    ~MessageLoopProbe() override;

    void start();
    void timerCallback() override;

    std::function<bool()> isUnderWay;
    bool eventHandled = false, eventHandledWhileUnderWay = false;
    int turnsWhileUnderWay = 0;

private:
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

/** A file of the expectations beside the tests. */
juce::File expectationFile (const juce::String& name);

} // namespace tarq::test
