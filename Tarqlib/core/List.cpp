// SPDX-License-Identifier: GPL-3.0-or-later
#include "List.h"

#include "HistorySource.h"
#include "ItemRetirement.h"
#include "ListItem.h"
#include "TarqHistory.h"

namespace tarq::core
{

// Tells listeners about list changes, connects the add and clear buttons to a list, and moves or
// removes items in bulk. A click opens a transaction on the history above the button and passes
// that history, or null, to the list. Which list holds an item is recorded in the item itself.
void ListListener::tellAll (const juce::Array<ListListener*>& listeners, List* list, ListItem* item, bool added)
{
    // The size is checked again because a callback may remove listeners: if the call at index 2 of
    // three removes two, index 1 is skipped and index 0 is still told.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;

        if (added)
            listeners.getUnchecked (i)->itemAdded (list, item);
        else
            listeners.getUnchecked (i)->itemRemoved (list, item);
    }
}


ListItemFactory::~ListItemFactory()
{
    masterReference.clear();
}

//==============================================================================
AddButtonListener::AddButtonListener (List& listToAddTo)
    : list (&listToAddTo)
{
}

void AddButtonListener::buttonClicked (juce::Button* button)
{
    auto* target = list.get();

    if (target == nullptr)
        return;

    auto* history = HistorySource::beginNewTransaction ("add item", button);
    target->addNewItem (history);
}

ClearButtonListener::ClearButtonListener (List& listToClear)
    : list (&listToClear)
{
}

void ClearButtonListener::buttonClicked (juce::Button* button)
{
    auto* target = list.get();

    if (target == nullptr)
        return;

    auto* history = HistorySource::beginNewTransaction ("clear list", button);
    target->removeItems (history);
}

//==============================================================================
List::List()
{
    // The button listeners hold the list weakly, so a click after its destruction does nothing.
    addButtonListener = std::make_unique<AddButtonListener> (*this);
    clearButtonListener = std::make_unique<ClearButtonListener> (*this);
}

List::~List()
{
    masterReference.clear();
}

ListItem* List::addNewItem (TarqHistory* history)
{
    auto* factory = itemFactory.get();

    if (factory == nullptr)
        return nullptr;

    auto item = factory->createListItem (nullptr);

    if (item == nullptr)
        return nullptr;

    auto* raw = item.get();
    // The unique_ptr keeps ownership during the move, so an item that no list accepts is deleted
    // on return.
    raw->moveToList (this, -1, history);

    if (raw->getList() == nullptr)
        return nullptr;  // no list took it: the unique_ptr deletes it

    // A list holds the item now; keeping ownership here would delete it while listed.
    item.release();
    return raw;
}

void List::moveAllItemsTo (List* target, TarqHistory* history)
{
    if (target == nullptr && history == nullptr)
        return;

    for (auto* item : getAllItems())
        if (item != nullptr)
            item->moveToList (target, -1, history);
}

void List::removeItems (TarqHistory* history)
{
    getSelection().deselectAll();

    // Going backwards, a removal does not shift the indices still to be visited.
    for (int i = getNumItems(); --i >= 0;)
    {
        auto* item = getItem (i);

        if (item == nullptr || ! item->isRemovable())
            continue;

        if (history != nullptr)
        {
            item->moveToTrash (history);
        }
        else
        {
            // The item must leave the list before it is retired or deleted.
            removeItem (item);

            // A change that deletes what it replaces after its lock keeps what it can till then.
            if (! ScopedItemRetirement::retire (*item))
                delete item;
        }
    }
}

void List::adoptItem (List& list, ListItem& item)
{
    item.storage = &list;
    item.owner = &list;
}

void List::releaseItem (List& list, ListItem& item)
{
    // Each field is cleared only if it still names this list, so an item that another list has
    // already adopted keeps its new links.
    if (item.storage == &list)
        item.storage = nullptr;

    if (item.owner.get() == &list)
        item.owner = nullptr;
}

bool List::holdsItem (const List& list, const ListItem& item)
{
    return item.storage == &list;
}

void List::forgetItem (ListItem* item)
{
    // Only the selection is handled here; a concrete list drops the item from its own storage.
    selectedItems.deselect (item);
    sendChangeMessage();
}

} // namespace tarq::core
