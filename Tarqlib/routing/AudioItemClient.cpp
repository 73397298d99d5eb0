// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemClient.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemList.h"

namespace tarq::routing
{

AudioItemClient::AudioItemClient (AudioItemList* listToReferTo, AudioItem* ownerOfReference)
    : list (listToReferTo), owner (ownerOfReference)
{
}

AudioItemClient::~AudioItemClient()
{
    if (auto* current = item.get())
        current->removeClient (this);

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

    if (auto* old = item.get())
        old->removeClient (this);

    item = newItem;

    if (newItem != nullptr)
        newItem->addClient (this);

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
    item = nullptr;
    itemChanged();
    // Owners may keep their own pointer from the listener call: they must learn it is gone.
    tellListeners (nullptr);
    sendChangeMessage();
}

void AudioItemClient::tellListeners (AudioItem* newItem)
{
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

    if (auto* itemElement = getItemElement (element); itemElement != nullptr && target != nullptr)
        if ((result = target->addItemFromXml (history, itemElement, restoreMode)) != nullptr)
            result->setNewId();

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

bool AudioItemClientItemChangeAction::pointAt (AudioItem* target)
{
    auto* c = client.get();

    if (c == nullptr)
        return false;

    c->setItemDirect (target);
    return true;
}

} // namespace tarq::routing
