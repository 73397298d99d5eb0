// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "List.h"
#include "ListItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <type_traits>

namespace tarq::core
{

/** A list that owns its items and deletes them, last first, when it is destroyed.

    An item is in the storage exactly while its owner reference names this list: insertItem()
    adopts the item (taking it out of another list that still holds it), removeItem() releases
    it to the caller. Items moved away are no longer this list's concern.

    As a juce::ListBoxModel it paints plain rows: a selected row red, a black line under each.

    Threading: [message thread]; see List.
*/
template <class ItemType = ListItem>
class OwnedList : public juce::ListBoxModel,
                  public List
{
    static_assert (std::is_base_of_v<ListItem, ItemType>, "an owned list holds list items");

public:
    OwnedList() = default;

    ~OwnedList() override
    {
        for (int i = ownedItems.size(); --i >= 0;)
        {
            if (i >= ownedItems.size())
                continue;

            if (auto* item = ownedItems.removeAndReturn (i))
            {
                releaseItem (*this, *item);
                delete item;
            }
        }
    }

    ListItem* getItem (int index) const override
    {
        return juce::isPositiveAndBelow (index, ownedItems.size()) ? ownedItems.getUnchecked (index) : nullptr;
    }

    int getNumItems() const override                               { return ownedItems.size(); }

    /** The index of the item, or -1 when this list does not hold it. An item is held at most
        once, so the search runs from both ends at once: undo and redo mostly touch the ends. */
    int indexOf (const ListItem* item) const override
    {
        if (item == nullptr || ! holdsItem (*this, *item))
            return -1;

        for (int front = 0, back = ownedItems.size() - 1; front <= back; ++front, --back)
        {
            if (static_cast<const ListItem*> (ownedItems.getUnchecked (front)) == item)
                return front;

            if (static_cast<const ListItem*> (ownedItems.getUnchecked (back)) == item)
                return back;
        }

        return -1;
    }

    /** Inserts the item unless it is already here, then tells the listeners (also for an item
        that was here already) and sends a change message. An item of another class than
        ItemType is refused. */
    void insertItem (ListItem* item, int index) override
    {
        if (item == nullptr)
            return;

        auto* typed = dynamic_cast<ItemType*> (item);

        if (typed == nullptr)
        {
            jassertfalse;  // this list holds only ItemType items
            return;
        }

        if (! holdsItem (*this, *item))
        {
            if (auto* previous = item->getList(); previous != nullptr && previous != this)
                previous->removeItem (item);

            ownedItems.insert (index, typed);
        }

        adoptItem (*this, *item);
        callListeners (item, true);
        sendChangeMessage();
    }

    /** Takes the first occurrence out without deleting it; the caller owns the item then (unless
        it moves it on). Tells the listeners and sends a change message. */
    void removeItem (ListItem* item) override
    {
        if (item == nullptr)
            return;

        if (holdsItem (*this, *item))
            ownedItems.remove (indexOf (item), false);

        releaseItem (*this, *item);
        callListeners (item, false);
        sendChangeMessage();
    }

    /** Deletes every item, last first, without telling listeners: the end of the items' life
        (the history empties its trash with it). */
    void deleteAllItems()
    {
        for (int i = ownedItems.size(); --i >= 0;)
        {
            if (i >= ownedItems.size())
                continue;

            if (auto* item = ownedItems.removeAndReturn (i))
            {
                selectedItems.deselect (item);
                releaseItem (*this, *item);
                delete item;
            }
        }

        sendChangeMessage();
    }

    /** The typed item at the index, or null. */
    ItemType* getTypedItem (int index) const                       { return ownedItems[index]; }

    /** Listeners are not owned; each is registered once. */
    void addListListener (ListListener* listener)                  { listListeners.addIfNotAlreadyThere (listener); }
    void removeListListener (ListListener* listener)               { listListeners.removeFirstMatchingValue (listener); }

    //==============================================================================
    int getNumRows() override                                      { return getNumItems(); }

    void paintListBoxItem (int /*row*/, juce::Graphics& g, int width, int height, bool rowIsSelected) override
    {
        if (rowIsSelected)
            g.fillAll (juce::Colour (0xffff0000));

        if (width > 0)
        {
            g.setColour (juce::Colour (0xff000000));
            g.fillRect (0, height - 1, width, 1);
        }
    }

protected:
    void forgetItem (ListItem* item) override
    {
        ownedItems.remove (indexOf (item), false);  // by address: the item is half destroyed
        releaseItem (*this, *item);
        List::forgetItem (item);
    }

    juce::OwnedArray<ItemType> ownedItems;
    juce::Array<ListListener*> listListeners;

private:
    void callListeners (ListItem* item, bool added)
    {
        ListListener::tellAll (listListeners, this, item, added);
    }
};

extern template class OwnedList<ListItem>;

/** The plain owning list of list items. */
class SimpleOwnedList : public OwnedList<ListItem>
{
public:
    SimpleOwnedList() = default;
    ~SimpleOwnedList() override;
};

/** The owning list that keeps removed items alive for undo; the undo history owns one. A move
    into a TrashList counts as trashing the item (ListItem::movedToTrash()). */
class TrashList : public OwnedList<ListItem>
{
public:
    TrashList() = default;
    ~TrashList() override;

    /** Nothing on the audio thread reads the trash. */
    bool movesWithoutCallersLock() const override                  { return true; }
};

} // namespace tarq::core
