// SPDX-License-Identifier: GPL-3.0-or-later
#include "MiniHistoryGUI.h"

#include "UserChoices.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/LockSource.h"

namespace tarq::gui
{

MiniHistoryGUI::MiniHistoryGUI (core::TarqHistory& shownHistory)
    : history (&shownHistory)
{
    undoButton.setComponentID ("UndoButton");
    undoButton.setTooltip ("undo the last action");
    redoButton.setComponentID ("RedoButton");

    // The casts give the list one element type, since the buttons are of different classes.
    for (juce::Button* b : { (juce::Button*) &undoButton, (juce::Button*) &redoButton, (juce::Button*) &clearButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    commands.add (undoCommandId);
    commands.add (redoCommandId);

    shownHistory.addChangeListener (this);
    // Called directly so that the buttons show the history's state before its first change
    // message; the argument is unused, so null will do.
    changeListenerCallback (nullptr);
}

MiniHistoryGUI::~MiniHistoryGUI()
{
    // The weak reference is null once the history has been deleted, and then there is no listener
    // list to leave.
    if (auto* h = history.get())
        h->removeChangeListener (this);
}

void MiniHistoryGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Without a history both buttons are disabled and their texts end after the colon.
    auto* h = history.get();
    const auto undoText = "undo: " + (h != nullptr ? h->getUndoDescription() : juce::String());
    const auto redoText = "redo: " + (h != nullptr ? h->getRedoDescription() : juce::String());

    undoButton.setEnabled (h != nullptr && h->canUndo());
    undoButton.setButtonText (undoText);
    undoButton.setTooltip (undoText);
    redoButton.setEnabled (h != nullptr && h->canRedo());
    redoButton.setButtonText (redoText);
    redoButton.setTooltip (redoText);
}

void MiniHistoryGUI::buttonClicked (juce::Button* button)
{
    auto* h = history.get();

    if (h == nullptr)
        return;

    if (button == &clearButton)
    {
        clearHistory();
        return;
    }

    // The history takes the frame's lock for the replayed actions that need it, and only for
    // them: a step that exchanges its objects under their own locks leaves the audio block alone.
    if (button == &undoButton)
        h->undo();
    else if (button == &redoButton)
        h->redo();
}

void MiniHistoryGUI::clearHistory()
{
    // The callback captures this pointer instead of `this`, so an answer given after the panel was
    // deleted finds null.
    juce::Component::SafePointer<MiniHistoryGUI> self (this);

    UserChoices::getCurrent().askOkCancel (MessageKind::info, "clear history",
                                           "after this you can not undo or redo anything! procceed?",
                                           [self] (bool isOk)
    {
        // The panel is tested before its history, which can only be reached through it.
        if (! isOk || self == nullptr || self->history == nullptr)
            return;

        // Taken only after the user has agreed, so the lock is not held while the question is
        // open; it is released when the callback returns.
        const core::ScopedRankedLock lock (core::LockSource::findLock (*self), core::LockRank::frame);
        self->history->clearUndoHistory();
    });
}

void MiniHistoryGUI::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Side by side when wider than high, else stacked with redo on top: 80 x 80 puts redo at y 0
    // and undo at y 40, each 40 high.
    if (w > h)
    {
        undoButton.setBounds (0, 0, w / 2, h);
        redoButton.setBounds (undoButton.getRight(), 0, w / 2, h);
    }
    else
    {
        redoButton.setBounds (0, 0, w, h / 2);
        undoButton.setBounds (0, redoButton.getHeight(), w, h / 2);
    }
}

void MiniHistoryGUI::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    // No default keys: Ctrl+Z and Ctrl+Y are the editor's own undo and redo.
    if (commandId == undoCommandId)
        result.setInfo ("undo", "undo last action", "edit", 0);
    else if (commandId == redoCommandId)
        result.setInfo ("redo", "redo last action", "edit", 0);
}

bool MiniHistoryGUI::perform (const InvocationInfo& info)
{
    if (info.commandID == undoCommandId)
    {
        // Goes through the button, so the command ends in buttonClicked() like a mouse click, and
        // a disabled button does nothing though the command still counts as handled.
        undoButton.triggerClick();
        return true;
    }

    if (info.commandID == redoCommandId)
    {
        redoButton.triggerClick();
        return true;
    }

    return false;
}

} // namespace tarq::gui
