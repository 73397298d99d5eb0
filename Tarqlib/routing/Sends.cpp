// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sends.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/BusList.h"

namespace tarq::routing
{

Sends::Sends() = default;

Sends::~Sends()
{
    // The weak reference is null when the bus list was deleted first, and then there is no
    // registry left to leave.
    if (auto* list = registeredWith.get())
        list->unregisterSendList (*this);

    masterReference.clear();
}

std::unique_ptr<AudioItem> Sends::createItem (const juce::XmlElement*)
{
    auto* list = busList.get();

    // Unbound lists make no item, so reading stored sends into one adds none.
    if (list == nullptr)
        return {};

    return std::make_unique<Send> (list, this);
}

//==============================================================================
void Sends::setBusList (BusList* newBusList, core::TarqHistory* history)
{
    // This has to happen before busList changes, because setRegistered() works on the bound list
    // and would otherwise address the new one. Registration is not carried over: after a switch
    // the caller registers again. Rebinding to the same list keeps it.
    if (auto* previous = registeredWith.get(); previous != nullptr && previous != newBusList)
        setRegistered (false);

    busList = newBusList;

    // Binding to null leaves the existing sends in place.
    if (newBusList != nullptr)
        addMissingSends (history, false);
}

BusList* Sends::getBusList() const
{
    return busList.get();
}

Send* Sends::addSendFor (Bus* bus, core::TarqHistory* history)
{
    auto* list = busList.get();

    if (list == nullptr)
        return nullptr;

    auto send = std::make_unique<Send> (list, this);
    auto* raw = send.get();
    // The target is set before the send joins the list, so the list never receives it without its
    // bus.
    raw->setItem (bus, history);
    raw->moveToList (this, -1, history);

    if (raw->core::ListItem::getList() == nullptr)
        return nullptr;  // not taken: the unique_ptr deletes it

    // Ownership is given up only once the send is known to be in a list; releasing earlier would
    // leak a refused one.
    send.release();
    return raw;
}

Send* Sends::findSendFor (const Bus* bus) const
{
    // When several sends share a target the earliest in the list wins. Passing null finds the
    // first send that has no target.
    for (auto* send : getTypedItems())
        if (send->getTargetBus() == bus)
            return send;

    return nullptr;
}

void Sends::addMissingSends (core::TarqHistory* history, bool lastBusFirst)
{
    auto* list = busList.get();

    if (list == nullptr)
        return;

    const auto buses = list->getTypedItems();

    for (int i = 0; i < buses.size(); ++i)
    {
        // With three buses the reversed order visits indices 2, 1, 0.
        auto* bus = buses.getUnchecked (lastBusFirst ? buses.size() - 1 - i : i);

        // Checked for each bus, so running this again adds no second send for a bus that has one.
        if (findSendFor (bus) != nullptr)
            continue;

        // The two orders also differ in undo: addSendFor() passes the history for both the target
        // and the insertion, while the other path adds the send without history and records only
        // its target.
        if (lastBusFirst)
        {
            addSendFor (bus, history);
        }
        else if (auto* send = dynamic_cast<Send*> (addItemFromXml (nullptr, nullptr, 0)))
        {
            send->setItem (bus, history);
        }
    }
}

void Sends::setRegistered (bool shouldBeRegistered)
{
    auto* list = busList.get();

    if (list == nullptr)
        return;

    if (shouldBeRegistered)
    {
        list->registerSendList (*this);
        registeredWith = list;
    }
    else
    {
        list->unregisterSendList (*this);
        registeredWith = nullptr;
    }
}

bool Sends::isRegistered() const
{
    // Both must agree: the remembered bus list is still alive, and its registry really contains
    // this list.
    auto* list = registeredWith.get();
    return list != nullptr && list->getRegisteredSendLists().contains (const_cast<Sends*> (this));
}

//==============================================================================
void Sends::setSelected (bool isSelectedNow, const juce::String& newName)
{
    selected = isSelectedNow;
    // The name is stored before the targets are told, so a view that refreshes on the message
    // reads the new one through getSenderName().
    setName (newName);
    notifyTargets();
}

void Sends::setSourceKind (const juce::String& kind)
{
    sourceKind = kind;
    notifyTargets();
}

void Sends::notifyTargets()
{
    // Sends without a target are skipped, and a bus targeted by two sends is notified twice.
    for (auto* send : getTypedItems())
        if (auto* target = send->getTargetBus())
            target->getReceiveBroadcaster().sendChangeMessage();
}

//==============================================================================
bool Sends::isItemElement (const juce::XmlElement& child) const
{
    // The stored selection is a sibling of the sends and must not be read as one; the tag is
    // matched without regard to case.
    return ! child.getTagName().equalsIgnoreCase ("selecteditems");
}

void Sends::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // In other modes the present sends are kept untouched.
    if (restoreMode != 0)
        return;

    TypedAudioItemList<Send>::readXmlAttributes (element, restoreMode, history);

    // The search runs only when buses outnumber sends: with four buses and three sends read, a bus
    // without one gets its send, while four sends for four buses add nothing.
    if (auto* list = busList.get(); list != nullptr && list->getNumItems() > getNumItems())
        addMissingSends (history, true);
}

} // namespace tarq::routing
