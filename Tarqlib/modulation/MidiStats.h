// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tarq::modulation
{

/** The instrument's note state: the held count, the velocity of every held note and the last
    note played, updated by the audio thread for every note event, and the MIDI waiting to be
    merged into the next block.

    Threading: the note state is written by the audio thread (noteOn, noteOff, reset) and read
    from any thread; its change message is posted by the message thread (deliverPendingChange),
    never by the audio thread. The pending MIDI is added on the message thread and taken by the
    audio thread, which only tries its lock.
*/
class MidiStats : public juce::ChangeBroadcaster
{
public:
    MidiStats();
    ~MidiStats() override;

    /** A note-on with a velocity above 0. [audio thread] */
    void noteOn (int noteNumber, int velocity) noexcept;

    /** A note-off (or a note-on with velocity 0); the held count may go below zero. [audio thread] */
    void noteOff (int noteNumber) noexcept;

    /** Last note -1, every velocity 0, held count 0 (controllers 120 and 123). [any thread] */
    void reset() noexcept;

    int getHeldCount() const noexcept               { return heldCount.load (std::memory_order_relaxed); }
    int getLastNote() const noexcept                { return lastNote.load (std::memory_order_relaxed); }

    /** The velocity of a held note, 0 when it is off or outside 0..127. */
    int getVelocity (int noteNumber) const noexcept;

    /** Posts the change message when a note event or a reset was applied since the last call.
        [message thread] */
    void deliverPendingChange();

    //==============================================================================
    /** The events the queue holds at most. */
    static constexpr int pendingCapacity = 256;

    /** Queues a short event (up to three bytes; longer ones are refused) for the next block at its
        time stamp as sample position; false (and counted) when the queue is full. Allocates
        nothing and never waits. [message thread] */
    bool addPendingEvent (const juce::MidiMessage& message) noexcept;

    /** Empties the caller's buffer and moves the queued events into it, in order. It allocates
        nothing while the buffer has room for the queue (reserve it beforehand). [audio thread] */
    void takePendingEvents (juce::MidiBuffer& emptyBuffer) noexcept;

    int getNumPendingEvents() const noexcept        { return pendingFifo.getNumReady(); }

    /** Events refused because the queue was full. [any thread] */
    int getNumDroppedEvents() const noexcept        { return droppedEvents.load (std::memory_order_relaxed); }

private:
    std::atomic<int> heldCount { 0 };
    std::atomic<int> lastNote { -1 };
    std::array<std::atomic<uint8_t>, 128> velocities {};
    std::atomic<bool> changed { false };

    struct PendingEvent
    {
        int samplePosition = 0;
        uint8_t bytes[3] {};
        uint8_t numBytes = 0;
    };

    juce::AbstractFifo pendingFifo { pendingCapacity };
    std::array<PendingEvent, (size_t) pendingCapacity> pendingEvents {};   // slots owned by the fifo's sides
    std::atomic<int> droppedEvents { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiStats)
};

/** Announces that its owner was played (a pad): the audio thread records the level, the message
    thread posts the change message that the owner's views follow. */
class ActivityBroadcaster : public juce::ChangeBroadcaster
{
public:
    ActivityBroadcaster() = default;

    /** Stores the level (velocity / 127), counts the trigger and marks a change. [audio thread] */
    void noteActivity (float level) noexcept;

    float getActivityLevel() const noexcept         { return level.load (std::memory_order_relaxed); }

    /** How many times activity was noted: views that poll compare it with what they last saw.
        [any thread] */
    std::uint32_t getTriggerCount() const noexcept  { return triggers.load (std::memory_order_acquire); }

    /** Posts the change message when activity was noted since the last call. [message thread] */
    void deliverPendingChange();

private:
    std::atomic<float> level { 0.0f };
    std::atomic<bool> changed { false };
    std::atomic<std::uint32_t> triggers { 0 };      // written by the audio thread, polled by views
};

} // namespace tarq::modulation
