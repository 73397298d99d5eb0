// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TarqHistory.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::core
{

class List;
class ListItem;
class TarqHistory;

/** The undo step of one move of a list item between lists (or inside one): perform moves it to
    the new list at the new index, undo back to the old list at the old index, both with the
    non-undoable ListItem::moveToList().

    An item that belonged to no list comes from the history's trash, so undoing its arrival puts
    it there, alive for a redo. A null target is the trash as well.

    Only weak references are held. When the item or the list it should go to has gone, the step
    leaves the item where it is and answers false (the history then drops the action, or clears
    itself when an undo or redo fails): an item is never taken out of its list with no owner.
    Deleting the action leaves the item where it is.

    Its replays need no lock of the history's when both lists exchange their items under their
    own locks (List::movesWithoutCallersLock()).

    Made by ListItem::moveToList() and List::moveAllItemsTo() when they get a history.
*/
class MoveListItem : public juce::UndoableAction,
                     public LockFreeReplay
{
public:
    MoveListItem (ListItem& item, List* target, TarqHistory& history, int newIndex);
    ~MoveListItem() override;

    bool perform() override;
    bool undo() override;
    bool canReplayWithoutLock() const override;

    int getOldIndex() const noexcept                               { return oldIndex; }
    int getNewIndex() const noexcept                               { return newIndex; }

private:
    bool moveTo (List* list, int index);

    int oldIndex = -1;
    int newIndex = -1;
    juce::WeakReference<ListItem> item;
    juce::WeakReference<List> oldList;
    juce::WeakReference<List> newList;

    JUCE_DECLARE_NON_COPYABLE (MoveListItem)
};

} // namespace tarq::core
