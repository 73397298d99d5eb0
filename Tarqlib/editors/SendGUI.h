// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/routing/Send.h"

namespace tarq::editors
{

/** The level slider of one send. A Shift-click without movement mutes or unmutes the send, as
    one "toggle mute" step; every drag (also a Shift drag, the fine one) is the slider's own
    gesture and ends as such. A muted send's slider is darkened. Holds the send weakly.
    [message thread]
*/
class SendGUI2 : public gui::ToolbarSlider
{
public:
    SendGUI2 (routing::Send& send, const juce::String& label);
    ~SendGUI2() override;

    routing::Send* getSend() const                              { return send.get(); }

    /** Flips the send's mute flag in one "toggle mute" step (at once without a history). */
    void toggleMute();

    /** The send's own messages repaint (its mute flag); the rest go to the slider. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::WeakReference<routing::Send> send;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendGUI2)
};

/** The strip of one send, in a bus's receives or as the send's row: the sender's icon as its
    mute switch over the level slider. While the pointer is over it the sending item is
    highlighted. Holds the send weakly. [message thread]
*/
class SendGUI : public gui::AudioItemComp
{
public:
    /** The label is the sender's name (empty as a list row). */
    SendGUI (routing::Send& send, const juce::String& label);
    ~SendGUI() override;

    routing::Send* getSend() const                              { return send.get(); }
    SendGUI2& getLevelSlider() noexcept                         { return *level; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void setSenderHighlighted (bool shouldBeHighlighted);

    juce::WeakReference<routing::Send> send;
    std::unique_ptr<SendGUI2> level;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendGUI)
};

} // namespace tarq::editors
