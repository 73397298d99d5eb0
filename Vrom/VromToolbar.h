// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentControls.h"

#include "Tarqlib/gui/FrameToolbar.h"

namespace vrom
{

/** The instrument editor's toolbar: the shared controls of the frame toolbar plus the switches
    of the library browser, the bus mixer and MIDI select, and the MIDI channel, in one row. The
    switches are no undo steps; their toggle states follow the instrument's change messages. The
    frame's help switch sits left of the logo. [message thread]
*/
class VromToolbar : public tarq::gui::FrameToolbar
{
public:
    /** The instrument's product must have a frame. */
    explicit VromToolbar (InstrumentControls& instrument);
    ~VromToolbar() override;

    tarq::gui::IconButton& getBrowserButton() noexcept          { return browserButton; }
    tarq::gui::IconButton& getMixerButton() noexcept            { return mixerButton; }
    tarq::gui::IconButton& getMidiSelectButton() noexcept       { return midiSelectButton; }
    tarq::gui::ToolbarSlider& getMidiChannelSlider() noexcept   { return midiChannelSlider; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    tarq::gui::IconButton browserButton { "tagomat" };
    tarq::gui::IconButton mixerButton { "mixer" };
    tarq::gui::IconButton midiSelectButton { "midiSelect" };
    tarq::gui::ToolbarSlider midiChannelSlider;
    juce::WeakReference<InstrumentControls> instrument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromToolbar)
};

} // namespace vrom
