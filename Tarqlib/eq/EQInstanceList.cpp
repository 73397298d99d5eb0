// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQInstanceList.h"

#include "Tarqlib/eq/EQScenes.h"

#include <atomic>

namespace tarq::eq
{

namespace
{
    std::atomic<EQInstanceList*> instance { nullptr };
    bool isCreating = false;

    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }
}

EQInstanceList* EQInstanceList::getInstance()
{
    // The common case takes no lock, which the atomic pointer makes possible.
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock sl (creationLock());

    // The lock is re-entrant, so a nested call from the constructor on the same thread gets this
    // far. isCreating then stops it from building a second registry, and it returns the pointer
    // that is still null.
    if (instance.load() == nullptr && ! isCreating)
    {
        isCreating = true;
        instance.store (new EQInstanceList());
        isCreating = false;
    }

    return instance.load();
}

EQInstanceList::~EQInstanceList()
{
    auto* self = this;
    // Clears the pointer just when it still names this object.
    instance.compare_exchange_strong (self, nullptr);
}

void EQInstanceList::tellListeners (core::ListItem* item, bool added)
{
    core::ListListener::tellAll (listListeners, this, item, added);
    sendChangeMessage();
}

void EQInstanceList::insertItem (core::ListItem* item, int index)
{
    // A negative position makes the array append: with 3 entries, index 5 becomes -1 and the
    // instance lands at position 3.
    if (auto* eq = dynamic_cast<EQScenes*> (item); eq != nullptr && ! instances.contains (eq))
        instances.insert (index < 0 || index > instances.size() ? -1 : index, eq);

    tellListeners (item, true);
}

void EQInstanceList::removeItem (core::ListItem* item)
{
    // The cast needs an item that is still an EQScenes. Once that destructor has finished it would
    // give null and the entry would stay.
    if (auto* eq = dynamic_cast<EQScenes*> (item))
        instances.removeFirstMatchingValue (eq);

    tellListeners (item, false);
}

core::ListItem* EQInstanceList::getItem (int index) const
{
    return instances[index];
}

int EQInstanceList::indexOf (const core::ListItem* item) const
{
    // Pointers are compared as ListItem, since a base part may lie at another address than the
    // whole object.
    for (int i = instances.size(); --i >= 0;)
        if (static_cast<const core::ListItem*> (instances.getUnchecked (i)) == item)
            return i;

    return -1;
}

EQScenes* EQInstanceList::findInstanceByName (const juce::String& name) const
{
    for (int i = instances.size(); --i >= 0;)
        if (instances.getUnchecked (i)->getName() == name)
            return instances.getUnchecked (i);

    return nullptr;
}

EQScenes* EQInstanceList::findInstanceById (const juce::Uuid& id) const
{
    for (int i = instances.size(); --i >= 0;)
        if (instances.getUnchecked (i)->getId() == id)
            return instances.getUnchecked (i);

    return nullptr;
}

} // namespace tarq::eq
