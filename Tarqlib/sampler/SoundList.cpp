// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundList.h"

#include "Tarqlib/core/LockRanks.h"

namespace tarq::sampler
{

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

} // namespace tarq::sampler
