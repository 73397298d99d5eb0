// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class ControllerModulationSource;
}

namespace tarq::editors
{

/** The editor of a learned MIDI controller: one button "mode" that shows and switches whether the
    controller is read as absolute values or as an endless encoder. The switch is a setting of
    the controller, outside the undo history. Holds the source weakly: once it has gone the
    button is empty and disabled. [message thread]
*/
class ControllerModulationSourceEditor : public juce::Button::Listener,
                                         public juce::ChangeListener,
                                         public juce::Component
{
public:
    explicit ControllerModulationSourceEditor (modulation::ControllerModulationSource& source);
    ~ControllerModulationSourceEditor() override;

    juce::TextButton& getModeButton() noexcept      { return modeButton; }

    /** Shows the source's mode on the button (repaints only when the text changes). */
    void refresh();

    /** Offers the two modes in a menu and stores the one chosen. */
    void showModeMenu();

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::TextButton modeButton { "mode" };
    juce::WeakReference<modulation::ControllerModulationSource> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerModulationSourceEditor)
};

} // namespace tarq::editors
