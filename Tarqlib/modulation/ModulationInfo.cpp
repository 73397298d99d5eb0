// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationInfo.h"

#include "ModulationList.h"

namespace tarq::modulation
{

// Holds one context's connection list, source lists and factories, and appends, removes or
// replaces them from another context. While the info lives, a list is given up through
// dropConnectionList(), which runs the hook and ends the listening before the pointer changes.
ModulationInfo::~ModulationInfo()
{
    // Only stop listening here: a derived class's hook cannot run from the base destructor.
    if (auto* list = connectionList.get())
        list->removeChangeListener (this);
}

void ModulationInfo::addFrom (const ModulationInfo& other)
{
    // Copies first: other may be this info.
    const auto otherLists = other.sourceLists;
    const auto otherFactories = other.sourceFactories;

    // Applies even when the other has no list: this info then ends up without one too.
    setConnectionList (other.getConnectionList());
    // Appending skips no duplicates, so adding the same context twice holds its entries twice;
    // removeFrom() takes out every instance.
    sourceLists.addArray (otherLists);
    sourceFactories.addArray (otherFactories);
    infoChanged();
}

void ModulationInfo::removeFrom (const ModulationInfo& other)
{
    dropConnectionList();

    if (&other == this)
    {
        sourceLists.clear();
        sourceFactories.clear();
        return;
    }

    for (auto* list : other.sourceLists)
        sourceLists.removeAllInstancesOf (list);

    for (auto* factory : other.sourceFactories)
        sourceFactories.removeAllInstancesOf (factory);
}

void ModulationInfo::assign (const ModulationInfo& other)
{
    if (&other == this)
        return;

    // removeFrom() does not call infoChanged(), so contexts below hear of an assignment once, from
    // addFrom().
    removeFrom (*this);
    addFrom (other);
}

void ModulationInfo::infoChanged() {}

void ModulationInfo::setConnectionList (ModulationList* list)
{
    if (list == connectionList.get())
        return;

    dropConnectionList();
    connectionList = list;

    if (list != nullptr)
        list->addChangeListener (this);
}

ModulationList* ModulationInfo::getConnectionList() const
{
    return connectionList.get();
}

void ModulationInfo::changeListenerCallback (juce::ChangeBroadcaster*) {}

void ModulationInfo::connectionListDropped (ModulationList&) {}

void ModulationInfo::dropConnectionList()
{
    if (auto* list = connectionList.get())
    {
        // Runs while connectionList is still set, so the hook can use getConnectionList().
        connectionListDropped (*list);
        list->removeChangeListener (this);
    }

    connectionList = nullptr;
}

} // namespace tarq::modulation
