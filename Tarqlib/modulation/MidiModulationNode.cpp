// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiModulationNode.h"

#include "MidiModulationConnection.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/XmlTools.h"

namespace tarq::modulation
{

// Turns one integer input into modulation through a lookup table that is rendered from a velocity
// map and read by the node's connections. A new value goes straight to the connections if the node
// lock is free; otherwise a flag stays set, and the next block step that gets the lock delivers
// the value stored by then. Table edits go another way: a fresh table is rendered without the lock
// and swapped in under it, then the connections look up their last input again.
MidiModulationNode::MidiModulationNode (const juce::String& name)
    : table ((size_t) tableSize, true)
{
    setName (name);
    setBuiltIn (true);
    setPerConnectionValue (true);
    setMap (&velocityMap);
}

MidiModulationNode::~MidiModulationNode()
{
    // Detaches from the map before velocityMap, a member, is destroyed.
    setMap (nullptr);
}

//==============================================================================
MidiModulationConnection* MidiModulationNode::toMidiConnection (ModulationConnection* connection) noexcept
{
    return dynamic_cast<MidiModulationConnection*> (connection);
}

void MidiModulationNode::setValue (int newValue) noexcept
{
    // Stored before the lock is tried, so a refused lock loses nothing: renderBlock() reads the
    // latest value back, and of two values that met an edit only the second arrives.
    value.store (newValue, std::memory_order_relaxed);
    markChanged();

    const core::ScopedRankedTryLock sl (getLock(), core::LockRank::modulationSource);

    if (! sl.isLocked())
    {
        valuePending.store (true, std::memory_order_relaxed);
        noteDeferredUpdate();
        return;
    }

    forEachConnected ([newValue] (MidiModulationConnection& c) { c.setInputValue (newValue); });
}

void MidiModulationNode::renderBlock (int numSamples) noexcept
{
    if (valuePending.load (std::memory_order_relaxed))
    {
        const core::ScopedRankedTryLock sl (getLock(), core::LockRank::modulationSource);

        if (sl.isLocked())
        {
            // Cleared only once the lock is held; a failed try leaves the flag for the next block.
            valuePending.store (false, std::memory_order_relaxed);
            const int v = getValue();
            forEachConnected ([v] (MidiModulationConnection& c) { c.setInputValue (v); });
        }
    }

    processConnections (numSamples);
}

double MidiModulationNode::getTableValue (int index) const noexcept
{
    // With 128 entries, index -1 reads entry 0 and 200 reads entry 127.
    return table[juce::jlimit (0, tableSize - 1, index)];
}

void MidiModulationNode::setTableSize (int n)
{
    n = juce::jmax (1, n);
    juce::HeapBlock<float> fresh ((size_t) n, true);
    velocityMap.resampleTable (fresh.get(), n);

    {
        const core::ScopedRankedLock sl (getLock(), core::LockRank::modulationSource);
        // Table and size change together under the lock, so a reader holding it sees a matching
        // pair; the old storage is freed with fresh, after the lock.
        table.swapWith (fresh);
        tableSize = n;
    }

    // Renders once more at the new size and makes the connections look their input up again.
    veloMapChanged (&velocityMap);
}

void MidiModulationNode::deliverPendingChanges()
{
    if (changedOnAudio.exchange (false, std::memory_order_acquire))
    {
        sendChangeMessage();
        velocityMap.sendChangeMessage();
        velocityMap.inputsMoved();
    }

    // Outside the flag test, since a connection can have a change of its own to post while the
    // node's value stayed put.
    for (auto* connection : getConnections())
        if (auto* midi = toMidiConnection (connection))
            midi->deliverPendingChange();
}

//==============================================================================
std::unique_ptr<ModulationConnection> MidiModulationNode::createConnection (ModulationTarget& target, int targetIndex)
{
    auto connection = std::make_unique<MidiModulationConnection> (*this, target, tableSize);
    connection->setTargetIndex (targetIndex);

    // The connection is in no list yet, so the reconnect inside setVoiceConstant() leaves it
    // unconnected.
    if (target.isPolyphonic() || ! target.isPerSampleByDefault())
        connection->setVoiceConstant (true);

    return connection;
}

juce::String MidiModulationNode::getName() const
{
    const auto name = ModulationSource::getName();
    return name.isEmpty() ? juce::String ("unnamed") : name;
}

void MidiModulationNode::veloMapChanged (VeloMap* map)
{
    if (map == nullptr)
    {
        VeloMapClient::veloMapChanged (map);
        return;
    }

    juce::HeapBlock<float> fresh ((size_t) tableSize, true);
    map->resampleTable (fresh.get(), tableSize);

    {
        const core::ScopedRankedLock sl (getLock(), core::LockRank::modulationSource);
        table.swapWith (fresh);
    }

    // Connections on the node's table take the new entry for their own last input.
    for (auto* connection : getConnections())
        if (auto* midi = toMidiConnection (connection))
            midi->refreshCurrentValue();

    VeloMapClient::veloMapChanged (map);
}

std::unique_ptr<juce::Component> MidiModulationNode::createEditor()
{
    return velocityMap.createContextEditor();
}

void MidiModulationNode::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    ModulationSource::writeXmlAttributes (element, restoreMode);
    element.addChildElement (velocityMap.writeMapXml (restoreMode).release());
    element.setAttribute ("id", getIdString());
}

void MidiModulationNode::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    ModulationSource::readXmlAttributes (element, restoreMode, history);
    velocityMap.readMapXml (core::findChildIgnoringCase (element, "velomap"), restoreMode, history);
}

} // namespace tarq::modulation
