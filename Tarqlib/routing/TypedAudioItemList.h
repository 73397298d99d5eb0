// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/AudioItemList.h"

#include <atomic>
#include <type_traits>

namespace tarq::routing
{

/** The audio item list of one item class T, with the two arrays that rendering walks: every item
    in list order (getTypedItems) and the active ones, audible and enabled, also in list order
    (getActiveItems). Items of another class are refused.

    Audio thread: read the arrays under the list's lock. An edit builds the new array aside and
    swaps it in under the lock, so a reader sees the old array or the new one, never a
    half-changed one, and the message thread never allocates while it holds the lock. Items leave
    the arrays before they leave the list, and a removed item is kept alive by the trash or by its
    remover, so an item read under the lock is alive for as long as the lock is held.
    @code
        TypedAudioItemList<Send>::ScopedActiveItems active (sends);     // [audio thread]
        if (active.isLocked())
            for (int i = active->size(); --i >= 0;)
                active->getUnchecked (i)->render (block);
        // else: an edit holds the lock; skip the list for this block
    @endcode
    Code that already holds the lock (a chain rendering under its own lock) reads getActiveItems().

    Dropping an item of class T moves it to the end of this list ("move"), or copies it with Alt
    held ("copy"); a drag started with the right mouse button asks which. Other drops are the
    library-preset drops of AudioItemList.

    Threading: edits [message thread]; the arrays as above.
*/
template <class T>
class TypedAudioItemList : public AudioItemList
{
    static_assert (std::is_base_of_v<AudioItem, T>, "a typed audio item list holds audio items");

public:
    /** Whether the list has active items now, read without its lock: an edit that is swapping
        a new array in answers either. [any thread] */
    bool hasActiveItemsNow() const noexcept     { return numActiveItems.load (std::memory_order_acquire) > 0; }

    /** Tries the list's lock for a reader on the audio thread; never waits. While it is locked,
        the active items are complete and alive. A list without active items is read without
        its lock: it answers no items, as the array it had before an edit that is swapping a new
        one in would. */
    class ScopedActiveItems
    {
    public:
        explicit ScopedActiveItems (TypedAudioItemList& listToRead) noexcept
            : empty (listToRead.numActiveItems.load (std::memory_order_acquire) == 0),
              lock (listToRead.getLock(), listToRead.getLockRank(), ! empty),
              items (empty ? noItems() : listToRead.activeItems) {}

        /** False when an edit holds the lock: read nothing then. */
        bool isLocked() const noexcept                             { return empty || lock.isLocked(); }

        const juce::Array<T*>& operator*() const noexcept          { return items; }
        const juce::Array<T*>* operator->() const noexcept         { return &items; }

    private:
        static const juce::Array<T*>& noItems() noexcept
        {
            static const juce::Array<T*> none;
            return none;
        }

        const bool empty;
        const core::ScopedRankedTryLock lock;
        const juce::Array<T*>& items;

        JUCE_DECLARE_NON_COPYABLE (ScopedActiveItems)
    };

    TypedAudioItemList() = default;

    ~TypedAudioItemList() override
    {
        juce::Array<T*> none;
        publish (activeItems, none);
    }

    /** Every item in list order. [message thread, or under getLock()] */
    const juce::Array<T*>& getTypedItems() const noexcept         { return typedItems; }

    /** The audible and enabled items in list order. [message thread, or under getLock()] */
    const juce::Array<T*>& getActiveItems() const noexcept        { return activeItems; }

    /** The typed item at the index, or null. */
    T* getTypedItem (int index) const                              { return typedItems[index]; }

    //==============================================================================
    /** Told after an item was inserted / removed; empty. */
    virtual void itemInserted (T* /*item*/) {}
    virtual void itemRemoved (T* /*item*/) {}

    /** Brings the active items up to date with the item's state, keeping list order; a removed
        item leaves them. Then a change message. */
    void itemStateChanged (AudioItem* item, bool removed) override
    {
        rebuildActiveItems (removed ? dynamic_cast<T*> (item) : nullptr);
        sendChangeMessage();
    }

    /** T's type name. */
    juce::String getItemTypeName() const override                 { return T::getClassTypeString().toLowerCase(); }

    /** The active items become the audible, enabled items in list order. */
    void audibleItemsChanged (const juce::Array<MuteSoloItem*>&) override
    {
        rebuildActiveItems (nullptr);
        sendChangeMessage();
    }

    /** Only items of class T that are not here yet are inserted. The item is prepared and
        stored by AudioItemList first, so it is ready before it appears in the typed arrays. */
    void insertItem (core::ListItem* item, int index) override
    {
        auto* typed = dynamic_cast<T*> (item);

        if (item == nullptr || holdsItem (*this, *item))
            return;

        if (typed == nullptr)
        {
            refuseItem (*item);
            return;
        }

        AudioItemList::insertItem (item, index);

        if (! holdsItem (*this, *item))
            return;

        const int position = indexOf (item);
        auto newTyped = typedItems;
        newTyped.insert (position, typed);
        auto newListItems = typedListItems;
        newListItems.insert (position, item);
        {
            const core::ScopedRankedLock sl (getLock(), getLockRank());
            typedItems.swapWith (newTyped);
            typedListItems.swapWith (newListItems);
        }

        itemInserted (typed);
        itemStateChanged (typed, false);
    }

    /** Takes an item of this list out: first out of the active items, then out of the list. */
    void removeItem (core::ListItem* item) override
    {
        auto* typed = dynamic_cast<T*> (item);

        if (typed == nullptr || ! holdsItem (*this, *item))
            return;

        itemStateChanged (typed, true);
        dropFromTypedItems (item);
        AudioItemList::removeItem (item);
        itemRemoved (typed);
    }

    //==============================================================================
    /** An item of class T dragged last, or library presets of the list's type. */
    bool isInterestedInDrag (const DraggedObjects& payload) override
    {
        if (dynamic_cast<T*> (payload.getLastDraggedObject()) != nullptr)
            return true;

        return AudioItemList::isInterestedInDrag (payload);
    }

    /** Moves or copies the item of class T dragged last, else takes library presets. */
    void itemDropped (int x, int y, DraggedObjects& payload) override
    {
        auto* dropped = dynamic_cast<T*> (payload.getLastDraggedObject());

        if (dropped == nullptr)
        {
            AudioItemList::itemDropped (x, y, payload);
            return;
        }

        juce::WeakReference<AudioItemList> self (this);
        juce::WeakReference<AudioItem> item (dropped);
        juce::WeakReference<core::TarqHistory> history (payload.getDragHistory());

        auto act = [self, item, history] (bool copy)
        {
            auto* target = self.get();
            auto* moving = item.get();

            if (target == nullptr || moving == nullptr)
                return;

            auto* h = history.get();

            if (h != nullptr)
                h->beginNewTransaction (copy ? "copy" : "move");

            if (copy)
                moving->duplicate (target, h);
            else
                moving->moveToList (target, -1, h);
        };

        if (payload.getDragStartModifiers().isRightButtonDown())
        {
            juce::PopupMenu menu;
            menu.addItem (1, "move");
            menu.addItem (2, "copy");

            gui::UserChoices::getCurrent().showMenu (menu, [act] (int choice)
            {
                if (choice == 1 || choice == 2)
                    act (choice == 2);
            });
            return;
        }

        act (gui::LiveModifierKeys::get().isAltDown());
    }

protected:
    /** Takes an item that is being destroyed out of the typed and active arrays at once, under
        the list's lock, before its own parts go: the audio thread never meets it again. Its
        list entry itself goes when the item's base is destroyed (forgetItem()). [message thread] */
    void unpublishItem (T& item)
    {
        auto newActive = activeItems;
        newActive.removeAllInstancesOf (&item);
        auto newTyped = typedItems;
        const int index = newTyped.indexOf (&item);
        auto newListItems = typedListItems;

        if (index >= 0)
        {
            newTyped.remove (index);
            newListItems.remove (index);
        }

        const core::ScopedRankedLock sl (getLock(), getLockRank());
        activeItems.swapWith (newActive);
        numActiveItems.store (activeItems.size(), std::memory_order_release);
        typedItems.swapWith (newTyped);
        typedListItems.swapWith (newListItems);
    }

    void forgetItem (core::ListItem* item) override
    {
        // The item is half destroyed: it is found by its list-item address alone.
        const int index = typedListItems.indexOf (item);

        if (index >= 0)
        {
            auto* typed = typedItems.getUnchecked (index);
            auto newActive = activeItems;
            newActive.removeAllInstancesOf (typed);
            publish (activeItems, newActive);
            dropFromTypedItems (item);
        }

        AudioItemList::forgetItem (item);
    }

private:
    void rebuildActiveItems (const T* leaving)
    {
        juce::Array<T*> fresh;
        fresh.ensureStorageAllocated (typedItems.size());

        for (auto* typed : typedItems)
            if (typed != leaving && typed->isAudible() && typed->isEnabled())
                fresh.add (typed);

        publish (activeItems, fresh);
    }

    void dropFromTypedItems (core::ListItem* item)
    {
        const int index = typedListItems.indexOf (item);

        if (index < 0)
            return;

        auto newTyped = typedItems;
        newTyped.remove (index);
        auto newListItems = typedListItems;
        newListItems.remove (index);

        const core::ScopedRankedLock sl (getLock(), getLockRank());
        typedItems.swapWith (newTyped);
        typedListItems.swapWith (newListItems);
    }

    /** Swaps the new contents in under the lock; the old storage is freed after the lock. */
    void publish (juce::Array<T*>& target, juce::Array<T*>& fresh)
    {
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        target.swapWith (fresh);
        numActiveItems.store (activeItems.size(), std::memory_order_release);
    }

    // Written on the message thread (swapped in under the list's lock); read there and, under
    // the lock, by the audio thread.
    juce::Array<T*> typedItems;
    juce::Array<T*> activeItems;
    // The same items as list items, in the same order, to find a half-destroyed item.
    juce::Array<core::ListItem*> typedListItems;
    // The size of activeItems, written with it under the lock, read without it.
    std::atomic<int> numActiveItems { 0 };

    JUCE_DECLARE_NON_COPYABLE (TypedAudioItemList)
};

} // namespace tarq::routing
