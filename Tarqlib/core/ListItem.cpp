// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListItem.h"

#include "ItemRetirement.h"
#include "List.h"
#include "MoveListItem.h"
#include "OwnedList.h"
#include "TarqHistory.h"

namespace tarq::core
{

// Moves an item between lists, undoably or at once, and answers position questions by asking the
// current owner. The step moves and the trash move all end in moveToList(), which chooses its path
// by whether a history is given. No index is stored here: it is looked up on each call, so it
// stays right when neighbours move.
static bool isTrash (const List* list)
{
    return dynamic_cast<const TrashList*> (list) != nullptr;
}

ListItem::~ListItem()
{
    modelwatch::noteItemDeleted();

    // An item deleted while still listed would leave its list with a dangling pointer and a
    // second delete to come.
    if (storage != nullptr)
        storage->forgetItem (this);

    // Weak references to the item read null from here on, before the base classes are destroyed.
    masterReference.clear();
}

void ListItem::moveToTrash (TarqHistory* history)
{
    if (history != nullptr)
        moveToList (&history->getTrashList(), -1, history);
}

void ListItem::moveToList (List* target, int index, TarqHistory* history)
{
    if (history != nullptr)
    {
        // Under undo an item leaves its list only into the trash, which keeps it alive.
        if (target == nullptr)
            target = &history->getTrashList();

        if (isTrash (target))
            aboutToBeTrashed (history);

        if (target != getList())
            aboutToMoveToList (target, history);

        history->perform (new MoveListItem (*this, target, *history, index));
        return;
    }

    auto* old = getList();
    // An item at 2 moved to 2 in its own list stays put; index -1 differs from every real
    // position, so it still goes through remove and insert.
    const bool moved = old != nullptr && target == old && old->indexOf (this) != index;

    if (target != old || moved)
    {
        if (old != nullptr)
            old->removeItem (this);

        // Set before the insert, so getList() already answers the target while insertItem() runs.
        owner = target;

        if (target != nullptr)
            target->insertItem (this, index);

        listChanged (target);
    }

    // Runs even when the item was already at that place in the trash; a null target is no trash.
    if (isTrash (target))
        movedToTrash (nullptr);
}

int ListItem::getIndex() const
{
    if (auto* list = getList())
        return list->indexOf (this);

    return -1;
}

bool ListItem::isSelected() const
{
    if (auto* list = getList())
        return list->getSelection().isSelected (const_cast<ListItem*> (this));

    return false;
}

ListItem* ListItem::getNextInList() const
{
    auto* list = getList();

    if (list == nullptr || list->getNumItems() <= 0)
        return nullptr;

    const int count = list->getNumItems();
    // With 3 items, the last gives (2 + 1 + 3) % 3 = 0, the first.
    return list->getItem ((getIndex() + 1 + count) % count);
}

ListItem* ListItem::getPreviousInList() const
{
    auto* list = getList();

    if (list == nullptr || list->getNumItems() <= 0)
        return nullptr;

    const int count = list->getNumItems();
    return list->getItem ((getIndex() + count - 1) % count);
}

void ListItem::moveOneStep (int step, TarqHistory* history)
{
    auto* list = getList();

    // Without this check a null history would make moveToList() move at once, with no undo.
    if (list == nullptr || history == nullptr)
        return;

    moveToList (list, list->indexOf (this) + step, history);
}

void ListItem::moveUp (TarqHistory* history)
{
    moveOneStep (-1, history);
}

void ListItem::moveDown (TarqHistory* history)
{
    moveOneStep (1, history);
}

int ListItem::compareIndex (const ListItem* a, const ListItem* b)
{
    // A null item counts like an unowned one: null against position 2 gives -1 - 2 = -3, so it
    // sorts first.
    const int indexA = a != nullptr ? a->getIndex() : -1;
    const int indexB = b != nullptr ? b->getIndex() : -1;
    return indexA - indexB;
}

} // namespace tarq::core
