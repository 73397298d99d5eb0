// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class FlexibleEnvelope;
}

namespace tarq::editors
{

/** A small drawing of a whole envelope as it plays: each segment as long as its span times its
    "time", as high as its level times its "vol", stretched to fill the view. A flat envelope keeps
    its height and one without duration is a flat line at its start level. Buffered to an image
    and redrawn only when the envelope changes. [message thread] */
class FlexibleEnvelopeOverViewUI : public juce::ChangeListener,
                                   public juce::Component
{
public:
    explicit FlexibleEnvelopeOverViewUI (modulation::FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeOverViewUI() override;

    /** The outline as painted into a view of that size (empty without an envelope or segments). */
    juce::Path createPath (int width, int height) const;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { repaint(); }

private:
    juce::WeakReference<modulation::FlexibleEnvelope> envelope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeOverViewUI)
};

} // namespace tarq::editors
