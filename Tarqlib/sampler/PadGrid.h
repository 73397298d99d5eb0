// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Pad.h"

#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/core/SteppedParameter.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <array>
#include <atomic>

namespace tarq::modulation
{
class MidiRemoteHub;
}

namespace tarq::sampler
{

/** The instrument's pads: it owns them as a typed list, arranges them in columns ("cols"
    columns of "rows" pads, growing and never shrinking), keeps the 128-entry key map from MIDI
    note to pad, stores and loads pad maps (every pad's key and name) as "padmap" presets, and
    mixes the strips of its audible pads at the end of each block.

    The audio thread holds the grid's lock (rank padGrid) for the whole instrument block: the
    key map, the audible pads (the list's active items) and every pad it reaches stay as they
    are meanwhile. Edits change them under the same lock, and a pad that is destroyed leaves
    them first (forgetPad()), so the block never meets a pad that is going.

    Threading: [message thread], apart from the calls marked [audio thread], which run with the
    grid's lock held (tried by the instrument's block). What the audio thread left for the pads'
    views (activities, learned keys) is delivered when it asks for it (core::PendingWork).
*/
class PadGrid : public routing::TypedAudioItemList<Pad>,
                public frame::PresetSource,
                private core::PendingWork::Client
{
    TARQ_XMLABLE (PadGrid)

public:
    /** No pads; "cols" and "rows" 4 (1 to 64); the "padmap" preset list in "Vrom/padmaps". */
    explicit PadGrid (modulation::MidiRemoteHub* hub);
    ~PadGrid() override;

    //==============================================================================
    /** A new pad of the grid's kind; none here. */
    virtual std::unique_ptr<Pad> createPad()                    { return nullptr; }

    /** A pad from createPad() that knows its grid (it reads an element itself). */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Brings the first "cols" columns up to "rows" pads each, making the missing pads (column
        by column, each from its end down, named by their default name), selects the last pad of
        the list and sends a change message. Nothing is removed or renamed. */
    void rebuildPads();
    void updateArrangement()                                    { rebuildPads(); }

    /** Sets both counts (no undo step), then rebuildPads(). */
    void setSize (int numColumns, int numRows);

    core::SteppedParameter& getColumnsParameter() noexcept     { return cols; }
    core::SteppedParameter& getRowsParameter() noexcept        { return rows; }

    /** The whole-number parts of "cols" and "rows". */
    int getNumColumns() const;
    int getNumRows() const;

    /** The pad at column and row of the arrangement, or null. */
    Pad* getPadAt (int column, int row) const;

    /** Columns in the arrangement (at least getNumColumns() after a rebuild). */
    int getNumArrangedColumns() const noexcept                  { return arrangement.size(); }
    int getNumPadsInColumn (int column) const                   { return arrangement[column].size(); }

    /** Column (x) and row (y) of the pad, searched from the last column and pad; -1, -1 when
        no column holds it. */
    juce::Point<int> findPlace (const Pad& pad) const;

    //==============================================================================
    /** The pad of the key, or null. [audio thread under the lock, or message thread] */
    Pad* getPadForKey (int key) const noexcept;

    /** The lowest key that maps to the pad, or -1. */
    int findKeyOf (const Pad& pad) const noexcept;

    //==============================================================================
    /** The grid's pad-map presets. */
    frame::PresetList<frame::Preset>& getPadMaps() noexcept     { return padMaps; }

    /** A "padmap" preset holding a "keymap" with "cols", "rows" and one "pad" ("key", "name")
        per pad, column by column. */
    std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override;

    /** Applies a pad map: the counts, then key and name pad by pad in document order (keys
        evicting earlier holders; only names that are still the default change). */
    void presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override;

    /** Applies the pad map in the element (a "padmap" preset); nothing without children. */
    void applyPadMap (const juce::XmlElement& element);

    //==============================================================================
    /** Opens the block for every pad's strips (a muted pad's voices write where nothing is
        heard). [audio thread] */
    void prepareBlock (int numSamples) noexcept;

    /** Renders every audible pad's strips, last first; what has no target goes into target
        (the bus list's unrouted mix). [audio thread] */
    void renderPadBuses (int numSamples, routing::SSE2TransportBuffer& target) noexcept;

    /** The slowest path through a pad: the largest, over all pads, of the pad strip's latency
        plus its slowest layer strip's. */
    int getSlowestPadPath() const;

    /** Lines every pad's layers up with a path of the given latency. */
    void setPadPathLatency (int totalLatency);

    /** Whether the pad is audible now (an active item). [audio thread under the lock] */
    bool isPlayable (const Pad& pad) const noexcept;

    /** Whether the pad is an item of the grid now. [audio thread under the lock] */
    bool holdsPad (const Pad& pad) const noexcept;

    core::LockRank getLockRank() const noexcept override        { return core::LockRank::padGrid; }

    modulation::MidiRemoteHub* getHub() const noexcept          { return hub; }

    /** Pads deliver what the audio thread left (called when the audio thread asked for it). */
    void deliverPendingChanges();

    //==============================================================================
    /** "cols", "rows", then one child per pad, column by column, row by row. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The counts from "cols" and "rows" (absent: 0, which the parameters raise to 1), a
        rebuild, then the pads of the stored columns read their attributes from the children in
        document order, until the children run out. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    void itemInserted (Pad* pad) override;

private:
    friend class Pad;

    /** Gives the pad the key under the lock (evicting another holder). */
    void assignKey (Pad& pad, int newKey);

    /** Takes a pad that is being destroyed out of the key map, the arrangement and the arrays
        the audio thread walks. */
    void forgetPad (Pad& pad);

    void deliverPendingWork() override                          { deliverPendingChanges(); }

    modulation::MidiRemoteHub* hub;
    core::SteppedParameter cols { "cols", 64, 4, false };
    core::SteppedParameter rows { "rows", 64, 4, false };
    frame::PresetList<frame::Preset> padMaps { "padmap", "padmaps", "Vrom" };

    // The arrangement refers to pads that the list owns. [message thread]
    juce::Array<juce::Array<Pad*>> arrangement;

    // Written under the lock, read by the audio thread under it (and anywhere as a snapshot).
    std::array<std::atomic<Pad*>, 128> keyMap {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadGrid)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGrid)
};

} // namespace tarq::sampler
