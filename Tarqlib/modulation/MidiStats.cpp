// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiStats.h"

namespace tarq::modulation
{

MidiStats::MidiStats()
{
    pendingMidi.ensureSize (1024);
    reset();
    changed.store (false);
}

MidiStats::~MidiStats() = default;

void MidiStats::noteOn (int noteNumber, int velocity) noexcept
{
    noteNumber &= 0x7f;
    lastNote.store (noteNumber, std::memory_order_relaxed);
    heldCount.fetch_add (1, std::memory_order_relaxed);
    velocities[(size_t) noteNumber].store ((uint8_t) (velocity & 0x7f), std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
}

void MidiStats::noteOff (int noteNumber) noexcept
{
    heldCount.fetch_sub (1, std::memory_order_relaxed);
    velocities[(size_t) (noteNumber & 0x7f)].store (0, std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
}

void MidiStats::reset() noexcept
{
    lastNote.store (-1, std::memory_order_relaxed);

    for (auto& v : velocities)
        v.store (0, std::memory_order_relaxed);

    heldCount.store (0, std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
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

void MidiStats::addPendingEvent (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (pendingLock);
    pendingMidi.addEvent (message, juce::jmax (0, (int) message.getTimeStamp()));
}

void MidiStats::takePendingEvents (juce::MidiBuffer& emptyBuffer) noexcept
{
    const juce::ScopedTryLock sl (pendingLock);

    if (sl.isLocked() && ! pendingMidi.isEmpty())
    {
        emptyBuffer.clear();
        emptyBuffer.swapWith (pendingMidi);
    }
}

int MidiStats::getNumPendingEvents() const
{
    const juce::ScopedLock sl (pendingLock);
    return pendingMidi.getNumEvents();
}

//==============================================================================
void ActivityBroadcaster::noteActivity (float newLevel) noexcept
{
    level.store (newLevel, std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
}

void ActivityBroadcaster::deliverPendingChange()
{
    if (changed.exchange (false, std::memory_order_acquire))
        sendChangeMessage();
}

} // namespace tarq::modulation
