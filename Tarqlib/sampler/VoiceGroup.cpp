// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoiceGroup.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/XmlTools.h"

#include <algorithm>

namespace tarq::sampler
{

// Starts, chokes, limits and renders the voices of a group, and spreads rendering and
// all-sound-off over a list of groups. A note takes a voice from the pool, appends it to
// activeVoices and enters it in keyTable; render then walks the array until the voice finishes and
// leaves it. Array order is age order, oldest first, which the voice limit relies on. The audio
// calls only try the lock and count a miss in skipped, while edits wait for it. Limit and stop
// requests cross over as atomics that the next render takes.
VoiceGroup::VoiceGroup()
{
    setName ("voicegroup");
    chokeTime.setIconName ("xfade");
    chokeTime.setRecalculator (this);
    // startVoice refuses a voice beyond this count, so push_back and assign on the audio thread
    // stay within the storage reserved here.
    activeVoices.reserve (config::maxVoicesPerGroup);
    renderCopy.reserve (config::maxVoicesPerGroup);
    stealCopy.reserve (config::maxVoicesPerGroup);
}

// Voices point back at their group and render into its buffer, so they must end before its members
// are destroyed.
VoiceGroup::~VoiceGroup()
{
    const core::ScopedRankedLock sl (lock, core::LockRank::voiceGroup);
    finishAll();
    masterReference.clear();
}

bool VoiceGroup::detachForLaterDeletion()
{
    detachClients();
    const core::ScopedRankedLock sl (lock, core::LockRank::voiceGroup);
    finishAll();
    return true;
}

//==============================================================================
dsp::Voice* VoiceGroup::noteOn (int key, const PlayParameters& playParameters, dsp::VoiceSource& pool,
                                std::uint32_t trigger) noexcept
{
    if (key < 0 || key > 127)
        return nullptr;

    const core::ScopedRankedTryLock sl (lock, core::LockRank::voiceGroup);

    if (! sl.isLocked())
    {
        ++skipped;
        dsp::busyNotes::count();
        return nullptr;
    }

    // Comes before the choke, so a failed start leaves the held voices and the key's entry as they
    // were.
    auto* voice = startVoice (pool);

    if (voice == nullptr)
        return nullptr;

    voice->key = key;
    voice->trigger = trigger;

    // The voices that an earlier note event still holds on this key are choked; those of the same
    // event (its other layers) are not, nor those that a note-off released already.
    if (auto* held = keyTable[(size_t) key]; held != nullptr && held->trigger != trigger)
        releaseVoices (key, held->trigger);

    // The entry names only the latest layer. Two layers of trigger 7 on key 60: the second finds
    // its own trigger, chokes nothing and takes the entry. A note with trigger 8 then releases
    // both, because releaseVoices searches by key and trigger.
    keyTable[(size_t) key] = voice;
    voice->keySlot = &keyTable[(size_t) key];
    voice->start (playParameters);
    return voice;
}

void VoiceGroup::noteOff (int key, std::uint32_t trigger) noexcept
{
    if (key < 0 || key > 127)
        return;

    const core::ScopedRankedTryLock sl (lock, core::LockRank::voiceGroup);

    if (! sl.isLocked())
    {
        ++skipped;
        dsp::busyNotes::count();
        return;
    }

    releaseVoices (key, trigger);

    // A late note-off must not clear a newer note's entry: trigger 7 ending after trigger 8 took
    // the key leaves the entry alone.
    if (auto* held = keyTable[(size_t) key]; held != nullptr && held->trigger == trigger)
    {
        held->keySlot = nullptr;
        keyTable[(size_t) key] = nullptr;
    }
}

void VoiceGroup::releaseVoices (int key, std::uint32_t trigger) noexcept
{
    for (auto it = activeVoices.rbegin(); it != activeVoices.rend(); ++it)
    {
        auto* voice = *it;

        if (voice->key == key && voice->trigger == trigger && ! voice->released && ! voice->isStopping())
        {
            voice->released = true;
            // Delaying the release by the predelay already passed keeps the played length. With
            // 480 samples of predelay and a key let go after 300, 180 remain, so the voice sounds
            // from 480 and is released 300 later, at 780.
            voice->release (voice->predelayTotal - voice->predelayRemaining);
        }
    }
}

dsp::Voice* VoiceGroup::startVoice (dsp::VoiceSource& pool) noexcept
{
    // Fading voices still occupy the array, so they count towards this hard ceiling.
    if (voiceLimit.load() <= 0 || (int) activeVoices.size() >= config::maxVoicesPerGroup)
    {
        ++skipped;
        return nullptr;
    }

    auto* voice = pool.takeVoice();

    if (voice == nullptr)
        return nullptr;

    voice->group = this;
    voice->released = false;
    activeVoices.push_back (voice);
    publishActiveCount();
    enforceVoiceLimit();
    return voice;
}

void VoiceGroup::stopAllVoices() noexcept
{
    const core::ScopedRankedTryLock sl (lock, core::LockRank::voiceGroup);

    if (! sl.isLocked())
    {
        ++skipped;
        return;
    }

    // A voice that has not sounded yet leaves the active voices as it stops: walk a copy.
    stealCopy.assign (activeVoices.begin(), activeVoices.end());

    for (auto* voice : stealCopy)
        if (voice->isActive() && ! voice->isStopping())
            voice->stop();
}

void VoiceGroup::enforceVoiceLimit() noexcept
{
    // The limit is never negative, so the surplus cannot pass the end of the array. Fading voices
    // use it up too: 10 voices under a limit of 8 give 2, and if the oldest two are already
    // fading, nothing more is stopped.
    const int surplus = (int) activeVoices.size() - voiceLimit.load();

    if (surplus <= 0)
        return;

    // The copy keeps the walk whole while stopped voices leave the array.
    stealCopy.assign (activeVoices.begin(), activeVoices.begin() + surplus);

    for (auto* voice : stealCopy)
        if (voice->isActive() && ! voice->isStopping())
            voice->stop();
}

void VoiceGroup::setVoiceLimit (int numVoices)
{
    const core::ScopedRankedLock sl (lock, core::LockRank::voiceGroup);
    voices = juce::jlimit (0, config::maxVoicesPerGroup, numVoices);
    // Still measures against the old limit. Going from 8 to 4 with 8 voices stops none here; the
    // next start makes 9 and stops the oldest 5.
    enforceVoiceLimit();
    voiceLimit = voices;
    sendChangeMessage();
}

void VoiceGroup::requestVoiceLimit (int numVoices)
{
    const int limit = juce::jlimit (1, config::maxVoicesPerGroup, numVoices);
    voices = limit;
    // A second request before the next render replaces the first, so only the latest is applied.
    pendingLimit.store (limit);
    sendChangeMessage();
}

namespace
{
    VoiceGroup::RowMaker& rowMaker()
    {
        static VoiceGroup::RowMaker maker;
        return maker;
    }
}

void VoiceGroup::setRowMaker (RowMaker maker)
{
    rowMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> VoiceGroup::createComponent()
{
    // An empty std::function tests false, so installing an empty maker brings back the default
    // row.
    if (auto& maker = rowMaker())
        return maker (*this);

    return AudioItem::createComponent();
}

bool VoiceGroup::render (int numSamples, int start, const dsp::SamplerTransport& transport, bool last) noexcept
{
    const core::ScopedRankedTryLock sl (lock, core::LockRank::voiceGroup);

    // Voices that sound miss the sub-block; a group without any misses nothing.
    if (! sl.isLocked())
    {
        ++skipped;
        // Reads the atomic count because activeVoices may not be touched without the lock.
        return getNumActiveVoices() == 0;
    }

    // What the editor asked for since the last render.
    if (const int pending = pendingLimit.exchange (-1); pending >= 0 && voiceLimit.load() > 0)
    {
        // The exchange has already emptied the request. With no limit in force it is dropped here,
        // and prepareToPlay applies the stored count instead.
        voiceLimit = pending;
        enforceVoiceLimit();
    }

    if (stopRequested.exchange (false))
    {
        stealCopy.assign (activeVoices.begin(), activeVoices.end());

        for (auto* voice : stealCopy)
            if (voice->isActive() && ! voice->isStopping())
                voice->stop();
    }

    // If the size is refused, the whole capacity is used rather than allocating; LayerVoice clamps
    // its frames to the same capacity.
    if (! groupBuffer.setSizeWithinCapacity (numSamples))
        groupBuffer.setSizeWithinCapacity (groupBuffer.getCapacity());

    // A voice that ends while rendering leaves activeVoices, which would invalidate a direct walk.
    renderCopy.assign (activeVoices.begin(), activeVoices.end());

    // Voices of one sound in a row try its lock once.
    for (auto it = renderCopy.rbegin(); it != renderCopy.rend(); ++it)
        (*it)->render (numSamples, start, transport, last);

    // The last voice may leave its sound's lock held in the run, so it is let go before the
    // group's own lock.
    soundLocks.release();
    return true;
}

void VoiceGroup::forgetVoice (dsp::Voice& voice) noexcept
{
    const auto found = std::find (activeVoices.begin(), activeVoices.end(), &voice);

    // A voice that has already left is ignored, so finishAll can call this after finish(). Erasing
    // keeps the others in age order.
    if (found != activeVoices.end())
    {
        activeVoices.erase (found);
        publishActiveCount();
    }
}

bool VoiceGroup::isFree() const noexcept
{
    const core::ScopedRankedTryLock sl (lock, core::LockRank::voiceGroup);
    return sl.isLocked();
}

juce::Array<dsp::Voice*> VoiceGroup::getActiveVoices() const
{
    const core::ScopedRankedLock sl (lock, core::LockRank::voiceGroup);
    juce::Array<dsp::Voice*> copy;

    for (auto* voice : activeVoices)
        copy.add (voice);

    return copy;
}

dsp::Voice* VoiceGroup::getVoiceForKey (int key) const noexcept
{
    return key >= 0 && key < 128 ? keyTable[(size_t) key] : nullptr;
}

//==============================================================================
void VoiceGroup::recalculate (core::Parameter*)
{
    // At 48000 Hz, 0.01 s gives 480 samples and a step of 1/480 per sample. The minimum of one
    // keeps the division valid for a zero time or before a rate is known.
    const int length = (int) juce::jmax (1.0, sampleRate * chokeTime.getValue());
    crossfadeLength = length;
    crossfadeStep = 1.0f / (float) length;
}

void VoiceGroup::prepareToPlay (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    recalculate (&chokeTime);
    // Needs the fade length just recalculated: a 0.1 s fade at 48000 Hz asks for 4800 frames even
    // with blocks of 512.
    const int frames = juce::jmax (blockSize, getCrossfadeLength());

    // Made aside: the scratch block is swapped in under the lock.
    routing::SSE2Buffer scratch (frames);

    const core::ScopedRankedLock sl (lock, core::LockRank::voiceGroup);
    keyTable.fill (nullptr);
    enforceVoiceLimit();
    voiceLimit = voices;

    // The buffer only grows. After a swap, scratch holds the old storage and, being declared
    // before the lock, frees it once the lock is released.
    if (groupBuffer.getCapacity() < frames)
        groupBuffer.swapWith (scratch);

    groupBuffer.setSizeWithinCapacity (frames);
}

void VoiceGroup::releaseResources()
{
    const core::ScopedRankedLock sl (lock, core::LockRank::voiceGroup);
    finishAll();
    // Zero makes startVoice refuse notes until a limit is set again.
    voiceLimit = 0;
    groupBuffer.setSizeWithinCapacity (0);
    chokeTime.getValues().release();
}

void VoiceGroup::finishAll() noexcept
{
    // Takes the back afresh each pass, since finish() may already have removed the voice. The
    // caller holds the lock.
    while (! activeVoices.empty())
    {
        auto* voice = activeVoices.back();
        voice->finish();

        // A voice that did not leave on its own (it was not active) is taken out here.
        forgetVoice (*voice);
    }

    keyTable.fill (nullptr);
}

//==============================================================================
void VoiceGroup::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    routing::AudioItem::writeXmlAttributes (element, restoreMode);
    chokeTime.addParameterXml (element, restoreMode);
    element.setAttribute ("voices", voices);
}

void VoiceGroup::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    routing::AudioItem::readXmlAttributes (element, restoreMode, history);
    // A missing attribute gives 8, not the 64 of a newly built group.
    setVoiceLimit (element.getIntAttribute ("voices", 8));
    chokeTime.restoreParameterXml (element, restoreMode, history);
}

//==============================================================================
VoiceGroups::VoiceGroups()
{
    setMinimumItems (1);
}

VoiceGroups::~VoiceGroups() = default;

std::unique_ptr<routing::AudioItem> VoiceGroups::createItem (const juce::XmlElement*)
{
    return std::make_unique<VoiceGroup>();
}

void VoiceGroups::stopAllVoices() noexcept
{
    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
    {
        ++skipped;
        return;
    }

    const auto& groups = getTypedItems();

    // Each group tries its own lock, so one held by an edit is passed over while the others still
    // stop.
    for (int i = groups.size(); --i >= 0;)
        groups.getUnchecked (i)->stopAllVoices();
}

bool VoiceGroups::isFree() const noexcept
{
    auto& list = const_cast<VoiceGroups&> (*this);
    const core::ScopedRankedTryLock sl (list.getLock(), getLockRank());

    if (! sl.isLocked())
        return false;

    const auto& groups = list.getTypedItems();

    for (int i = groups.size(); --i >= 0;)
        if (! groups.getUnchecked (i)->isFree())
            return false;

    return true;
}

bool VoiceGroups::render (int start, int numSamples, const dsp::SamplerTransport& transport, bool last) noexcept
{
    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
    {
        ++skipped;
        return false;
    }

    const auto& groups = getTypedItems();
    bool everyGroup = true;

    // The call stands before && so that one group's false does not keep the rest from rendering.
    // The group takes numSamples before start, the reverse of this method; both are int, so a swap
    // would compile.
    for (int i = groups.size(); --i >= 0;)
        everyGroup = groups.getUnchecked (i)->render (numSamples, start, transport, last) && everyGroup;

    return everyGroup;
}

} // namespace tarq::sampler
