// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AutomationLoop.h"
#include "ModulationConnection.h"
#include "VeloMap.h"

#include <atomic>

namespace tarq::modulation
{

class MidiModulationNode;

/** The connection that every MIDI source makes: it receives integer MIDI values (a velocity, a
    note number, a controller value, one side of the pitch wheel) and maps each through a table
    to its current value, which the source's block step spreads over the block.

    The table is the source's while the attached map is off (mode 2: every connection of the
    source shares the source's velocity map), otherwise the connection's own, rendered from the
    attached map (its own map from the start). Whenever a map renders, the current value is
    worked out again from the same table choice and the connection's own last input, so an edit,
    a preset or a state load never makes the value jump.

    Threading: setInputValue() runs on the audio thread under the source's node lock (taken by the
    source). Refilled tables are built on the message thread and swapped in under the same lock.
    Change messages are posted by the message thread (deliverPendingChange()).
*/
class MidiModulationConnection : public VeloMapClient,
                                 public ModulationConnection,
                                 public AutomationLoopListener
{
public:
    /** Attached to its own map ("map", tableSize steps), which is switched off: the connection
        starts on the source's table at the source's current value. */
    MidiModulationConnection (MidiModulationNode& source, ModulationTarget& target, int tableSize);
    ~MidiModulationConnection() override;

    //==============================================================================
    /** Stores the input (limited to the table) and makes its table entry the current value.
        [audio thread, under the source's node lock] */
    void setInputValue (int newInput) noexcept;

    /** The last MIDI value received. */
    int getMidiInput() const noexcept               { return midiInput.load (std::memory_order_relaxed); }
    int getTableSize() const noexcept               { return tableSize; }

    /** Whether the lookup uses the source's table (the attached map is off). */
    bool usesSourceTable() const noexcept           { return sourceTable.load (std::memory_order_relaxed); }

    /** The own table entry at the index, limited to the table. */
    float getOwnTableValue (int index) const noexcept;

    VeloMap& getOwnMap() noexcept                   { return ownMap; }

    /** Applied to every rendered entry before it is stored; the identity here. */
    virtual double transform (double x) const       { return x; }

    /** Works out the current value again from the table in use and the own input, under the
        source's node lock (the source's table was refilled). [message thread] */
    void refreshCurrentValue();

    /** Posts the change message when the audio thread gave a new input since the last call.
        [message thread] */
    void deliverPendingChange();

    //==============================================================================
    int getCurrentInput() const override            { return getMidiInput(); }

    /** Renders the map into the own table (swapped in under the source's lock) and works out the
        current value again from the connection's own input. */
    void veloMapChanged (VeloMap* map) override;

    /** "delete" for the selected nodes of the own curve, offered on a right click. */
    void nodeClicked (AutomationNode& node, const juce::MouseEvent& event) override;

    /** Forgets the learned controller when this was the last connection of its source. */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** The connection's settings, then the own map from the "velomap" child. */
    void readConnectionXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    /** The connection's element with "type" "midi" and the own map's "velomap" child. */
    std::unique_ptr<juce::XmlElement> writeConnectionXml (int restoreMode) override;

protected:
    /** A connection of a node that maps its own value takes that value when it connects. */
    void connected() override;

private:
    MidiModulationNode* getMidiSource() const;
    void updateCurrentValue() noexcept;

    int tableSize;
    juce::HeapBlock<float> ownTable;    // swapped under the source's node lock
    VeloMap ownMap;
    std::atomic<int> midiInput { 0 };
    std::atomic<bool> sourceTable { true };
    std::atomic<bool> changedOnAudio { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModulationConnection)
};

} // namespace tarq::modulation
