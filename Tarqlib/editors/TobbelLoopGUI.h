// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioPartGUI.h"
#include "LoopGUI.h"

#include "Tarqlib/gui/Zoomer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::sampler
{
class AudioPart;
class Loop;
}

namespace tarq::editors
{

/** The zoomable sample view of a sound: its audio (an AudioPartGUI) with the loop's regions and
    markers (a LoopGUI) on top, both filling it, as the content of a zoomer. Its horizontal zoom
    goes as far as 5 pixels a sample; its height is not zoomed. It holds the part and the loop
    weakly. [message thread]
*/
class TobbelLoopGUI : public juce::Component,
                      public gui::Zoomed,     // also the change listener of the part
                      private juce::AsyncUpdater
{
public:
    /** Pixels a sample takes at the deepest zoom. */
    static constexpr double pixelsPerSampleAtMaximum = 5.0;

    TobbelLoopGUI (sampler::AudioPart* part, sampler::Loop* loop);
    ~TobbelLoopGUI() override;

    AudioPartGUI& getAudioView() noexcept               { return audioView; }
    LoopGUI& getLoopView() noexcept                     { return loopView; }

    /** max (1, 5 N / W): N the samples of the part's data (0 without), W the parent's width (its
        own without a parent); 1 while no width is known. */
    float computeMaxZoomX() const;

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override   { setMouseCursor (juce::MouseCursor::NormalCursor); }
    void mouseExit (const juce::MouseEvent&) override   { setMouseCursor (juce::MouseCursor::NormalCursor); }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void handleAsyncUpdate() override                   { applyBounds(); }

    AudioPartGUI audioView;
    LoopGUI loopView;
    juce::WeakReference<sampler::AudioPart> part;
    juce::WeakReference<sampler::Loop> loop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TobbelLoopGUI)
};

} // namespace tarq::editors
