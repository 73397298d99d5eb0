// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationList.h"

#include "ModulationSource.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::modulation
{

// Owns the connections and tells its listeners after each insertion and removal. It also decides
// whether a source may connect to a target, collects the connections shown for one target, and
// moves or copies a dropped connection. Targets with unresolved modulations wait here until
// retryWaitingTargets() gives them another try; that pass works on a copy of the waiting array,
// with removedDuringRetry guarding against targets that leave meanwhile.
ModulationList::ModulationList() = default;

ModulationList::~ModulationList()
{
    // Must happen in this destructor: in a base destructor virtual calls would no longer reach
    // this class's overrides.
    deleteItemsNow();
    masterReference.clear();
}

bool ModulationList::acceptsConnection (ModulationSource* source, ModulationTarget* target)
{
    if (source == nullptr || target == nullptr)
        return false;

    // Casting to void* gives the address of the whole object, so one object that is both source
    // and target is recognised although its two base pointers may differ.
    if (dynamic_cast<void*> (source) == dynamic_cast<void*> (target))
        return false;

    if (target->getExcludedSources().contains (source))
        return false;

    return ! (source->acceptsOnlyOneConnection() && source->getNumConnections() > 0);
}

void ModulationList::collectConnectionsFor (ModulationTarget* target)
{
    shownConnections.clearQuick();

    // Walks backwards, so the result is in reverse list order: if connections 0 and 2 match, it
    // holds 2, then 0.
    for (int i = getNumConnections(); --i >= 0;)
        if (auto* connection = getConnection (i); connection != nullptr && connection->getTarget() == target)
            shownConnections.add (connection);

    sendChangeMessage();
}

void ModulationList::notifyConnectionsChanged()
{
    // A listener may add or remove listeners while it is called. The copy keeps the walk stable,
    // and the contains() check skips those removed since, whose pointers may be dead.
    const auto current = connectionListeners;

    for (int i = current.size(); --i >= 0;)
        if (connectionListeners.contains (current.getUnchecked (i)))
            current.getUnchecked (i)->modulationConnectionsChanged (*this);

    sendChangeMessage();
}

void ModulationList::insertItem (core::ListItem* item, int index)
{
    ModulationItemList<ModulationConnection>::insertItem (item, index);
    notifyConnectionsChanged();
}

void ModulationList::removeItem (core::ListItem* item)
{
    // Done before the base removal and its notifications, so no one finds the leaving connection
    // among the shown ones.
    if (auto* connection = dynamic_cast<ModulationConnection*> (item))
        shownConnections.removeAllInstancesOf (connection);

    ModulationItemList<ModulationConnection>::removeItem (item);
    notifyConnectionsChanged();
}

void ModulationList::removeItems (core::TarqHistory* history)
{
    shownConnections.clearQuick();
    ModulationItemList<ModulationConnection>::removeItems (history);
}

//==============================================================================
void ModulationList::addWaitingTarget (ModulationTarget* target)
{
    if (target != nullptr)
        waitingTargets.addIfNotAlreadyThere (target);
}

void ModulationList::removeWaitingTarget (ModulationTarget* target)
{
    waitingTargets.removeAllInstancesOf (target);

    // A running retry walks its own copy, which the removal above does not touch; this record is
    // what stops it from using the target.
    if (retryDepth > 0)
        removedDuringRetry.addIfNotAlreadyThere (target);
}

void ModulationList::retryWaitingTargets (int restoreMode, core::TarqHistory* history)
{
    // Emptying the array first lets a target register again while it is being resolved; it then
    // waits for the next pass.
    const auto retrying = waitingTargets;
    waitingTargets.clearQuick();
    ++retryDepth;

    for (int i = retrying.size(); --i >= 0;)
    {
        auto* target = retrying.getUnchecked (i);

        // Compares the pointer only, as a removed target may no longer exist.
        if (! removedDuringRetry.contains (target))
            target->resolvePendingModulations (restoreMode, history);
    }

    // Passes can nest: an inner one takes the depth from 2 back to 1 and keeps the record, which
    // the outer loop still needs.
    if (--retryDepth == 0)
        removedDuringRetry.clearQuick();
}

//==============================================================================
void ModulationList::dropConnection (ModulationConnection& connection, juce::Component* component, bool withRightMouseButton)
{
    if (! withRightMouseButton)
    {
        applyDrop (gui::LiveModifierKeys::get().isAltDown() ? 2 : 1, connection, component);
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (1, "move");
    menu.addItem (2, "copy");

    // List, connection and component may be deleted before the choice arrives, so the callback
    // holds only weak references to them.
    gui::UserChoices::getCurrent().showMenu (menu,
        [self = juce::WeakReference<ModulationList> (this),
         dropped = juce::WeakReference<ModulationConnection> (&connection),
         safeComponent = juce::Component::SafePointer<juce::Component> (component)] (int choice)
        {
            auto* list = self.get();
            auto* c = dropped.get();

            if (list != nullptr && c != nullptr)
                list->applyDrop (choice, *c, safeComponent.getComponent());
        });
}

void ModulationList::applyDrop (int choice, ModulationConnection& connection, juce::Component* component)
{
    // Any other answer leaves the connection alone and begins no transaction.
    if (choice != 1 && choice != 2)
        return;

    auto* history = core::HistorySource::beginNewTransaction (choice == 1 ? "move" : "copy", component);

    if (choice == 1)
        connection.moveToList (this, -1, history);
    else
        duplicateConnection (connection, history);
}

ModulationConnection* ModulationList::duplicateConnection (ModulationConnection& original, core::TarqHistory* history)
{
    auto* source = original.getSource();
    auto* target = original.getTarget();

    if (source == nullptr || target == nullptr)
        return nullptr;

    auto copy = source->createConnection (*target, original.getTargetIndex());

    if (copy == nullptr)
        return nullptr;

    // Read without a history and before the copy joins the list, so the move below is the only
    // step given to the history.
    if (auto element = original.writeConnectionXml (1))
        copy->readConnectionXml (*element, 4, nullptr);

    // Set after the read, so that an id or name from the original's XML cannot replace them.
    copy->setNewId();
    copy->setName (original.getName() + " copy");

    auto* made = copy.get();
    made->moveToList (this, -1, history);

    // Ownership follows the list: it passes on only once the list really holds the copy.
    if (made->getList() != this)
        return nullptr;  // the move was refused: the copy is deleted

    copy.release();
    return made;
}

} // namespace tarq::modulation
