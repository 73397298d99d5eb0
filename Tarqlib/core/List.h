// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdObject.h"
#include "ListReadInterface.h"
#include "LockSource.h"
#include "Mixins.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{

class List;
class ListItem;
class TarqHistory;

/** Is told of every item that a list inserts or removes, synchronously inside the insertion or
    removal, the last registered listener first. */
class ListListener
{
public:
    virtual ~ListListener() = default;

    /** Also called when the inserted item was already in the list. */
    virtual void itemAdded (List* /*list*/, ListItem* /*item*/) {}
    virtual void itemRemoved (List* /*list*/, ListItem* /*item*/) {}

    /** Tells the listeners, the last registered first; a listener may remove itself or others. */
    static void tellAll (const juce::Array<ListListener*>& listeners, List* list, ListItem* item, bool added);
};

/** Makes the new items that List::addNewItem() adds. */
class ListItemFactory
{
public:
    ListItemFactory() = default;
    virtual ~ListItemFactory();

    /** A new item that no list owns yet, or null; the context is null for a plain "add". */
    virtual std::unique_ptr<ListItem> createListItem (Object* context) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ListItemFactory)
    JUCE_DECLARE_NON_COPYABLE (ListItemFactory)
};

/** The listener that a list view registers on its add button: adds a new item through the
    history found above the button, in a transaction "add item" (not undoable without one). */
class AddButtonListener : public juce::Button::Listener
{
public:
    explicit AddButtonListener (List& listToAddTo);
    void buttonClicked (juce::Button* button) override;

private:
    juce::WeakReference<List> list;
};

/** The listener that a list view registers on its clear button: removes the removable items
    through the history found above the button, in a transaction "clear list". */
class ClearButtonListener : public juce::Button::Listener
{
public:
    explicit ClearButtonListener (List& listToClear);
    void buttonClicked (juce::Button* button) override;

private:
    juce::WeakReference<List> list;
};

/** A list with its own lock, selection and item factory, and the undoable list operations.

    The storage (insertItem, removeItem) belongs to the concrete list; every move between lists
    goes through ListItem::moveToList(), so that with a history it becomes one undo step per item.

    Threading: [message thread]. The operations take no lock; code that changes or reads a list
    that another thread uses enters getLock() itself.
*/
class List : public ListReadInterface,
             public virtual VirtualDragAndDropTarget,
             public virtual LockSource
{
public:
    List();
    ~List() override;

    /** No list of the system answers other than 0; kept for views that ask. */
    virtual int queryFlag() const                                  { return 0; }

    /** Makes an item with the item factory and moves it to the end of this list (undoably with a
        history). Answers the item, or null without a live factory or when it made nothing. */
    virtual ListItem* addNewItem (TarqHistory* history);

    /** Moves every item, in list order, to the end of the target (one undo step each with a
        history). A null target means the history's trash; without a history a null target does
        nothing, since no one would own the items. */
    virtual void moveAllItemsTo (List* target, TarqHistory* history);

    /** Empties the selection, then takes every removable item out, from the last to the first:
        into the history's trash with a history, deleted without one. */
    virtual void removeItems (TarqHistory* history);

    /** Whether a move into or out of this list needs no lock of its caller: the list exchanges
        what the audio thread reads under its own lock, and what joins or leaves it is made ready
        or let go outside that lock (or the audio thread never reads the list). Undo and redo
        replay moves between such lists without the history's lock. */
    virtual bool movesWithoutCallersLock() const                   { return false; }

    /** Storage: takes the item out without deleting it, tells the listeners. Use
        ListItem::moveToList() to move items; this is what it calls. */
    virtual void removeItem (ListItem* item) = 0;

    /** Storage: puts the item in at the index (negative or past the end: appended), tells the
        listeners. Use ListItem::moveToList() to move items; this is what it calls. */
    virtual void insertItem (ListItem* item, int index) = 0;

    /** The factory that addNewItem() uses (held weakly). */
    void setItemFactory (ListItemFactory* factory)                 { itemFactory = factory; }
    ListItemFactory* getItemFactory() const                        { return itemFactory.get(); }

    /** For list views: register these on the view's add and clear buttons. */
    AddButtonListener& getAddButtonListener()                      { return *addButtonListener; }
    ClearButtonListener& getClearButtonListener()                  { return *clearButtonListener; }

    juce::CriticalSection& getLock() override                      { return listLock; }

protected:
    /** For owning lists' storage: the item is now held by the list, which becomes its owner. */
    static void adoptItem (List& list, ListItem& item);

    /** For owning lists' storage: the list no longer holds the item (and is no longer its owner). */
    static void releaseItem (List& list, ListItem& item);

    /** Whether the owning list's storage holds the item; answered without a search. */
    static bool holdsItem (const List& list, const ListItem& item);

    /** Called by an item that is deleted while still listed here: drop it from the storage and
        the selection without telling listeners (the item is half destroyed). Lists that keep
        further arrays of their items drop it from those too, then call this. */
    virtual void forgetItem (ListItem* item);

private:
    friend class ListItem;

    // Made once the list's weak-reference master exists, since they refer back to the list.
    std::unique_ptr<AddButtonListener> addButtonListener;
    std::unique_ptr<ClearButtonListener> clearButtonListener;
    juce::WeakReference<ListItemFactory> itemFactory;
    juce::CriticalSection listLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (List)
    JUCE_DECLARE_NON_COPYABLE (List)
};

} // namespace tarq::core
