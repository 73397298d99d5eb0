// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemListComp.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/routing/AudioItemList.h"

namespace tarq::editors
{

// Lays out one component per list item, across or down, with an add button, paging, keyboard
// selection and removal. setList() subscribes to a list and calls refresh(), which rebuilds the
// rows only when the items differ and then fits the size. All scrolling changes the single value
// offset and leaves the placing and the upper clamp to resized(). The row watcher is detached
// while rows are laid out and attached again afterwards. Removal and the active state of its
// command share getItemsToRemove(), so a command shown as active has something to remove.
AudioItemListComp::AudioItemListComp (core::List* l, bool isHorizontal)
    : GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this)),
      horizontal (isHorizontal)
{
    setWantsKeyboardFocus (true);
    minRowExtent = gui::TobbelLook::getInstance()->rowHeight;

    for (auto* b : { static_cast<juce::Button*> (&backButton), static_cast<juce::Button*> (&forwardButton),
                     static_cast<juce::Button*> (&addButton) })
        b->addListener (this);

    addAndMakeVisible (addButton);
    addChildComponent (backButton);
    addChildComponent (forwardButton);
    backButton.setAlwaysOnTop (true);
    forwardButton.setAlwaysOnTop (true);

    commands.add (selectAllCommand);
    commands.add (removeCommand);
    setList (l);
}

AudioItemListComp::~AudioItemListComp()
{
    setList (nullptr);

    for (auto* row : rows)
        row->removeComponentListener (&rowWatcher);

    rows.clear();
}

void AudioItemListComp::setList (core::List* newList)
{
    // Null never takes this shortcut, so rows left over from a list that has gone are still
    // cleared by refresh().
    if (newList == list.get() && newList != nullptr)
        return;

    if (auto* old = list.get())
        old->removeChangeListener (this);

    list = newList;

    if (newList != nullptr)
        newList->addChangeListener (this);

    refresh();
}

void AudioItemListComp::refresh()
{
    auto* l = list.get();
    const auto items = l != nullptr ? l->getAllItems() : juce::Array<core::ListItem*>();

    // The same items in the same order keep their components; only the fit below is repeated.
    if (items != shownItems || (l == nullptr && ! rows.isEmpty()))
    {
        shownItems = items;

        // Detached first, so that deleting the rows does not call back into the watcher.
        for (auto* row : rows)
            row->removeComponentListener (&rowWatcher);

        rows.clear();
        rowItems.clear();

        for (auto* item : items)
        {
            // An item may have no component. rows and rowItems grow together, so an index in one
            // is valid in the other, but it need not be the item's index in the list.
            if (auto row = item->createComponent())
            {
                row->addComponentListener (&rowWatcher);
                addAndMakeVisible (*row);
                rowItems.add (item);
                rows.add (row.release());
            }
        }
    }

    fitContent();
}

int AudioItemListComp::extentOf (const juce::Component& row) const
{
    // With a minimum of 20, a row 12 high counts as 20 and one 35 high as 35.
    return juce::jmax (minRowExtent, horizontal ? row.getWidth() : row.getHeight());
}

int AudioItemListComp::getContentExtent() const
{
    int extent = 0;

    for (auto* row : rows)
        extent += extentOf (*row);

    // An add button that is hidden or placed in another parent takes no room here.
    if (addButton.isVisible() && addButton.getParentComponent() == this)
        extent += horizontal ? juce::jmax (minRowExtent, addButton.getWidth()) : minRowExtent;

    return extent;
}

void AudioItemListComp::fitContent()
{
    const int extent = getContentExtent();

    // setSize() with an unchanged size would not call resized(), so rows that moved within the
    // same total extent are laid out directly. A horizontal list never changes its own size.
    if (extent == getHeight() || ! fitToContent || horizontal)
        resized();
    else
        setSize (getWidth(), extent);
}

void AudioItemListComp::rowResized()
{
    fitContent();
}

void AudioItemListComp::resized()
{
    const int s = minRowExtent;
    const int extent = getContentExtent();
    const bool addShown = addButton.isVisible() && addButton.getParentComponent() == this;

    // Laying rows out moves them; their listeners must not re-enter.
    for (auto* row : rows)
        row->removeComponentListener (&rowWatcher);

    if (horizontal)
    {
        // Pulls the offset back when the content has shrunk or the view has grown, and to 0 when
        // everything fits.
        offset = juce::jmin (offset, juce::jmax (0, extent - getWidth()));
        int x = -offset;

        for (auto* row : rows)
        {
            const int w = extentOf (*row);
            row->setBounds (x, 0, w, getHeight());
            x += w;
        }

        if (addShown)
            addButton.setBounds (x, 0, s, getHeight());

        backButton.setVisible (false);
        forwardButton.setVisible (false);
    }
    else
    {
        const int w = getWidth();
        // With an extent of 500 and a height of 200, an offset of 400 becomes 300, so the last row
        // ends at the bottom edge.
        offset = juce::jmin (offset, juce::jmax (0, extent - getHeight()));
        int y = -offset;

        backButton.setVisible (offset > 0);
        backButton.setBounds (0, 0, w, s);

        if (addShown)
        {
            // Going down, the add button comes before the rows; going across, it follows them. It
            // scrolls with the content either way.
            addButton.setBounds (0, y, w, s);
            y += s;
        }

        for (auto* row : rows)
        {
            const int h = extentOf (*row);
            row->setBounds (8, y, juce::jmax (0, w - 8), h);
            y += h;
        }

        // y is now the lower edge of the content in view coordinates, so the button shows only
        // while something lies below the view.
        forwardButton.setVisible (y > getHeight());
        forwardButton.setBounds (0, getHeight() - s, w, s);
    }

    for (auto* row : rows)
        row->addComponentListener (&rowWatcher);
}

void AudioItemListComp::buttonClicked (juce::Button* button)
{
    const int page = horizontal ? getWidth() : getHeight();

    if (button == &addButton)
    {
        // The argument is evaluated first, so the new item lands in its own undo step, named after
        // the button's text.
        if (auto* l = list.get())
            l->addNewItem (core::HistorySource::beginNewTransaction (addButton.getButtonText(), this));
    }
    else if (button == &forwardButton)
    {
        // May overshoot, as resized() clamps it: with an extent of 500 and a page of 200 the
        // offset goes 0, 200, then 300 instead of 400.
        offset += page;
        resized();
    }
    else if (button == &backButton)
    {
        offset = juce::jmax (0, offset - page);
        resized();
    }
}

void AudioItemListComp::scrollIntoView (core::ListItem* item)
{
    const int index = rowItems.indexOf (item);

    if (index < 0)
        return;

    auto* row = rows[index];
    // Row positions are relative to the view; adding the offset gives the place within the whole
    // content, comparable with the offset itself.
    const int start = horizontal ? row->getX() + offset : row->getY() + offset;
    const int end = start + extentOf (*row);
    const int page = horizontal ? getWidth() : getHeight();

    // Scrolls no further than needed. With offset 100 and page 200, a row from 330 to 350 moves
    // the offset to 150; a row already in view leaves it alone.
    if (start < offset)
        offset = start;
    else if (end > offset + page)
        offset = end - page;

    resized();
}

bool AudioItemListComp::keyPressed (const juce::KeyPress& key)
{
    auto* l = list.get();

    if (l == nullptr || l->getNumItems() == 0)
        return false;

    // Only the two arrows along the list's direction are handled; the others are left to the
    // surrounding components.
    const int backKey = horizontal ? juce::KeyPress::leftKey : juce::KeyPress::upKey;
    const int nextKey = horizontal ? juce::KeyPress::rightKey : juce::KeyPress::downKey;
    const int code = key.getKeyCode();

    if (code != backKey && code != nextKey)
        return false;

    auto& selection = l->getSelection();
    // With several items selected, the last entry of the selection is the one to step from.
    auto* current = selection.getNumSelected() == 0 ? l->getItem (0)
                                                    : selection.getSelectedItem (selection.getNumSelected() - 1);

    if (current == nullptr)
        return false;

    // With nothing selected, either arrow picks the first item instead of stepping past it.
    auto* target = selection.getNumSelected() == 0 ? current
                                                   : (code == nextKey ? current->getNextInList() : current->getPreviousInList());

    // At either end of the list the key counts as unhandled and the selection stays.
    if (target == nullptr)
        return false;

    const auto mods = key.getModifiers();

    if (mods.isShiftDown())
        selection.addToSelection (target);
    else if (mods.isCtrlDown() || mods.isCommandDown())
    {
        if (selection.isSelected (target))
            selection.deselect (target);
        else
            selection.addToSelection (target);
    }
    else
        selection.selectOnly (target);

    scrollIntoView (target);
    return true;
}

int AudioItemListComp::getKeepCount() const
{
    // Only an AudioItemList sets a minimum; other lists may be emptied.
    if (auto* audioList = dynamic_cast<routing::AudioItemList*> (list.get()))
        return audioList->getMinimumItems();

    return 0;
}

juce::Array<juce::WeakReference<core::ListItem>> AudioItemListComp::getItemsToRemove() const
{
    // Weak references, so that an item which disappears while an earlier one is being trashed is
    // skipped.
    juce::Array<juce::WeakReference<core::ListItem>> doomed;
    auto* l = list.get();

    if (l == nullptr)
        return doomed;

    for (auto* item : l->getSelection().getItemArray())
        if (item != nullptr && item->isRemovable() && item->getList() == l)
            doomed.add (item);

    // Cuts the choice so that the minimum stays: of 5 items with a minimum of 2, four selected
    // ones shrink to the first three. A list already below its minimum gives a negative limit,
    // which becomes 0.
    doomed.resize (juce::jlimit (0, doomed.size(), l->getNumItems() - getKeepCount()));
    return doomed;
}

bool AudioItemListComp::removeSelectedItems()
{
    const auto doomed = getItemsToRemove();

    // Leaves before a transaction begins, so a vain attempt adds no empty undo step.
    if (doomed.isEmpty())
        return false;

    // One transaction for the whole loop: a single undo brings all the items back.
    auto* history = core::HistorySource::beginNewTransaction ("remove items", this);

    for (auto& item : doomed)
        if (auto* i = item.get())
            i->moveToTrash (history);

    return true;
}

void AudioItemListComp::selectAllItems()
{
    if (auto* l = list.get())
        for (int i = l->getNumItems(); --i >= 0;)
            l->getSelection().addToSelection (l->getItem (i));
}

void AudioItemListComp::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    if (commandId == selectAllCommand || commandId == removeCommand)
    {
        fillCommandInfo (commandId, result);

        // With nothing of its own to remove the list lets the key go to the editor around it:
        // JUCE hands a key's command to the first target that reports it active.
        if (commandId == removeCommand)
            result.setActive (! getItemsToRemove().isEmpty());

        return;
    }

    // Commands this list does not know are reported as inactive.
    result.setActive (false);
}

bool AudioItemListComp::perform (const InvocationInfo& info)
{
    if (info.commandID == selectAllCommand)
    {
        selectAllItems();
        return true;
    }

    // A list that removed nothing leaves the key to the editor around it.
    if (info.commandID == removeCommand)
        return removeSelectedItems();

    return false;
}

void AudioItemListComp::paint (juce::Graphics& g)
{
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                     gui::TobbelLook::getInstance()->baseColour, -1.0f);
}

void AudioItemListComp::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, as the rows would otherwise cover the drop areas.
    paintDropAreas (g);
}

bool AudioItemListComp::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* l = list.get();
    // The list itself decides what it accepts and carries out the drop; without a list every drag
    // is refused.
    return l != nullptr && l->isInterestedInDrag (payload);
}

void AudioItemListComp::itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    if (auto* l = list.get())
        l->itemDropped (x, y, payload);
}

} // namespace tarq::editors
