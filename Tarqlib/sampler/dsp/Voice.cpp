// SPDX-License-Identifier: GPL-3.0-or-later
#include "Voice.h"

#include "Tarqlib/sampler/VoiceGroup.h"

#include "Tarqlib/core/LockRanks.h"

#include <thread>

namespace tarq::sampler::dsp
{

namespace busyNotes
{
    namespace
    {
        // Each thread counts its own: a note of another instance, on another audio thread, that
        // meets an edit of that instance must not make this one's block play a note again.
        thread_local std::uint32_t misses = 0;
    }

    void count() noexcept               { ++misses; }
    std::uint32_t get() noexcept        { return misses; }
}

void Voice::finish() noexcept
{
    // The pool's lock ranks with the sounds': a sound's lock that the render keeps goes first.
    if (group != nullptr)
        group->getSoundLockRun().release();

    if (isActive())
    {
        if (keySlot != nullptr && *keySlot == this)
            *keySlot = nullptr;

        key = -1;

        if (group != nullptr)
            group->forgetVoice (*this);

        reset();
    }

    keySlot = nullptr;
    group = nullptr;
    released = false;

    if (auto* owner = std::exchange (parent, nullptr))
        owner->childFinished (*this);

    auto* lender = pool;
    auto lentOut = Lending::lent;

    if (lender == nullptr)
    {
        if (! lending.compare_exchange_strong (lentOut, Lending::free) && lentOut == Lending::orphaned)
            lending.store (Lending::done);

        return;
    }

    // Counted before the voice says it is free, so that a pool that lets go of its voices and
    // finds this one free waits until it has handed itself back before it deletes it.
    lender->returnsUnderWay.fetch_add (1);

    if (lending.compare_exchange_strong (lentOut, Lending::free))
        lender->returnVoice (*this);
    else if (lentOut == Lending::orphaned)
        lending.store (Lending::done);      // the pool deletes it from here on: nothing more is touched

    lender->returnsUnderWay.fetch_sub (1);
}

//==============================================================================
VoiceSource::VoiceSource() = default;

VoiceSource::~VoiceSource()
{
    finishAllVoices();
    masterReference.clear();
}

Voice* VoiceSource::takeVoice() noexcept
{
    const core::ScopedRankedTryLock sl (lock, core::LockRank::sound);

    if (! sl.isLocked())
    {
        ++missedNotes;
        busyNotes::count();
        return nullptr;
    }

    relistReturnedVoices();

    if (freeVoices.empty())
    {
        ++missedNotes;
        return nullptr;
    }

    auto* voice = freeVoices.back();
    freeVoices.pop_back();
    voice->inFreeList = false;
    voice->stopWanted.store (false, std::memory_order_relaxed);
    voice->lending.store (Voice::Lending::lent);
    return voice;
}

void VoiceSource::returnVoice (Voice& voice) noexcept
{
    const core::ScopedRankedTryLock sl (lock, core::LockRank::sound);

    // A voice that meets an edit holding the lock is not lent any more: the next take or return
    // that gets the lock lists it (and a fill lists every voice that is not lent out).
    if (! sl.isLocked())
    {
        hasUnlistedVoices.store (true, std::memory_order_release);
        return;
    }

    relistReturnedVoices();

    // The free list has room for every voice of the pool. A fill that ran between the voice's
    // finish and this call may have listed it already.
    if (! voice.inFreeList && freeVoices.size() < freeVoices.capacity())
    {
        freeVoices.push_back (&voice);
        voice.inFreeList = true;
    }
}

void VoiceSource::relistReturnedVoices() noexcept
{
    if (! hasUnlistedVoices.exchange (false, std::memory_order_acq_rel))
        return;

    for (auto& voice : allVoices)
    {
        if (voice->lending.load() == Voice::Lending::free && ! voice->inFreeList && freeVoices.size() < freeVoices.capacity())
        {
            freeVoices.push_back (voice.get());
            voice->inFreeList = true;
        }
    }
}

void VoiceSource::ensureVoiceCount()
{
    deleteFinishedOrphans();

    size_t have = 0;

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        have = allVoices.size();
    }

    const auto wanted = (size_t) juce::jmax (0, voiceFloor, getWantedVoiceCount());
    auto fresh = makeVoices (wanted > have ? wanted - have : 0);

    // The new arrays are made aside, so the lock never covers an allocation.
    std::vector<std::unique_ptr<Voice>> all;
    std::vector<Voice*> free;
    all.reserve (juce::jmax (have, wanted) + fresh.size());
    free.reserve (all.capacity());

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);

        for (auto& voice : allVoices)
            all.push_back (std::move (voice));

        for (auto& voice : fresh)
            all.push_back (std::move (voice));

        for (auto& voice : all)
        {
            voice->inFreeList = voice->lending.load() == Voice::Lending::free;

            if (voice->inFreeList)
                free.push_back (voice.get());
        }

        allVoices.swap (all);
        freeVoices.swap (free);
    }
}

void VoiceSource::setVoiceFloor (int numVoices)
{
    voiceFloor = juce::jmax (0, numVoices);
    ensureVoiceCount();
}

std::vector<std::unique_ptr<Voice>> VoiceSource::makeVoices (size_t count)
{
    std::vector<std::unique_ptr<Voice>> made;
    made.reserve (count);

    for (size_t i = 0; i < count; ++i)
    {
        auto voice = createVoice();
        voice->pool = this;
        made.push_back (std::move (voice));
    }

    return made;
}

std::vector<std::unique_ptr<Voice>> VoiceSource::exchangeVoices (std::vector<std::unique_ptr<Voice>> fresh)
{
    // The new lists are made aside; the lock covers the exchange alone, and the old lists are
    // freed after it.
    std::vector<Voice*> free;
    free.reserve (fresh.size());

    for (auto& voice : fresh)
    {
        voice->inFreeList = true;
        free.push_back (voice.get());
    }

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        allVoices.swap (fresh);
        freeVoices.swap (free);
    }

    return fresh;
}

void VoiceSource::letGoOf (std::vector<std::unique_ptr<Voice>>& old)
{
    for (auto& voice : old)
    {
        // Sounding: it plays to its end and is deleted afterwards. A voice finishing right now
        // either sees this first (and only marks itself done) or is free here.
        auto lentOut = Voice::Lending::lent;

        if (voice->lending.compare_exchange_strong (lentOut, Voice::Lending::orphaned))
            orphans.push_back (std::move (voice));
    }

    // A free voice may still be handing itself back to the pool: it is deleted once it has.
    waitForReturns();
    old.clear();
}

void VoiceSource::waitForReturns() const noexcept
{
    // A return is a few steps of the audio thread that never wait.
    while (returnsUnderWay.load() != 0)
        std::this_thread::yield();
}

void VoiceSource::renewAllVoices (bool stopSounding)
{
    deleteFinishedOrphans();
    auto old = exchangeVoices (makeVoices ((size_t) juce::jmax (0, voiceFloor, getWantedVoiceCount())));
    letGoOf (old);

    // The voices that still sound are the pool's no longer: nothing lends them again, so each
    // can be told to fade at its next render.
    if (stopSounding)
        for (auto& voice : orphans)
            if (voice->lending.load() == Voice::Lending::orphaned)
                voice->stopWanted.store (true, std::memory_order_release);
}

void VoiceSource::releaseAllVoices()
{
    deleteFinishedOrphans();
    auto old = exchangeVoices ({});
    letGoOf (old);
}

namespace
{
    /** Ends a lent voice under the lock of the group it sounds in. */
    void finishInItsGroup (Voice& voice)
    {
        if (auto* g = voice.group)
        {
            const core::ScopedRankedLock sl (g->getLock(), core::LockRank::voiceGroup);
            voice.finish();
        }
        else
        {
            voice.finish();
        }
    }
}

void VoiceSource::finishAllVoices()
{
    auto old = exchangeVoices ({});

    for (auto& voice : orphans)
        old.push_back (std::move (voice));

    orphans.clear();

    for (auto& voice : old)
    {
        // Nothing goes back into the emptied pool.
        auto lentOut = Voice::Lending::lent;
        voice->lending.compare_exchange_strong (lentOut, Voice::Lending::orphaned);

        if (voice->lending.load() == Voice::Lending::orphaned)
            finishInItsGroup (*voice);
    }

    waitForReturns();
}

std::vector<Voice*> VoiceSource::getLentVoices()
{
    std::vector<Voice*> lentOut;

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);

        for (auto& voice : allVoices)
            if (voice->lending.load() == Voice::Lending::lent)
                lentOut.push_back (voice.get());
    }

    // Voices the pool let go of earlier may still sound too.
    for (auto& voice : orphans)
        if (voice->lending.load() == Voice::Lending::orphaned)
            lentOut.push_back (voice.get());

    return lentOut;
}

void VoiceSource::finishLentVoices()
{
    for (auto* voice : getLentVoices())
        finishInItsGroup (*voice);

    waitForReturns();
}

void VoiceSource::deleteFinishedOrphans()
{
    orphans.erase (std::remove_if (orphans.begin(), orphans.end(),
                                   [] (const std::unique_ptr<Voice>& v) { return v->lending.load() == Voice::Lending::done; }),
                   orphans.end());
}

bool VoiceSource::isPoolFree() const noexcept
{
    const core::ScopedRankedTryLock sl (const_cast<juce::CriticalSection&> (lock), core::LockRank::sound);
    return sl.isLocked();
}

int VoiceSource::getNumVoices() const
{
    const core::ScopedRankedLock sl (const_cast<juce::CriticalSection&> (lock), core::LockRank::sound);
    return (int) allVoices.size();
}

int VoiceSource::getNumFreeVoices() const
{
    const core::ScopedRankedLock sl (const_cast<juce::CriticalSection&> (lock), core::LockRank::sound);

    // As the next take finds them: a voice whose return met the lock counts.
    const_cast<VoiceSource*> (this)->relistReturnedVoices();
    return (int) freeVoices.size();
}

} // namespace tarq::sampler::dsp
