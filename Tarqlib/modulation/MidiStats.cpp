// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiStats.h"

#include "Tarqlib/core/PendingWork.h"

#include <algorithm>

namespace tarq::modulation
{

// Carries note state, activity levels and queued MIDI between the audio and message threads
// without making either wait. State sits in relaxed atomics; a released changed flag and a
// pending-work request follow the writes, and the message thread takes the flag with exchange(),
// so many events can end in one message. Queued MIDI goes the opposite way, through a fifo whose
// scoped write and read publish or free their slots when they go out of scope.
MidiStats::MidiStats()
{
    reset();
    // Clears the flag reset() just raised, so a new object announces nothing.
    changed.store (false);
}

MidiStats::~MidiStats() = default;

void MidiStats::noteOn (int noteNumber, int velocity) noexcept
{
    noteNumber &= 0x7f;
    lastNote.store (noteNumber, std::memory_order_relaxed);
    // Counts every note-on: a key struck twice without a note-off counts 2 but has one velocity
    // slot.
    heldCount.fetch_add (1, std::memory_order_relaxed);
    velocities[(size_t) noteNumber].store ((uint8_t) (velocity & 0x7f), std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
    core::PendingWork::request();
}

void MidiStats::noteOff (int noteNumber) noexcept
{
    heldCount.fetch_sub (1, std::memory_order_relaxed);
    velocities[(size_t) (noteNumber & 0x7f)].store (0, std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
    core::PendingWork::request();
}

void MidiStats::reset() noexcept
{
    lastNote.store (-1, std::memory_order_relaxed);

    for (auto& v : velocities)
        v.store (0, std::memory_order_relaxed);

    heldCount.store (0, std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
    core::PendingWork::request();
}

int MidiStats::getVelocity (int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (noteNumber, 128) ? velocities[(size_t) noteNumber].load (std::memory_order_relaxed) : 0;
}

void MidiStats::deliverPendingChange()
{
    if (changed.exchange (false, std::memory_order_acquire))
        sendChangeMessage();
}

bool MidiStats::addPendingEvent (const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();

    if (size <= 0 || size > 3)
        return false;

    const auto scope = pendingFifo.write (1);

    // A full fifo grants neither block; otherwise exactly one of the two holds the single slot.
    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        droppedEvents.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    auto& slot = pendingEvents[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    // The time stamp is cut to a whole sample: 12.7 becomes 12, and -3 becomes 0.
    slot.samplePosition = juce::jmax (0, (int) message.getTimeStamp());
    slot.numBytes = (uint8_t) size;
    std::copy (message.getRawData(), message.getRawData() + size, slot.bytes);
    return true;
}

void MidiStats::takePendingEvents (juce::MidiBuffer& emptyBuffer) noexcept
{
    emptyBuffer.clear();
    const auto scope = pendingFifo.read (pendingFifo.getNumReady());

    scope.forEach ([this, &emptyBuffer] (int index)
    {
        const auto& slot = pendingEvents[(size_t) index];
        emptyBuffer.addEvent (slot.bytes, slot.numBytes, slot.samplePosition);
    });
}

//==============================================================================
void ActivityBroadcaster::noteActivity (float newLevel) noexcept
{
    level.store (newLevel, std::memory_order_relaxed);
    // Released after the level, so a view that sees the new count also reads this level or a later
    // one.
    triggers.fetch_add (1, std::memory_order_release);
    changed.store (true, std::memory_order_release);
    core::PendingWork::request();
}

void ActivityBroadcaster::deliverPendingChange()
{
    if (changed.exchange (false, std::memory_order_acquire))
        sendChangeMessage();
}

} // namespace tarq::modulation
