// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoveListItem.h"

#include "List.h"
#include "ListItem.h"
#include "TarqHistory.h"

namespace tarq::core
{

// Moves an item between two remembered places, so that perform and undo are one operation with the
// ends swapped. The action must be made before the item moves, because the constructor reads the
// old list and index from the item's present position. An item without a list keeps -1 as its old
// index.
MoveListItem::MoveListItem (ListItem& itemToMove, List* target, TarqHistory& history, int indexToMoveTo)
    : newIndex (indexToMoveTo),
      item (&itemToMove),
      oldList (itemToMove.getList()),
      newList (target != nullptr ? target : &history.getTrashList())
{
    if (auto* old = oldList.get())
        oldIndex = old->indexOf (&itemToMove);
    else
        oldList = &history.getTrashList();
}

MoveListItem::~MoveListItem() = default;

bool MoveListItem::perform()
{
    return moveTo (newList.get(), newIndex);
}

bool MoveListItem::undo()
{
    return moveTo (oldList.get(), oldIndex);
}

bool MoveListItem::canReplayWithoutLock() const
{
    auto* from = oldList.get();
    auto* to = newList.get();
    return item.get() != nullptr && from != nullptr && to != nullptr
        && from->movesWithoutCallersLock() && to->movesWithoutCallersLock();
}

bool MoveListItem::moveTo (List* list, int index)
{
    auto* movingItem = item.get();

    if (movingItem == nullptr || list == nullptr)
        return false;

    // The null history keeps a replay from being recorded as a new step.
    movingItem->moveToList (list, index, nullptr);
    return true;
}

} // namespace tarq::core
