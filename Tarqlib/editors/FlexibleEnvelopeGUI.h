// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AutomationLoopGUI.h"
#include "TimeRulerGUI.h"

#include "Tarqlib/gui/Zoomer.h"

namespace tarq::modulation
{
class FlexibleEnvelope;
}

namespace tarq::editors
{

/** The graph of a flexible envelope: the node and curve editor of its loop over the 10-pixel time
    ruler of the loop's beats (labelled in seconds, with the loop's "snap" switch), with the sustain span (filled between the sustain start and end, with a
    line at each), the level line of aligned sustain edges, and the release fading out to the
    right edge drawn over it. It zooms in time only (up to 200 times), and the user's zoom and
    offset stay through node and segment edits. Holds the envelope weakly and runs no timer.
    [message thread] */
class FlexibleEnvelopeGUI : public juce::Component,
                            public juce::ChangeListener
{
public:
    static constexpr int rulerHeight = 10;
    static constexpr float maxTimeZoom = 200.0f;

    explicit FlexibleEnvelopeGUI (modulation::FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeGUI() override;

    modulation::FlexibleEnvelope* getEnvelope() const;
    gui::Zoomed& getZoomed() noexcept                       { return zoomed; }
    AutomationLoopGUI& getLoopEditor() noexcept             { return loopEditor; }
    TimeRulerGUI& getRuler() noexcept                       { return ruler; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<modulation::FlexibleEnvelope> envelope;
    gui::Zoomed zoomed { *this };
    AutomationLoopGUI loopEditor;
    TimeRulerGUI ruler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeGUI)
};

} // namespace tarq::editors
