// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class FlexibleEnvelope;
class FlexibleEnvelopeSegment;
}

namespace tarq::editors
{

/** The list "segemnts" of an envelope's segment rows (the id is part of the interface). A row
    that still shows the same segment is kept on every refresh (the list box refreshes on resize
    and scroll), so a slider in a row keeps its drag. The content is updated only when the set of
    segments changed. Holds the envelope weakly. [message thread] */
class EnvelopeSegmentModulationsGUI : public juce::ListBox,
                                      public juce::ListBoxModel,
                                      public juce::ChangeListener
{
public:
    explicit EnvelopeSegmentModulationsGUI (modulation::FlexibleEnvelope& envelope);
    ~EnvelopeSegmentModulationsGUI() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<modulation::FlexibleEnvelope> envelope;
    juce::Array<juce::WeakReference<modulation::FlexibleEnvelopeSegment>> cached;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeSegmentModulationsGUI)
};

} // namespace tarq::editors
