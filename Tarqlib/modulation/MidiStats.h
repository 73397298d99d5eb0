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
    /** Queues an event for the next block. [message thread] */
    void addPendingEvent (const juce::MidiMessage& message);

    /** Hands the queued events over by swapping storage with an empty buffer of the caller's
        (which the caller merges into the block and empties again); nothing moves while the queue
        is being filled. Allocates nothing. [audio thread] */
    void takePendingEvents (juce::MidiBuffer& emptyBuffer) noexcept;

    int getNumPendingEvents() const;

private:
    std::atomic<int> heldCount { 0 };
    std::atomic<int> lastNote { -1 };
    std::array<std::atomic<uint8_t>, 128> velocities {};
    std::atomic<bool> changed { false };

    juce::CriticalSection pendingLock;
    juce::MidiBuffer pendingMidi;   // guarded by pendingLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiStats)
};

/** Announces that its owner was played (a pad): the audio thread records the level, the message
    thread posts the change message that the owner's views follow. */
class ActivityBroadcaster : public juce::ChangeBroadcaster
{
public:
    ActivityBroadcaster() = default;

    /** Stores the level (velocity / 127) and marks a change. [audio thread] */
    void noteActivity (float level) noexcept;

    float getActivityLevel() const noexcept         { return level.load (std::memory_order_relaxed); }

    /** Posts the change message when activity was noted since the last call. [message thread] */
    void deliverPendingChange();

private:
    std::atomic<float> level { 0.0f };
    std::atomic<bool> changed { false };
};

} // namespace tarq::modulation
