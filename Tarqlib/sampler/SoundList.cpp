// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundList.h"

#include "Tarqlib/core/LockRanks.h"

namespace tarq::sampler
{

// Renders the scratch-mode sounds once per block and passes wheel positions to all sounds, without
// ever making the audio thread wait for a lock. A position that finds the list locked stays
// pending, and the next call that gets the lock applies it.
SoundList::SoundList() = default;
SoundList::~SoundList() = default;

std::unique_ptr<routing::AudioItem> SoundList::createItem (const juce::XmlElement*)
{
    return std::make_unique<TobbelSound>();
}

void SoundList::renderVinylSounds (int numFrames) noexcept
{
    const core::ScopedRankedTryLock listLock (getLock(), getLockRank());

    if (! listLock.isLocked())
    {
        ++skippedVinyl;
        return;
    }

    // Before the rendering, so that a position kept from a locked moment already shapes this
    // block.
    applyVinylPositions();
    const auto& sounds = getTypedItems();

    for (int i = sounds.size(); --i >= 0;)
    {
        auto* sound = sounds.getUnchecked (i);

        if ((int) sound->getModeParameter().getAudioValue() != (int) TobbelSound::PlayMode::scratch)
            continue;

        const core::ScopedRankedTryLock soundLock (sound->getLock(), core::LockRank::sound);

        if (soundLock.isLocked())
            sound->renderVinyl (numFrames);
        else
            ++skippedVinyl;
    }
}

void SoundList::setVinylPositions (double share) noexcept
{
    // Stored before the lock is tried, so a failed try loses nothing. A newer share overwrites a
    // waiting one: 0.2 and then 0.6 leaves 0.6.
    pendingVinylShare = share;
    const core::ScopedRankedTryLock listLock (getLock(), getLockRank());

    if (listLock.isLocked())
        applyVinylPositions();
    else
        ++skippedVinyl;
}

void SoundList::applyVinylPositions() noexcept
{
    if (pendingVinylShare < 0.0)
        return;

    const auto& all = getTypedItems();

    for (int i = all.size(); --i >= 0;)
        all.getUnchecked (i)->setVinylPosition (pendingVinylShare);

    // Marks the share as used. Zero can't serve as the mark, because it is a valid position, the
    // sound's start.
    pendingVinylShare = -1.0;
}

bool SoundList::isFree() const noexcept
{
    const core::ScopedRankedTryLock listLock (const_cast<SoundList*> (this)->getLock(), getLockRank());
    return listLock.isLocked();
}

} // namespace tarq::sampler
