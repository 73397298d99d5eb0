// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSource.h"
#include "Tarqlib/core/PendingWork.h"
#include "VeloMap.h"

#include <atomic>

namespace tarq::modulation
{

class MidiModulationConnection;

/** A modulation source whose value comes from MIDI: the note-on velocity, the note number or one
    side of the pitch wheel (a learned controller is the subclass ControllerModulationSource).

    It holds the last value it was given and a table with one entry per possible input value,
    rendered from its velocity map. It writes no curve of its own: each of its connections maps
    a value through a table to its own current value, and the block step spreads that value over
    the block. Built in: the fixed nodes cannot be removed. Stored and referred to by its name.

    Threading: setValue() and renderBlock() run on the audio thread; they only try the node lock,
    under which the message thread swaps in refilled tables and connections change their arrays.
    A value that meets an edit reaches the connections at the next block step that gets the lock.
    Change messages are posted by the message thread (deliverPendingChanges()), never by the
    audio thread.
*/
class MidiModulationNode : public ModulationSource,
                           public VeloMapClient
{
    TARQ_XMLABLE (MidiModulationNode)

public:
    /** A node with a 128-entry table filled from its velocity map (128 steps, a straight ramp). */
    explicit MidiModulationNode (const juce::String& name = {});
    ~MidiModulationNode() override;

    //==============================================================================
    /** Stores the value and maps it through every connection, last first. [audio thread] */
    void setValue (int newValue) noexcept;
    int getValue() const noexcept                   { return value.load (std::memory_order_relaxed); }

    /** The table entry at the index, limited to the table. [message thread, or under the node lock] */
    double getTableValue (int index) const noexcept;
    const float* getTableData() const noexcept      { return table.get(); }
    int getTableSize() const noexcept               { return tableSize; }

    /** Replaces the table by n entries rendered from the velocity map (interpolated across the
        table when n differs from the map's steps). [message thread] */
    void setTableSize (int n);

    VeloMap& getVelocityMap() noexcept              { return velocityMap; }

    /** The block step: values that met an edit reach the connections first, then every connection
        is stepped. [audio thread] */
    virtual void renderBlock (int numSamples) noexcept;

    /** Whether MIDI reaches the connections one by one (controllers) rather than through the
        node's value; connections of other nodes take the node's value when they connect. */
    virtual bool feedsConnectionsDirectly() const noexcept  { return false; }

    /** Posts the change messages of what the audio thread changed since the last call: the
        node's and its map's after a new value, each connection's after a new input.
        [message thread] */
    void deliverPendingChanges();

    /** Values and controller messages that met an edit and waited for a later block step. [any thread] */
    int getNumDeferredUpdates() const noexcept      { return deferredUpdates.load (std::memory_order_relaxed); }

    //==============================================================================
    /** A MIDI connection with a table of the node's size; voice-constant when the target is
        polyphonic or does not want per-sample values. */
    std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) override;

    /** The name is the id. */
    bool hasId (const juce::String& idString) const override    { return idString == getName(); }
    juce::String getIdString() const override                   { return getName(); }

    /** The name, or "unnamed" when it is empty. */
    juce::String getName() const override;

    int getCurrentInput() const override                        { return getValue(); }

    /** Copies the map's table into the node's (under the node lock) and lets the connections that
        read it recompute their values. */
    void veloMapChanged (VeloMap* map) override;

    juce::String getIconName() const override                   { return "midi"; }

    /** The velocity map's editor. */
    std::unique_ptr<juce::Component> createEditor() override;

    /** The source attributes, the "velomap" child, and "id" = the name. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The source attributes, then the map from the "velomap" child, which refills the table. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Calls the function for every connected MIDI connection, last first; the caller holds the
        node lock. [audio thread] */
    template <typename Function>
    void forEachConnected (Function&& function) const noexcept
    {
        const auto& connections = getMonoConnections();

        for (int i = connections.size(); --i >= 0;)
            if (auto* midi = toMidiConnection (connections.getUnchecked (i)))
                function (*midi);

        const auto& poly = getPolyConnections();

        for (int i = poly.size(); --i >= 0;)
            if (auto* midi = toMidiConnection (poly.getUnchecked (i)))
                function (*midi);
    }

    /** Set by the audio thread when something changed that views show. */
    void markChanged() noexcept                     { changedOnAudio.store (true, std::memory_order_release); core::PendingWork::request(); }
    void noteDeferredUpdate() noexcept              { deferredUpdates.fetch_add (1, std::memory_order_relaxed); }

private:
    static MidiModulationConnection* toMidiConnection (ModulationConnection* connection) noexcept;

    std::atomic<int> value { 0 };
    std::atomic<bool> valuePending { false };
    std::atomic<bool> changedOnAudio { false };
    std::atomic<int> deferredUpdates { 0 };
    int tableSize = 128;
    juce::HeapBlock<float> table;   // swapped under the node lock, read by connections under it
    VeloMap velocityMap { {}, 128, 1.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModulationNode)
};

} // namespace tarq::modulation
