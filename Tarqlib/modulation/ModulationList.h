// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationConnection.h"
#include "ModulationConnectionSource.h"
#include "ModulationItemList.h"

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::modulation
{

class ModulationSource;
class ModulationTarget;

/** The list that owns the connections of one instrument or one sound: it decides which source
    may connect to which target, keeps the targets whose stored connections still wait for their
    sources, collects the connections of the target a view shows and tells its connection
    listeners of every change.

    Connections are made by their targets (ModulationTarget::connectTo), never by the list, so
    the list creates no items from XML. Waiting targets are not owned: a target takes itself out
    when it is deleted or leaves the list. [message thread]
*/
class ModulationList : public ModulationItemList<ModulationConnection>,
                       public ModulationConnectionSource
{
    TARQ_XMLABLE (ModulationList)

public:
    /** Views that show connections; told after every change of the list's connections. */
    class ConnectionListener
    {
    public:
        virtual ~ConnectionListener() = default;
        virtual void modulationConnectionsChanged (ModulationList& list) = 0;
    };

    ModulationList();
    ~ModulationList() override;

    /** False for a missing end, a source that is the target itself, a source the target
        excludes, and a single-connection source (host automation) that already has one. */
    virtual bool acceptsConnection (ModulationSource* source, ModulationTarget* target);

    int getNumConnections() const                           { return getNumTypedItems(); }

    /** The connection at index, or null outside the list. */
    ModulationConnection* getConnection (int index) const   { return getTypedItem (index); }

    /** Remembers the connections (last first) whose target is the given one, for the views
        that show it, and posts a change message. */
    void collectConnectionsFor (ModulationTarget* target);

    /** A copy of the connections collected for the shown target. */
    juce::Array<ModulationConnection*> getModulationConnections() override     { return shownConnections; }

    /** Tells every connection listener (last first) and posts the list's change message. */
    void notifyConnectionsChanged();

    void addConnectionListener (ConnectionListener* listener)      { connectionListeners.addIfNotAlreadyThere (listener); }
    void removeConnectionListener (ConnectionListener* listener)   { connectionListeners.removeAllInstancesOf (listener); }

    //==============================================================================
    /** Adds a target that waits for sources, once. */
    void addWaitingTarget (ModulationTarget* target);

    /** Forgets a waiting target. */
    void removeWaitingTarget (ModulationTarget* target);

    bool isWaiting (const ModulationTarget* target) const   { return waitingTargets.contains (const_cast<ModulationTarget*> (target)); }
    int getNumWaitingTargets() const                         { return waitingTargets.size(); }

    /** Lets every waiting target (last first) try to resolve its pending connections again;
        targets that still miss sources put themselves back. */
    void retryWaitingTargets (int restoreMode, core::TarqHistory* history);

    //==============================================================================
    /** A connection dropped on the list: a drag with the right mouse button asks "move" or
        "copy" (acted on when the answer arrives), otherwise Alt copies and anything else moves.
        The word names the undo step on the history found above the component. */
    void dropConnection (ModulationConnection& connection, juce::Component* component, bool withRightMouseButton);

    /** A copy of the connection (same source, target and settings, a fresh id, the name
        followed by " copy") moved to the end of this list, undoably with a history; null when an
        end has gone or the source makes no connection. */
    ModulationConnection* duplicateConnection (ModulationConnection& connection, core::TarqHistory* history);

    //==============================================================================
    void insertItem (core::ListItem* item, int index) override;
    void removeItem (core::ListItem* item) override;
    void removeItems (core::TarqHistory* history) override;

    /** None: connections are made by their targets. */
    std::unique_ptr<ModulationConnection> createItem (const juce::XmlElement*) override     { return {}; }

private:
    void applyDrop (int choice, ModulationConnection& connection, juce::Component* component);

    juce::Array<ModulationConnection*> shownConnections;
    juce::Array<ModulationTarget*> waitingTargets;
    juce::Array<ConnectionListener*> connectionListeners;

    // Targets taken out while a retry walks its copy: they may have been deleted since.
    juce::Array<ModulationTarget*> removedDuringRetry;
    int retryDepth = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationList)
};

} // namespace tarq::modulation
