// SPDX-License-Identifier: GPL-3.0-or-later
#include "Voice.h"

#include "Tarqlib/sampler/VoiceGroup.h"

#include "Tarqlib/core/LockRanks.h"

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

    lent = false;

    if (orphaned)
        done = true;
    else if (pool != nullptr)
        pool->returnVoice (*this);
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
    voice->lent = true;
    voice->done = false;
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
        if (! voice->lent && ! voice->inFreeList && freeVoices.size() < freeVoices.capacity())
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
    std::vector<std::unique_ptr<Voice>> fresh;

    for (auto i = have; i < wanted; ++i)
    {
        auto voice = createVoice();
        voice->pool = this;
        fresh.push_back (std::move (voice));
    }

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
            voice->inFreeList = ! voice->lent;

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

void VoiceSource::releaseAllVoices()
{
    deleteFinishedOrphans();

    std::vector<std::unique_ptr<Voice>> old, none;
    std::vector<Voice*> noFree;
    orphans.reserve (orphans.size() + (size_t) getNumVoices());

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        old.swap (allVoices);
        noFree.swap (freeVoices);
    }

    for (auto& voice : old)
    {
        if (voice->lent)
        {
            // Sounding: it plays to its end and is deleted afterwards.
            voice->orphaned = true;
            orphans.push_back (std::move (voice));
        }
    }
}

void VoiceSource::finishAllVoices()
{
    std::vector<std::unique_ptr<Voice>> old;
    std::vector<Voice*> noFree;

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);
        old.swap (allVoices);
        noFree.swap (freeVoices);
    }

    for (auto& voice : orphans)
        old.push_back (std::move (voice));

    orphans.clear();

    for (auto& voice : old)
    {
        voice->orphaned = true;     // nothing goes back into the emptied pool

        if (voice->lent)
        {
            if (auto* g = voice->group)
            {
                const core::ScopedRankedLock sl (g->getLock(), core::LockRank::voiceGroup);
                voice->finish();
            }
            else
            {
                voice->finish();
            }
        }
    }
}

void VoiceSource::stopLentVoices()
{
    std::vector<Voice*> lentOut;

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::sound);

        for (auto& voice : allVoices)
            if (voice->lent)
                lentOut.push_back (voice.get());
    }

    // Voices the pool let go of earlier may still sound too.
    for (auto& voice : orphans)
        if (voice->lent && ! voice->done)
            lentOut.push_back (voice.get());

    for (auto* voice : lentOut)
    {
        if (auto* g = voice->group)
        {
            const core::ScopedRankedLock sl (g->getLock(), core::LockRank::voiceGroup);

            if (voice->isActive() && ! voice->isStopping())
                voice->stop();
        }
    }
}

void VoiceSource::deleteFinishedOrphans()
{
    orphans.erase (std::remove_if (orphans.begin(), orphans.end(), [] (const std::unique_ptr<Voice>& v) { return v->done.load(); }),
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
