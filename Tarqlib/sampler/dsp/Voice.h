// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/dsp/SamplerTransport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarq::sampler
{

class PlayParameters;
class VoiceGroup;

namespace dsp
{

class VoiceSource;

/** Note starts and ends that met a lock an edit held, counted on the thread that made them: the
    sampler's block reads the count around each note event it hands to a pad and keeps an event
    that met one for its next block. [any thread]; allocates nothing. */
namespace busyNotes
{
    void count() noexcept;
    std::uint32_t get() noexcept;
}

/** One sounding note. A voice belongs to the pool that made it and is lent to a voice group for
    one note: the group starts it, renders it every sub-block and releases or stops it; the voice
    hands itself back (finish) when it has ended.

    Threading: every operation but the pool's [audio thread], inside the group's render or note
    start, with the group's lock held.
*/
class Voice
{
public:
    virtual ~Voice() = default;

    /** Told by a layer voice of this voice that finished (pad voices drop it). */
    virtual void childFinished (Voice& /*child*/) noexcept {}

    /** The pad voice whose layer this voice plays, or null. */
    Voice* parent = nullptr;

    /** Whether the voice is lent out and playing a key. */
    virtual bool isActive() const noexcept = 0;

    /** Renders one sub-block of n frames at offset start of the block; answers true when the
        voice has ended (and has finished). last: the sub-block ends the block. */
    virtual bool render (int numSamples, int start, const SamplerTransport& transport, bool last) noexcept = 0;

    /** The note's end: the voice's envelopes release after the delay in samples. */
    virtual void release (int delaySamples) noexcept = 0;

    /** Stops the voice: it fades out, or ends at once while it has not sounded yet. */
    virtual void stop() noexcept = 0;

    /** Clears the voice's note state. */
    virtual void reset() noexcept = 0;

    /** Whether the voice is fading out. */
    virtual bool isStopping() const noexcept = 0;

    /** Begins a note with the play parameters it was started with. */
    virtual void start (const PlayParameters& playParameters) noexcept = 0;

    /** Ends the voice: out of its group's key table and active voices, reset, and back to its
        pool (or, when its pool let go of it while it sounded, marked so that the pool deletes it
        on the message thread). The caller holds the group's lock. */
    void finish() noexcept;

    //==============================================================================
    VoiceGroup* group = nullptr;                // the group it sounds in, while lent out
    VoiceSource* pool = nullptr;                // the pool that made it
    Voice** keySlot = nullptr;                  // the group's key-table entry that points at it
    int key = -1;                               // -1 while free
    std::uint32_t trigger = 0;                  // the note event that started it
    int predelayTotal = 0;                      // samples
    int predelayRemaining = 0;
    bool released = false;                      // its note has ended (choked or note-off)

    /** Where the voice stands between its pool and a note. The pool lends it (free to lent) under
        its lock; a voice that finishes goes from lent back to free and returns to the pool's list,
        unless the pool let go of it meanwhile (lent to orphaned, on the message thread): then it
        only marks itself done (orphaned to done), touches nothing more, and the pool deletes it.
        Both sides change it by exchange, so exactly one of them decides what becomes of it. */
    enum class Lending : int { free, lent, orphaned, done };
    std::atomic<Lending> lending { Lending::free };

    /** Set by a pool that let go of the voice because what it plays went stale: the voice fades
        at its next render. [message thread writes, audio thread reads] */
    std::atomic<bool> stopWanted { false };

    /** Whether the pool's free list holds it, so that it is never listed twice. [under the pool's lock] */
    bool inFreeList = false;
};

/** A pool of voices that lends them out and takes them back, so that notes never allocate: the
    pool is filled on the message thread (ensureVoiceCount) to the number its voice group wants,
    and a note that finds no free voice does not sound (counted).

    Threading: ensureVoiceCount, renewAllVoices, releaseAllVoices and finishAllVoices [message
    thread]; the first three exchange the pool's lists under the pool's lock alone and free what
    they let go of after it, once no finishing voice of it is still handing itself back;
    finishAllVoices wants the frame's lock held. takeVoice and returnVoice [audio thread], which
    only try the pool's lock.
*/
class VoiceSource
{
public:
    VoiceSource();

    /** Finishes and deletes every voice; call finishAllVoices() first from a subclass whose
        voices use its members. */
    virtual ~VoiceSource();

    /** A new voice of the pool's kind. [message thread] */
    virtual std::unique_ptr<Voice> createVoice() = 0;

    /** How many voices the pool should keep. */
    virtual int getWantedVoiceCount() const = 0;

    /** Whether a pad voice starting now takes one of this pool's voices as a layer (a muted
        layer's pool answers false). [audio thread] */
    virtual bool isHeardInPadVoices() const noexcept        { return true; }

    /** A free voice, or null when none is free or the lock is held (counted in busyNotes).
        [audio thread] */
    Voice* takeVoice() noexcept;

    /** Takes a finished voice back. One that meets an edit holding the lock is listed again by
        the next take or return that gets it. [audio thread] */
    void returnVoice (Voice& voice) noexcept;

    /** Makes voices (aside) until the pool holds getWantedVoiceCount() or the floor, whichever
        is larger, and deletes the orphaned voices that have finished. [message thread] */
    void ensureVoiceCount();

    /** The fewest voices the pool keeps whatever it wants itself: a pad whose own voices play
        this pool's voices as layers raises it to what its voices need. Fills the pool.
        [message thread] */
    void setVoiceFloor (int numVoices);
    int getVoiceFloor() const noexcept                      { return voiceFloor; }

    /** Lets go of every voice and fills the pool with fresh ones: the new voices are made aside
        and exchanged for the old under the pool's lock alone, sounding old ones play to their end
        (and are deleted then; told to fade at their next render when stopSounding is set), the
        rest are deleted after the lock, once no finishing voice is still handing itself back.
        Needs no lock of the caller. [message thread] */
    void renewAllVoices (bool stopSounding = false);

    /** Lets go of every voice: sounding ones play to their end (and are deleted then), the rest
        are deleted now; the next notes get fresh voices. Needs no lock of the caller.
        [message thread] */
    void releaseAllVoices();

    /** Ends every voice at once, sounding ones included, and deletes them. For a pool whose voices
        use something that goes away. [message thread, frame lock held] */
    void finishAllVoices();


    /** Whether no edit holds the pool's lock now (tried and let go). [audio thread] */
    bool isPoolFree() const noexcept;

    int getNumVoices() const;
    /** The free voices, as the next take finds them. */
    int getNumFreeVoices() const;

    /** Notes that found no free voice. [any thread] */
    int getMissedNoteCount() const noexcept                 { return missedNotes.load(); }

    juce::CriticalSection& getPoolLock() noexcept           { return lock; }

private:
    friend class Voice;

    void deleteFinishedOrphans();
    void relistReturnedVoices() noexcept;
    std::vector<std::unique_ptr<Voice>> makeVoices (size_t count);
    std::vector<std::unique_ptr<Voice>> exchangeVoices (std::vector<std::unique_ptr<Voice>> fresh);
    void letGoOf (std::vector<std::unique_ptr<Voice>>& old);
    void waitForReturns() const noexcept;

    std::vector<std::unique_ptr<Voice>> allVoices;          // guarded by lock
    std::vector<Voice*> freeVoices;                         // guarded by lock; capacity made aside
    std::vector<std::unique_ptr<Voice>> orphans;            // [message thread]
    juce::CriticalSection lock;
    std::atomic<int> missedNotes { 0 };
    std::atomic<bool> hasUnlistedVoices { false };          // a return met the lock
    std::atomic<int> returnsUnderWay { 0 };                 // finishing voices deciding where they go [audio thread]
    int voiceFloor = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceSource)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSource)
};

} // namespace dsp
} // namespace tarq::sampler
