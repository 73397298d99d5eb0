// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadGrid.h"

#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/Preset.h"

#include <algorithm>
#include <cmath>

namespace tarq::sampler
{

namespace
{
    // Creates the pads, places them in columns, maps MIDI keys to them, and stores or restores
    // that layout as XML. Three records of a pad must agree: the owning list of the base, the
    // arrangement of plain pointers, and the key map with its mirror in Pad::key. Edits of the key
    // map take the grid's lock, because the instrument's block reads it with that lock held. Both
    // loaders first set the counts and rebuild, then match XML children to cells by position.
    constexpr int numKeys = 128;

    /** A count as stored: a whole number, 0 when absent or unreadable (the parameters raise it). */
    int readCount (const juce::XmlElement& element, const char* name, int fallback)
    {
        // The caller decides what a missing count means: a pad map keeps the present size, stored
        // state passes 0.
        if (! element.hasAttribute (name))
            return fallback;

        return core::readIntAttribute (element, name, -1000000, 1000000).value_or (fallback);
    }
}

PadGrid::PadGrid (modulation::MidiRemoteHub* hubToUse)
    : hub (hubToUse)
{
    padMaps.addListener (this);
    padMaps.setPresetSource (this);
    core::PendingWork::addClient (this);
}

PadGrid::~PadGrid()
{
    core::PendingWork::removeClient (this);
    padMaps.removeListener (this);
    padMaps.setPresetSource (nullptr);

    {
        const core::ScopedRankedLock sl (getLock(), getLockRank());

        for (auto& entry : keyMap)
            entry.store (nullptr, std::memory_order_relaxed);
    }

    // The pads are deleted by the list's base after this: they find the grid gone.
    for (auto* pad : getTypedItems())
        pad->setGrid (nullptr);

    arrangement.clear();
    masterReference.clear();
}

//==============================================================================
std::unique_ptr<routing::AudioItem> PadGrid::createItem (const juce::XmlElement*)
{
    auto pad = createPad();

    if (pad != nullptr)
        pad->setGrid (this);

    return pad;
}

void PadGrid::itemInserted (Pad* pad)
{
    pad->setGrid (this);
}

int PadGrid::getNumColumns() const
{
    return juce::jlimit (1, 64, (int) std::trunc (cols.getValue()));
}

int PadGrid::getNumRows() const
{
    // Truncated before it is clamped: 4.9 counts as 4, and 0.5 becomes 0 and is raised to 1. Code
    // that divides by the row count relies on that lower limit.
    return juce::jlimit (1, 64, (int) std::trunc (rows.getValue()));
}

void PadGrid::setSize (int numColumns, int numRows)
{
    cols.setValue ((double) numColumns, nullptr);
    rows.setValue ((double) numRows, nullptr);
    rebuildPads();
}

void PadGrid::rebuildPads()
{
    const int numColumns = getNumColumns();
    const int numRows = getNumRows();

    for (int c = 0; c < numColumns; ++c)
    {
        // Adds at most one column per pass, which keeps column c valid below: from empty, pass c
        // leaves c + 1 columns; from 2 of 4, passes 0 and 1 add the missing two.
        if (arrangement.size() < numColumns)
            arrangement.add ({});

        while (arrangement.getReference (c).size() < numRows)
        {
            auto made = createPad();

            // Without this exit the loop would never end, since the column would not grow.
            if (made == nullptr)
                break;

            auto* pad = made.get();
            pad->setGrid (this);
            pad->moveToList (this, -1, nullptr);

            // The pad belongs to made until the list has taken it, so leaving here deletes a pad
            // that was not accepted. After success it must be released, or it would be deleted
            // while the list owns it.
            if (pad->getList() != this)
                break;

            made.release();
            // Placed before it is named, because the default name comes from the place: with 4
            // rows, column 1, row 2 gives 1 x 4 + 2 + 1, "Pad 7".
            arrangement.getReference (c).add (pad);
            pad->setName (pad->getDefaultName());
        }
    }

    if (auto* last = getLastItem())
        getSelection().selectOnly (last);

    sendChangeMessage();
}

Pad* PadGrid::getPadAt (int column, int row) const
{
    if (! juce::isPositiveAndBelow (column, arrangement.size()))
        return nullptr;

    return arrangement.getReference (column)[row];
}

juce::Point<int> PadGrid::findPlace (const Pad& pad) const
{
    for (int c = arrangement.size(); --c >= 0;)
    {
        const auto& column = arrangement.getReference (c);

        for (int r = column.size(); --r >= 0;)
            if (column.getUnchecked (r) == &pad)
                return { c, r };
    }

    return { -1, -1 };
}

//==============================================================================
Pad* PadGrid::getPadForKey (int key) const noexcept
{
    if (! juce::isPositiveAndBelow (key, numKeys))
        return nullptr;

    // Acquire pairs with the release store in assignKey(): a thread that sees the pad here also
    // sees what was written to it before it was mapped.
    return keyMap[(size_t) key].load (std::memory_order_acquire);
}

int PadGrid::findKeyOf (const Pad& pad) const noexcept
{
    for (int k = 0; k < numKeys; ++k)
        if (keyMap[(size_t) k].load (std::memory_order_relaxed) == &pad)
            return k;

    return -1;
}

void PadGrid::assignKey (Pad& pad, int newKey)
{
    Pad* evicted = nullptr;

    {
        const core::ScopedRankedLock sl (getLock(), getLockRank());

        // Clearing first keeps a pad to one key at most. With A on 36 and B on 40, giving A key 40
        // empties entry 36, sets B's key to -1, and points entry 40 at A. With -1 as the new key,
        // the work ends after the clearing and A has no key.
        for (auto& entry : keyMap)
            if (entry.load (std::memory_order_relaxed) == &pad)
                entry.store (nullptr, std::memory_order_release);

        pad.key.store (-1, std::memory_order_relaxed);

        if (juce::isPositiveAndBelow (newKey, numKeys))
        {
            auto& entry = keyMap[(size_t) newKey];
            auto* holder = entry.load (std::memory_order_relaxed);

            if (holder != nullptr && holder != &pad)
            {
                holder->key.store (-1, std::memory_order_relaxed);
                evicted = holder;
            }

            entry.store (&pad, std::memory_order_release);
            pad.key.store (newKey, std::memory_order_relaxed);
        }
    }

    // Sent once the lock is released, so the lock covers just the map edit. The evicted pad lost
    // its key through another pad's change.
    if (evicted != nullptr)
        evicted->sendChangeMessage();
}

void PadGrid::forgetPad (Pad& pad)
{
    {
        const core::ScopedRankedLock sl (getLock(), getLockRank());

        for (auto& entry : keyMap)
            if (entry.load (std::memory_order_relaxed) == &pad)
                entry.store (nullptr, std::memory_order_release);

        pad.key.store (-1, std::memory_order_relaxed);
    }

    unpublishItem (pad);

    // The arrangement belongs to the message thread and needs no lock. Later pads of the column
    // move up: when row 1 of 4 goes, row 2 becomes row 1, and the next rebuild appends a new pad
    // at the end.
    for (auto& column : arrangement)
        column.removeAllInstancesOf (&pad);
}

//==============================================================================
std::unique_ptr<frame::Preset> PadGrid::createPreset (frame::PresetListBase*, int)
{
    auto preset = std::make_unique<frame::Preset> ("padmap", 1.0);
    auto* keymap = preset->createNewChildElement ("keymap");
    keymap->setAttribute ("cols", getNumColumns());
    keymap->setAttribute ("rows", getNumRows());

    for (int c = 0; c < getNumColumns(); ++c)
    {
        for (int r = 0; r < getNumRows(); ++r)
        {
            if (auto* pad = getPadAt (c, r))
            {
                auto* entry = keymap->createNewChildElement ("pad");
                // A pad without a key is written as -1; leaving the attribute out would be read
                // back as key 0.
                entry->setAttribute ("key", pad->getKey());
                entry->setAttribute ("name", pad->getName());
            }
        }
    }

    return preset;
}

void PadGrid::presetChanged (frame::PresetListBase*, const juce::XmlElement& element, core::TarqHistory*, int)
{
    applyPadMap (element);
}

void PadGrid::applyPadMap (const juce::XmlElement& element)
{
    const auto* keymap = element.getTagName().equalsIgnoreCase ("keymap") ? &element
                                                                           : core::findChildIgnoringCase (element, "keymap");

    if (keymap == nullptr)
        return;

    const int newRows = readCount (*keymap, "rows", getNumRows());
    const int newColumns = readCount (*keymap, "cols", getNumColumns());
    // Must come before the children are read, since their order decides the cell: with 2 rows, the
    // third child goes to column 1, row 0.
    setSize (newColumns, newRows);

    auto* child = keymap->getFirstChildElement();

    for (int c = 0; c < getNumColumns() && child != nullptr; ++c)
    {
        for (int r = 0; r < getNumRows() && child != nullptr; ++r, child = child->getNextElement())
        {
            auto* pad = getPadAt (c, r);

            if (pad == nullptr)
                continue;

            // An absent key is key 0; one that is no key at all leaves the pad without one.
            const int key = child->hasAttribute ("key") ? core::readIntAttribute (*child, "key", -1, 127).value_or (-1) : 0;
            // Keys are given one by one, so of two children with key 36 the later pad keeps it and
            // the earlier ends with -1.
            pad->setKey (key);

            if (pad->getName() == pad->getDefaultName())
                pad->setName (child->getStringAttribute ("name", pad->getName()));
        }
    }
}

//==============================================================================
void PadGrid::prepareBlock (int numSamples) noexcept
{
    // Every pad, audible or not: the voices of a muted pad still write into its strips, which
    // are then not rendered, so it is silent.
    const auto& pads = getTypedItems();

    for (int i = pads.size(); --i >= 0;)
        pads.getUnchecked (i)->prepareBuses (numSamples);
}

void PadGrid::renderPadBuses (int numSamples, routing::SSE2TransportBuffer& target) noexcept
{
    const auto& audible = getActiveItems();

    for (int i = audible.size(); --i >= 0;)
        audible.getUnchecked (i)->renderBuses (numSamples, target);
}

int PadGrid::getSlowestPadPath() const
{
    // The largest, not the sum: the paths run side by side.
    int slowest = 0;

    for (auto* pad : getTypedItems())
        slowest = std::max (slowest, pad->getStripLatency() + pad->getLayerLatency());

    return slowest;
}

void PadGrid::setPadPathLatency (int totalLatency)
{
    const auto pads = getTypedItems();

    for (int i = pads.size(); --i >= 0;)
    {
        auto* pad = pads.getUnchecked (i);
        const int strip = pad->getStripLatency();
        // Needs a total of at least getSlowestPadPath(), or a delay can turn negative. With total
        // 256, strip 64 and a layer chain of 128, the pad gets (192, 64): the layer waits 192 -
        // 128 = 64 through the strip, or 192 + 64 - 128 = 128 past it, and both paths take 256.
        pad->setLatencyCompensation (totalLatency - strip, strip);
    }
}

bool PadGrid::isPlayable (const Pad& pad) const noexcept
{
    return getActiveItems().contains (const_cast<Pad*> (&pad));
}

bool PadGrid::holdsPad (const Pad& pad) const noexcept
{
    return getTypedItems().contains (const_cast<Pad*> (&pad));
}

void PadGrid::deliverPendingChanges()
{
    // A copy, so the loop holds if a delivery changes the list. The check below compares addresses
    // without touching the pad, so one that has left is skipped.
    const auto pads = getTypedItems();

    for (auto* pad : pads)
        if (getTypedItems().contains (pad))
            pad->deliverPendingChanges();
}

//==============================================================================
void PadGrid::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("cols", getNumColumns());
    element.setAttribute ("rows", getNumRows());

    for (int c = 0; c < getNumColumns(); ++c)
        for (int r = 0; r < getNumRows(); ++r)
            if (auto* pad = getPadAt (c, r))
                pad->addToXml (element, restoreMode);

    // The instrument's state and its kits (flags 0 and 2) remember which pad the editor showed,
    // when it is another than the last one, which a grid selects when it is made.
    if ((restoreMode == 0 || restoreMode == 2) && getSelection().getNumSelected() > 0)
        if (auto* selected = dynamic_cast<Pad*> (getSelection().getSelectedItem (0));
            selected != nullptr && selected->getColumn() >= 0 && selected != getLastItem())
            element.setAttribute ("selected", selected->getColumn() * getNumRows() + selected->getRow());
}

void PadGrid::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    const int storedColumns = readCount (element, "cols", 0);
    const int storedRows = readCount (element, "rows", 0);
    cols.setValue ((double) storedColumns, nullptr);
    rows.setValue ((double) storedRows, nullptr);
    rebuildPads();

    // Uses the stored count, not the clamped one: with "cols" absent one column is still arranged,
    // but no child is read. The upper limit keeps a stored 100 within the existing columns.
    const int columnsToRead = juce::jmin (juce::jmax (0, storedColumns), arrangement.size());
    auto* child = element.getFirstChildElement();

    for (int c = 0; c < columnsToRead && child != nullptr; ++c)
    {
        for (int r = 0; r < getNumRows() && child != nullptr; ++r, child = child->getNextElement())
            if (auto* pad = getPadAt (c, r))
                pad->readXmlAttributes (*child, restoreMode, history);
    }

    if ((restoreMode == 0 || restoreMode == 2) && element.hasAttribute ("selected") && getNumRows() > 0)
    {
        // Reverses column x rows + row: with 4 rows, 9 is column 2, row 1. An index without a pad
        // keeps the last pad selected, as rebuildPads() left it.
        const int index = element.getIntAttribute ("selected", -1);

        if (auto* pad = index >= 0 ? getPadAt (index / getNumRows(), index % getNumRows()) : nullptr)
            getSelection().selectOnly (pad);
    }

    // The message from rebuildPads() was sent before the pads read their attributes; this one
    // follows the finished state.
    sendChangeMessage();
}

} // namespace tarq::sampler
