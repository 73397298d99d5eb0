// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControllerModulationSourceEditor.h"

#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/modulation/ControllerModulationSource.h"

namespace tarq::editors
{

namespace
{
    // Shows how a controller source is read as the text of one button and lets the user switch it
    // from a menu. A click opens the menu, the choice is written to the source, and refresh()
    // brings the text up to date. The source's change messages lead to refresh() too. The ids are
    // the mode plus 1, because a PopupMenu reports 0 when it is dismissed.
    enum MenuIds { absoluteId = 1, encoderId = 2 };
}

ControllerModulationSourceEditor::ControllerModulationSourceEditor (modulation::ControllerModulationSource& s)
    : source (&s)
{
    modeButton.setComponentID ("mode");
    addAndMakeVisible (modeButton);
    modeButton.addListener (this);
    s.addChangeListener (this);
    refresh();
}

ControllerModulationSourceEditor::~ControllerModulationSourceEditor()
{
    if (auto* s = source.get())
        s->removeChangeListener (this);

    modeButton.removeListener (this);
}

void ControllerModulationSourceEditor::refresh()
{
    auto* s = source.get();
    const auto text = s == nullptr ? juce::String()
                    : s->getEncoderMode() != 0 ? juce::String ("encoder controller")
                                               : juce::String ("absolute controller");
    modeButton.setEnabled (s != nullptr);

    if (text != modeButton.getButtonText())
    {
        modeButton.setButtonText (text);
        repaint();
    }
}

void ControllerModulationSourceEditor::showModeMenu()
{
    auto* s = source.get();

    if (s == nullptr)
    {
        refresh();
        return;
    }

    const auto mode = s->getEncoderMode();
    juce::PopupMenu menu;
    menu.addItem (absoluteId, "absolute controller", true, mode == 0);
    menu.addItem (encoderId, "encoder controller", true, mode == 1);

    // The choice may arrive after the editor has been deleted, so the callback holds a SafePointer
    // and not a bare this.
    juce::Component::SafePointer<ControllerModulationSourceEditor> safeThis (this);
    gui::UserChoices::getCurrent().showMenu (menu, [safeThis] (int chosen)
    {
        if (safeThis == nullptr || chosen <= 0)
            return;

        // Looked up again, since the source can go while the menu is open.
        if (auto* chosenFor = safeThis->source.get())
        {
            // Stored atomically for the MIDI path; the change message reaches the other views.
            chosenFor->setEncoderMode (chosen - 1);
        }

        // Runs without a source as well, which then empties and disables the button.
        safeThis->refresh();
    });
}

void ControllerModulationSourceEditor::resized()
{
    modeButton.setBounds (getLocalBounds());
}

void ControllerModulationSourceEditor::buttonClicked (juce::Button*)
{
    showModeMenu();
}

void ControllerModulationSourceEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

} // namespace tarq::editors
