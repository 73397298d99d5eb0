// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/XmlAble.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarq::routing
{

class AudioItem;
class AudioItemClient;
class AudioItemList;

/** Is told after a client was pointed at another item (or at none, also when its item was
    deleted). */
class AudioItemClientListener
{
public:
    virtual ~AudioItemClientListener() = default;
    virtual void clientItemChanged (AudioItemClient* client, AudioItem* newItem) = 0;
};

/** A persistent, undoable reference from one model object (its owner) to an audio item of a
    given list: a bus's target, a send's target, a pad's voice group, a sound source's sound.

    Both sides know each other: the item keeps its clients, so that trashing it detaches them
    (undoably) and deleting it clears them. In XML the client writes the item's complete element
    as its child and its id as "refid". Reading re-binds by id when the list holds that item and
    the restore mode is 0 or 2; otherwise (a copy, a preset bringing its own item, an id the list
    does not know) the stored element becomes a new item of the list with a fresh id. Restore the
    list before the objects that refer into it.

    Threading: [message thread]. The audio thread never reads a client: owners that need the item
    while rendering keep their own pointer, updated from itemChanged() or clientItemChanged().
*/
class AudioItemClient : public virtual core::XmlAble
{
    TARQ_XMLABLE (AudioItemClient)

public:
    /** Refers into the list (held weakly) on behalf of the owner (may be null); starts with no
        item: call selectDefaultItem() or read XML next. */
    AudioItemClient (AudioItemList* list, AudioItem* owner);

    /** Leaves the item's client array. */
    ~AudioItemClient() override;

    /** Points at the item; with a history as an undo step (AudioItemClientItemChangeAction). The
        current item does nothing. */
    virtual void setItem (AudioItem* newItem, core::TarqHistory* history);

    /** Points at the item at once: the old item loses the client, the new one gains it, then
        itemChanged(), the listeners and a change message. The current item does nothing. */
    virtual void setItemDirect (AudioItem* newItem);

    /** Called after every re-pointing; empty. */
    virtual void itemChanged() {}

    /** The item's element inside the client's element: its first child element. */
    virtual const juce::XmlElement* getItemElement (const juce::XmlElement& clientElement) const;

    //==============================================================================
    AudioItem* getItem() const;
    AudioItemList* getList() const;
    AudioItem* getOwner() const;

    /** Listeners are not owned; each is added once. */
    void addListener (AudioItemClientListener* listener)          { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (AudioItemClientListener* listener)       { listeners.removeAllInstancesOf (listener); }

    /** The item selectDefaultItem() prefers while it lives (held weakly). */
    void setPreferredDefault (AudioItem* item);

    /** Without an item: lets the list make its minimum items, then points (without history) at
        the preferred default while it lives, else at the list's first item (none in an empty
        list). With an item nothing happens. */
    void selectDefaultItem();

    //==============================================================================
    /** Called when a menu answers: false cancels the choice (the view that asked has gone);
        otherwise it sets the undo history to use (null: the change is made without undo). */
    using HistoryFinder = std::function<bool (core::TarqHistory*& history)>;

    /** Adds one entry per item of the list, from the last to the first, with the id base + index
        + 1 and the item's name, ticked for the current item; then a separator and "none" (base +
        count + 1, ticked without an item), a separator and "new" (base + count + 2). */
    void addItemsToMenu (juce::PopupMenu& menu, int base) const;

    /** Applies an id of the menu (without its base) through the history: 1..count points at
        item id - 1, count + 1 clears the client, count + 2 lets the list make a new item and
        points at it. Other ids, and a client without a list, do nothing. Answers whether the
        id was one of the menu's. */
    bool handleItemMenuResult (int id, core::TarqHistory* history);

    /** Shows the item menu (base 0) at the mouse through the user-choice service. A real choice
        is applied in the callback, with the history that findHistory gives at that moment, in a
        new transaction of that name when the name is not empty. A dismissed menu, an unknown id,
        a finder that answers false, a list whose items changed or a client that went while the
        menu was open change nothing. */
    void showItemMenu (HistoryFinder findHistory, const juce::String& transactionName = {});

    /** Lets the list show this client's item as its current one. */
    void showInList();

    /** Called by an item that is being destroyed: the client forgets it, runs itemChanged(),
        tells the listeners (with null) and sends a change message. */
    void itemDeleted();

    //==============================================================================
    /** With an item: its complete element as a child, then "refid". Without one nothing. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** See the class comment; restore mode 6 with an item only re-reads the item from its
        element, without re-pointing. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void tellListeners (AudioItem* newItem);

    juce::Array<AudioItemClientListener*> listeners;
    juce::WeakReference<AudioItem> preferredDefault;
    juce::WeakReference<AudioItemList> list;
    juce::WeakReference<AudioItem> item;
    juce::WeakReference<AudioItem> owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioItemClient)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemClient)
};

/** The undo step of re-pointing a client: perform points it at the new item, undo at the item
    it had when the step was made. Holds only weak references; a client that has gone makes the
    step do nothing and answer false. */
class AudioItemClientItemChangeAction : public juce::UndoableAction
{
public:
    AudioItemClientItemChangeAction (AudioItemClient& client, AudioItem* newItem);

    bool perform() override;
    bool undo() override;

private:
    bool pointAt (AudioItem* target);

    juce::WeakReference<AudioItemClient> client;
    juce::WeakReference<AudioItem> previousItem;
    juce::WeakReference<AudioItem> newItem;

    JUCE_DECLARE_NON_COPYABLE (AudioItemClientItemChangeAction)
};

} // namespace tarq::routing
