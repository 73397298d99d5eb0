// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultListComponent.h"

#include "Tarqlib/library/Results.h"
#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/library/TaggedItem.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

// Shows one search result and turns mouse and text input into previews, selection, drags, renames
// and deletions. update() binds the row to an item, and the handlers then reach that item through
// getItem(), which gives null once the item or the results are gone. Presses on the icon and the
// name arrive in the row's own mouse handlers through mouse listeners. Renaming and deleting build
// an undoable action that runs through the nearest history, or directly when there is none.
ResultListComponent::ResultListComponent (Results& owner, int rowNumber)
    : results (&owner)
{
    setComponentID ("ResultItem");
    iconButton.setComponentID ("ResultIcon");
    deleteButton.setComponentID ("RemoveResult");
    nameLabel.setComponentID ("ResultName");

    iconButton.addMouseListener (this, true);
    nameLabel.addMouseListener (this, true);
    // A double click opens the editor, and losing the focus commits the typed text instead of
    // discarding it.
    nameLabel.setEditable (false, true, false);
    nameLabel.addListener (this);
    nameLabel.setColour (juce::Label::textColourId, gui::TobbelLook::getInstance()->textColour);
    deleteButton.addListener (this);

    addAndMakeVisible (iconButton);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (deleteButton);
    setWantsKeyboardFocus (true);

    update (rowNumber);
}

ResultListComponent::~ResultListComponent()
{
    iconButton.removeMouseListener (this);
    nameLabel.removeMouseListener (this);
}

TaggedItem* ResultListComponent::getItem() const
{
    // An item whose results have gone counts as gone too, so the handlers need only this one
    // check.
    return results != nullptr ? item.get() : nullptr;
}

void ResultListComponent::update (int rowNumber)
{
    auto* owner = results.get();
    row = rowNumber;
    auto* found = owner != nullptr ? owner->getItem (row) : nullptr;
    // Compared before the reference is overwritten. Label::setText() closes an open editor and
    // drops its text, so an update that finds the same item must leave the label alone while it is
    // being edited.
    const bool sameItem = found == item.get();
    item = found;

    if (found == nullptr)
    {
        nameLabel.setText ({}, juce::dontSendNotification);
        repaint();
        return;
    }

    iconButton.setIconName (found->getIconName());

    // A rename in progress on the same item keeps its text.
    if (! (sameItem && nameLabel.isBeingEdited()))
        nameLabel.setText (found->getName(), juce::dontSendNotification);

    repaint();
}

void ResultListComponent::previewItem()
{
    if (auto* shown = getItem())
        shown->preview();
}

//==============================================================================
void ResultListComponent::paint (juce::Graphics& g)
{
    auto* owner = results.get();

    if (owner == nullptr)
        return;

    const auto& look = *gui::TobbelLook::getInstance();
    // Selection is kept by row number, so a row without an item is painted unselected even if its
    // number is in the set.
    const bool selected = item != nullptr && owner->getSelectedRows().contains (row);
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                     selected ? look.highlightColour : look.baseColour, 0.0f);
}

void ResultListComponent::paintOverChildren (juce::Graphics& g)
{
    if (results == nullptr)
        return;

    gui::TobbelLook::getInstance()->drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                                     10.0f, 0.0f, juce::Colour (0x00ffffff));
}

void ResultListComponent::resized()
{
    const int h = getHeight(), w = getWidth();
    // The two buttons are squares of the row's height and the name takes the rest: with w = 300
    // and h = 24 it starts at 24 and is 252 wide.
    iconButton.setBounds (0, 0, h, h);
    deleteButton.setBounds (w - h, 0, h, h);
    nameLabel.setBounds (h, 0, juce::jmax (0, w - 2 * h), h);
}

void ResultListComponent::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    auto* owner = results.get();

    if (owner == nullptr || getItem() == nullptr)
        return;

    if (e.eventComponent == &iconButton || e.originalComponent == &iconButton)
    {
        // Returning here keeps the selection as it was, so previewing an item does not change what
        // is selected. A drag that starts on the icon still carries the item, as mouseDrag() makes
        // no exception for it.
        previewItem();
        return;
    }

    if (e.mods.isRightButtonDown())
        return;

    owner->listBoxItemClicked (row, e);

    // Only the user's own click that selects the row takes the focus.
    if (owner->getSelectedRows().contains (row) && ! nameLabel.isBeingEdited())
        grabKeyboardFocus();
}

void ResultListComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* shown = getItem();

    // This runs for each pointer movement, so dragStarted limits a press to one drag. During a
    // rename the movement belongs to the text editor.
    if (shown == nullptr || dragStarted || juce::roundToInt (e.getDistanceFromDragStart()) == 0
        || nameLabel.isBeingEdited())
        return;

    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();

    if (payload == nullptr)
        return;

    dragStarted = true;
    payload->startDragOf (*this, core::HistorySource::findHistory (this), e.mods,
                          [shown] (auto& p) { p.addLibraryItem (*shown); });
}

void ResultListComponent::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

//==============================================================================
void ResultListComponent::labelTextChanged (juce::Label* label)
{
    auto* shown = getItem();

    if (label != &nameLabel || shown == nullptr)
        return;

    const auto newName = nameLabel.getText();

    // Closing the editor with the old name must not leave an empty step in the history.
    if (newName == shown->getName())
        return;

    // The new name goes into a copy; the item itself is left to the action, which receives both.
    TaggedItem renamed (*shown);
    renamed.setName (newName);
    auto action = std::make_unique<TaggedItem::UndoableChangeAction> (*shown, renamed);

    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("rename tagged item");
        // The history takes ownership through release(); in the other branch the unique_ptr
        // deletes the action after it has run.
        history->perform (action.release());
    }
    else
    {
        action->perform();
    }
}

void ResultListComponent::buttonClicked (juce::Button* button)
{
    auto* shown = getItem();

    if (button != &deleteButton || shown == nullptr)
        return;

    auto* library = shown->getLibrary();

    if (library == nullptr)
        return;

    // The list holds just this row's item, whatever else is selected.
    auto action = std::make_unique<TaggedItem::UndoableDeleteAction> (juce::Array<int> { shown->getId() }, *library);

    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("delete tagged items");
        history->perform (action.release());
    }
    else
    {
        action->perform();
    }
}

} // namespace tarq::library
