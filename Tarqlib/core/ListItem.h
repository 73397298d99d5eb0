// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdObject.h"
#include "Mixins.h"
#include "NamedObject.h"
#include "XmlAble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{

class List;
class TarqHistory;

/** Membership of an object in one list.

    An item belongs to at most one list at a time; it keeps a weak reference to that owner. The
    owner changes only through moveToList() (and the list operations built on it): with a history
    the move is an undoable MoveListItem, without one it happens at once. Removal with a history
    is a move into the history's TrashList, which keeps the item alive for undo.

    Ownership: an item in an owning list (OwnedList) is deleted by that list, or by the trash when
    the history is cleared. An item in no list belongs to whoever holds it. Deleting an item that
    is still listed takes it out of its list first (quietly: the item is half destroyed by then).

    Threading: [message thread]; the owner's lock (LockSource) guards readers on other threads.
*/
class ListItem : public virtual VirtualDragAndDropTarget,
                 public virtual juce::ChangeBroadcaster,
                 public virtual NamableObject,
                 public virtual Object
{
public:
    ListItem() = default;
    ~ListItem() override;

    /** No item of the system answers true; kept for lists that ask. */
    virtual bool queryFlag() const                                   { return false; }

    /** Called after the item arrived in another list (or in none). */
    virtual void listChanged (List* /*newOwner*/) {}

    /** With a history, moves the item undoably to the end of the history's trash; without one it
        does nothing. */
    virtual void moveToTrash (TarqHistory* history);

    /** Called after every move that ends in a TrashList, with a null history: the move has
        happened and must not record further steps. */
    virtual void movedToTrash (TarqHistory* /*history*/) {}

    /** Called before an undoable move into a TrashList; the history records what the item does
        here (audio items detach their links) in the same transaction. */
    virtual void aboutToBeTrashed (TarqHistory* /*history*/) {}

    /** List::removeItems() leaves items that answer false in place. */
    virtual bool isRemovable() const                                 { return true; }

    /** Asked when a change that deletes what it replaces only after letting go of its lock
        (ScopedItemRetirement) has taken the item out of its list without a history. An item that
        can let go, here and under that lock, of everything through which the audio thread still
        reaches it (references that other objects hold, ports, lent voices) does so and answers
        true: it is deleted after the lock, and its destructor finds nothing left to unlink. An
        item that answers false (the default) is deleted at once. */
    virtual bool detachForLaterDeletion()                            { return false; }

    /** A click on the item's row component. */
    virtual void itemClicked (const juce::MouseEvent& /*event*/) {}

    /** The row component that shows the item in a list view, or null. */
    virtual std::unique_ptr<juce::Component> createComponent()       { return {}; }

    /** Called before an undoable move into a list other than the current owner. */
    virtual void aboutToMoveToList (List* /*target*/, TarqHistory* /*history*/) {}

    /** The owner list, or null. */
    virtual List* getList() const                                    { return owner.get(); }

    /** Moves the item into the target list at the index (-1: at the end).

        With a history the move is recorded as one MoveListItem (hooks first: aboutToBeTrashed()
        when the target is a trash, aboutToMoveToList() when the target is another list), and a
        null target means the history's trash, so that nothing leaves its list unowned.
        Without a history the move happens at once: the old owner removes the item, the target
        inserts it, then listChanged(); a move to the index the item already has in its list
        does nothing. A null target without a history takes the item out of its list: the
        caller then owns it.
    */
    void moveToList (List* target, int index, TarqHistory* history);

    /** The position in the owner list, or -1 without an owner. */
    int getIndex() const;

    /** Whether the item is in its owner's selection; false without an owner. */
    bool isSelected() const;

    /** The next item of the owner (the last item's next is the first), or null without owner. */
    ListItem* getNextInList() const;

    /** The previous item of the owner (the first item's previous is the last), or null. */
    ListItem* getPreviousInList() const;

    /** Moves the item one place up or down inside its owner, undoably; needs an owner and a
        history. Up from the first place is a move to index -1, i.e. to the end. */
    void moveUp (TarqHistory* history);
    void moveDown (TarqHistory* history);

    /** Orders items by list position: index of a minus index of b, an item without owner
        counting as -1. */
    static int compareIndex (const ListItem* a, const ListItem* b);

private:
    friend class List;

    void moveOneStep (int step, TarqHistory* history);

    juce::WeakReference<List> owner;
    List* storage = nullptr;  // the owning list whose storage holds the item, kept by that list

    JUCE_DECLARE_WEAK_REFERENCEABLE (ListItem)
    JUCE_DECLARE_NON_COPYABLE (ListItem)
};

/** A list item that persists itself: the base of audio items and automation nodes, which
    XmlAbleList writes as one child element each. */
class XmlAbleListItem : public ListItem,
                        public virtual XmlAble
{
public:
    XmlAbleListItem() = default;
};

} // namespace tarq::core
