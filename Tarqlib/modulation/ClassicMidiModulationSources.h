// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControllerModulationSource.h"
#include "OwnedModulationSourceList.h"

#include <array>
#include <atomic>

namespace tarq::modulation
{

/** The instrument's MIDI sources: four fixed nodes ("bendUp", "bendDown", "velocity", "key")
    and one source for every learned controller, held in a map by controller number.

    MIDI events reach the sources through handleNoteOn(), handlePitchBend() and
    handleController(), which the instrument calls after rendering up to each event's sample,
    so a value set by an event holds from that sample on. renderSources() runs the block step of
    every source for each piece: the bend nodes, "key", "velocity", then the controllers by
    number.

    Threading: the handlers and renderSources() run on the audio thread. The fixed nodes live as
    long as the list. The controller map is changed only under the list's lock (together with the
    list's own arrays); the audio thread only tries that lock, so a controller message that meets
    an edit of the list is dropped and counted, and a piece that meets one steps only the fixed
    nodes. Everything else is [message thread].
*/
class ClassicMidiModulationSources : public OwnedModulationSourceList
{
    TARQ_XMLABLE (ClassicMidiModulationSources)

public:
    static constexpr int numControllers = 128;

    /** Table sizes of the bend nodes: one entry per wheel position on each side of the centre. */
    static constexpr int bendUpTableSize = 8192;
    static constexpr int bendDownTableSize = 8193;

    ClassicMidiModulationSources();
    ~ClassicMidiModulationSources() override;

    MidiModulationNode& getBendUp() const noexcept      { return *bendUp; }
    MidiModulationNode& getBendDown() const noexcept    { return *bendDown; }
    MidiModulationNode& getVelocity() const noexcept    { return *velocity; }
    MidiModulationNode& getKey() const noexcept         { return *key; }

    /** The source learned for the controller, or null. [message thread, or under the list lock] */
    ControllerModulationSource* findController (int controllerNumber) const noexcept;

    /** The source for the controller, made and appended (without history) when there is none;
        null for numbers outside 0..127, which no MIDI message can reach. */
    ControllerModulationSource* getOrCreateController (int controllerNumber);

    //==============================================================================
    /** "key" takes the note number, then "velocity" the velocity (both masked to 7 bits).
        [audio thread] */
    void handleNoteOn (int noteNumber, int velocityValue) noexcept;

    /** The wheel position 0..16383: "bendDown" takes 8192 - v up to the centre, "bendUp"
        v - 8192 from the centre on (both 0 at the centre). [audio thread] */
    void handlePitchBend (int wheelPosition) noexcept;

    /** Feeds the controller's source, when one was learned. [audio thread] */
    void handleController (int controllerNumber, int dataValue) noexcept;

    /** The block step of every source for a piece of n samples that starts pieceStart samples
        into the block (ModulationSource::setPieceStart()). [audio thread] */
    void renderSources (int numSamples, int pieceStart = 0) noexcept;

    /** After the block's last piece: every source's values show the whole block. [audio thread] */
    void showWholeBlock (int numSamples) noexcept;

    /** Controller messages dropped, and pieces whose controllers were not stepped, because an
        edit of the list held its lock. [any thread] */
    int getNumSkippedControllerUpdates() const noexcept { return skippedControllerUpdates.load (std::memory_order_relaxed); }

    /** Posts the change messages of every source that the audio thread changed. [message thread] */
    void deliverPendingChanges();

    //==============================================================================
    /** A MIDI node, or a controller source for a "controllermodulationsource" element. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Appends whatever index is asked; a controller source takes its place in the map. */
    void insertItem (core::ListItem* item, int index) override;

    /** A controller source leaves the map first. */
    void removeItem (core::ListItem* item) override;

    /** Every source in list order, then every learned controller again in the map's order. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Drops the controllers (into the history's trash with a history), then lets each child
        update the source it names or make a new one; controllers are found by "ccno", so a
        controller stored twice is read into one source. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    //==============================================================================
    /** Learning (from -1 to n) or forgetting (from n to -1) a controller as an undo step. The
        action keeps a forgotten source (out of every list) for undo and redo, and deletes it with
        itself when no list holds it then. Learning a controller that already has a source
        changes nothing, and its undo changes nothing either. */
    class UndoableControllerLearn : public juce::UndoableAction
    {
    public:
        UndoableControllerLearn (ClassicMidiModulationSources& owner, int from, int to);
        ~UndoableControllerLearn() override;

        bool perform() override;
        bool undo() override;

    private:
        bool moveController (int a, int b);

        juce::WeakReference<ClassicMidiModulationSources> owner;
        int from, to;
        juce::WeakReference<ControllerModulationSource> kept;
        bool changed = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableControllerLearn)
    };

private:
    MidiModulationNode* addFixedNode (const juce::String& name, int tableSize);
    void setMapEntry (int controllerNumber, ControllerModulationSource* source);

    MidiModulationNode* bendUp = nullptr;
    MidiModulationNode* bendDown = nullptr;
    MidiModulationNode* velocity = nullptr;
    MidiModulationNode* key = nullptr;

    // Changed under the list's lock on the message thread; read by the audio thread under it.
    std::array<ControllerModulationSource*, numControllers> controllers {};
    std::atomic<int> skippedControllerUpdates { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClassicMidiModulationSources)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClassicMidiModulationSources)
};

} // namespace tarq::modulation
