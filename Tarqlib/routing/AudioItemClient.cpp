// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemClient.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemList.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::routing
{

// Points one model object at an item of a list and keeps both ends of that link in step. Undoable
// changes go from setItem() through an action object back to setItemDirect(), which does the
// actual re-pointing; menu choices and XML reading enter through setItem(), default selection
// enters setItemDirect() directly. The list, owner and items are held weakly, so a reference can
// turn null between calls and is fetched again at each use. XML reading either re-binds to an item
// already in the list or builds a new one from the stored element.
AudioItemClient::AudioItemClient (AudioItemList* listToReferTo, AudioItem* ownerOfReference)
    : list (listToReferTo), owner (ownerOfReference)
{
}

AudioItemClient::~AudioItemClient()
{
    // An item that has already gone reads as null here, so only a living one is asked to drop its
    // pointer to this client.
    if (auto* current = item.get())
        current->removeClient (this);

    // From here on, weak references held by undo steps and open menu callbacks answer null.
    masterReference.clear();
}

void AudioItemClient::setItem (AudioItem* newItem, core::TarqHistory* history)
{
    if (newItem == item.get())
        return;

    if (history != nullptr)
        history->perform (new AudioItemClientItemChangeAction (*this, newItem));
    else
        setItemDirect (newItem);
}

void AudioItemClient::setItemDirect (AudioItem* newItem)
{
    if (newItem == item.get())
        return;

    // The old item drops the client while the reference still names it; the new one gains it only
    // after the reference has moved.
    if (auto* old = item.get())
        old->removeClient (this);

    item = newItem;

    if (newItem != nullptr)
        newItem->addClient (this);

    // Runs before the listeners so that a subclass's cached pointer, such as the typed client's,
    // is current when they ask for it.
    itemChanged();
    tellListeners (newItem);
    sendChangeMessage();
}

const juce::XmlElement* AudioItemClient::getItemElement (const juce::XmlElement& clientElement) const
{
    return clientElement.getFirstChildElement();
}

AudioItem* AudioItemClient::getItem() const
{
    return item.get();
}

void AudioItemClient::addItemsToMenu (juce::PopupMenu& menu, int base) const
{
    auto* l = list.get();
    const int count = l != nullptr ? l->getNumItems() : 0;
    auto* current = item.get();

    // Entries run backwards but ids follow the index: with base 0 and three items the menu holds
    // 3, 2, 1, then 4 for "none" and 5 for "new".
    for (int i = count; --i >= 0;)
        if (auto* entry = l->getAudioItem (i))
            menu.addItem (base + i + 1, entry->getName(), true, entry == current);

    menu.addSeparator();
    menu.addItem (base + count + 1, "none", true, current == nullptr);
    menu.addSeparator();
    menu.addItem (base + count + 2, "new");
}

bool AudioItemClient::handleItemMenuResult (int id, core::TarqHistory* history)
{
    auto* l = list.get();

    if (l == nullptr)
        return false;

    const int count = l->getNumItems();

    if (id >= 1 && id <= count)
    {
        setItem (l->getAudioItem (id - 1), history);
        return true;
    }

    if (id == count + 1)
    {
        setItem (nullptr, history);
        return true;
    }

    if (id == count + 2)
    {
        // When the list makes no item of this kind, the reference stays as it was, yet the id
        // still counts as handled.
        if (auto* created = dynamic_cast<AudioItem*> (l->addNewItem (history)))
            setItem (created, history);

        return true;
    }

    return false;
}

void AudioItemClient::showItemMenu (HistoryFinder findHistory, const juce::String& transactionName)
{
    juce::PopupMenu menu;
    addItemsToMenu (menu, 0);

    // The count the menu was built with: items added meanwhile must not shift the ids.
    const int count = getList() != nullptr ? getList()->getNumItems() : 0;
    juce::WeakReference<AudioItemClient> self (this);

    gui::UserChoices::getCurrent().showMenu (menu, [self, count, findHistory, transactionName] (int id)
    {
        auto* client = self.get();

        // Ids encode positions, so a changed count gives them another meaning: built with three
        // items, id 4 means "none", but with four it would pick the last item.
        if (client == nullptr || id <= 0 || id > count + 2 || client->getList() == nullptr
            || client->getList()->getNumItems() != count)
            return;

        core::TarqHistory* history = nullptr;

        if (findHistory && ! findHistory (history))
            return;

        // Opened before the choice is applied, so that for "new" the added item and the
        // re-pointing belong to one transaction.
        if (history != nullptr && transactionName.isNotEmpty())
            history->beginNewTransaction (transactionName);

        client->handleItemMenuResult (id, history);
    });
}

AudioItemList* AudioItemClient::getList() const
{
    return list.get();
}

AudioItem* AudioItemClient::getOwner() const
{
    return owner.get();
}

void AudioItemClient::setPreferredDefault (AudioItem* preferred)
{
    preferredDefault = preferred;
}

void AudioItemClient::selectDefaultItem()
{
    if (item.get() != nullptr)
        return;

    auto* target = list.get();

    // Must come before the lookup of item 0, which may exist only after this call.
    if (target != nullptr)
        target->ensureMinimumItems();

    if (auto* preferred = preferredDefault.get())
        setItemDirect (preferred);
    else
        setItemDirect (target != nullptr ? target->getAudioItem (0) : nullptr);
}

void AudioItemClient::showInList()
{
    if (auto* target = list.get())
        target->setActiveClient (this);
}

void AudioItemClient::itemDeleted()
{
    // Cleared directly instead of through setItemDirect(), which would call removeClient() on the
    // item being destroyed.
    item = nullptr;
    itemChanged();
    // Owners may keep their own pointer from the listener call: they must learn it is gone.
    tellListeners (nullptr);
    sendChangeMessage();
}

void AudioItemClient::tellListeners (AudioItem* newItem)
{
    // The size is read again on each pass, so a listener that removes itself during the call
    // cannot push the index past the end.
    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->clientItemChanged (this, newItem);
}

//==============================================================================
void AudioItemClient::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    auto* current = item.get();

    if (current == nullptr)
        return;

    current->addToXml (element, restoreMode);
    element.setAttribute ("refid", current->getIdText());
}

void AudioItemClient::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // Updates the current item in place and returns even when the element holds no item, so the
    // reference never changes on this path.
    if (auto* current = item.get(); current != nullptr && restoreMode == 6)
    {
        if (auto* itemElement = getItemElement (element))
            current->readXmlAttributes (*itemElement, 6, history);

        return;
    }

    auto* target = list.get();

    if (element.hasAttribute ("refid") && target != nullptr)
    {
        auto* found = target->findItemById (parseId (element.getStringAttribute ("refid")));

        if (found != nullptr && (restoreMode == 0 || restoreMode == 2))
        {
            setItem (found, history);
            return;
        }
    }

    AudioItem* result = nullptr;

    // Also reached when the id is known but the mode is neither 0 nor 2; the copy then needs its
    // own id to stay distinct from the original.
    if (auto* itemElement = getItemElement (element); itemElement != nullptr && target != nullptr)
        if ((result = target->addItemFromXml (history, itemElement, restoreMode)) != nullptr)
            result->setNewId();

    // With no stored item the result is still null, so reading what an empty client wrote clears
    // the reference.
    setItem (result, history);
}

//==============================================================================
AudioItemClientItemChangeAction::AudioItemClientItemChangeAction (AudioItemClient& clientToChange, AudioItem* itemToPointAt)
    : client (&clientToChange), previousItem (clientToChange.getItem()), newItem (itemToPointAt)
{
}

bool AudioItemClientItemChangeAction::perform()
{
    return pointAt (newItem.get());
}

bool AudioItemClientItemChangeAction::undo()
{
    return pointAt (previousItem.get());
}

// A target that has died arrives as null, which leaves the client without an item and still counts
// as success.
bool AudioItemClientItemChangeAction::pointAt (AudioItem* target)
{
    auto* c = client.get();

    if (c == nullptr)
        return false;

    c->setItemDirect (target);
    return true;
}

} // namespace tarq::routing
