// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationItem.h"

#include "ModulationItemList.h"

#include "Tarqlib/core/List.h"

namespace tarq::modulation
{

// Implements the state that list items share and its XML form. A changed enabled flag goes to the
// owning list, which updates its active items, while the owned and marked flags and read
// attributes post a change message from the item itself.
ModulationItem::ModulationItem() = default;

ModulationItem::~ModulationItem()
{
    // From here on weak references to the item answer null, before its bases are destroyed.
    masterReference.clear();
}

void ModulationItem::prepareToPlay (double, int) {}
void ModulationItem::releaseResources() {}

void ModulationItem::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;

    // Without such a list only the flag changes; insertItem() of the list evaluates it when the
    // item arrives.
    if (auto* list = dynamic_cast<ModulationItemListBase*> (getList()))
        list->itemStateChanged (this, false);
}

void ModulationItem::setOwned (bool shouldBeOwned)
{
    owned = shouldBeOwned;
    sendChangeMessage();
}

void ModulationItem::setMarked (bool shouldBeMarked)
{
    marked = shouldBeMarked;
    sendChangeMessage();
}

void ModulationItem::writeItemAttributes (juce::XmlElement& element) const
{
    writeMuteSoloAttributes (element);
    element.setAttribute ("name", getName());
    element.setAttribute ("id", getIdText());
}

void ModulationItem::readItemAttributes (const juce::XmlElement& element)
{
    readMuteSoloAttributes (element);

    if (element.hasAttribute ("name"))
        setName (element.getStringAttribute ("name"));

    // Without the attribute the item keeps the id it has.
    if (element.hasAttribute ("id"))
        setId (core::IdObject::parseId (element.getStringAttribute ("id")));

    sendChangeMessage();
}

void ModulationItem::movedToTrash (core::TarqHistory*)
{
    releaseResources();
}

void ModulationItem::writeXmlAttributes (juce::XmlElement& element, int)
{
    writeItemAttributes (element);
}

void ModulationItem::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    readItemAttributes (element);
}

void ModulationItem::leaveList()
{
    // An item that its list has already taken out, as deleteItemsNow() does before deleting, has
    // nothing left to do here.
    if (getList() != nullptr)
        moveToList (nullptr, -1, nullptr);
}

} // namespace tarq::modulation
