// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationNode.h"

#include "ModulationConnection.h"

namespace tarq::modulation
{

// Keeps the two-way bookkeeping between a modulation node and its connections, and passes
// node-wide changes on to them. Connections enter and leave through registerConnection() and
// unregisterConnection(), which update the array before they call the hook. The bulk operations
// walk a snapshot from last to first and check the live array before each call, since one call may
// unregister other connections.
ModulationNode::ModulationNode() = default;
ModulationNode::~ModulationNode() = default;

juce::String ModulationNode::getDisplayName() const
{
    // The owner is held weakly, so a deleted owner reads as null here and the node's own name
    // takes over.
    if (auto* o = owner.get())
        return o->getName();

    return getName();
}

void ModulationNode::prepareToPlay (double, int) {}

std::unique_ptr<juce::Component> ModulationNode::createEditor()
{
    return {};
}

void ModulationNode::connectionAdded (ModulationConnection*) {}
void ModulationNode::connectionRemoved (ModulationConnection*) {}

void ModulationNode::setPolyphonic (bool shouldBePolyphonic)
{
    // Stored before the walk, so a connection that asks the node during its own switch already
    // gets the new value.
    polyphonic = shouldBePolyphonic;

    // A connection may unregister while it reconnects, so walk a copy.
    const auto current = connections;

    for (int i = current.size(); --i >= 0;)
        if (connections.contains (current.getUnchecked (i)))
            current.getUnchecked (i)->setPolyphonic (shouldBePolyphonic);
}

void ModulationNode::setConnectionsActive (bool active)
{
    const auto current = connections;

    for (int i = current.size(); --i >= 0;)
    {
        auto* connection = current.getUnchecked (i);

        // Connections already in the wanted state are left alone, which spares them a redundant
        // update.
        if (connections.contains (connection) && connection->isHighlighted() != active)
            connection->setHighlighted (active);
    }
}

void ModulationNode::removeAllConnectionsUndoable (core::TarqHistory* history)
{
    const auto current = connections;

    for (int i = current.size(); --i >= 0;)
        if (connections.contains (current.getUnchecked (i)))
            current.getUnchecked (i)->moveToTrash (history);
}

void ModulationNode::registerConnection (ModulationConnection* connection)
{
    if (connection == nullptr || connections.contains (connection))
        return;

    // Added first, so the hook already finds the connection in getConnections().
    connections.add (connection);
    connectionAdded (connection);
}

void ModulationNode::unregisterConnection (ModulationConnection* connection)
{
    if (! connections.contains (connection))
        return;

    connections.removeAllInstancesOf (connection);
    connectionRemoved (connection);
}

} // namespace tarq::modulation
