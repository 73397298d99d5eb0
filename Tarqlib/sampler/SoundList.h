// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/TobbelSound.h"

#include "Tarqlib/routing/TypedAudioItemList.h"

#include <atomic>

namespace tarq::sampler
{

/** The instrument's sample sounds, which layers refer to by identifier. Once per block, before
    the voices play, it renders the scratch-mode sounds (renderVinylSounds), so that every voice
    of such a sound takes the same block.

    Threading: edits and XML [message thread]; renderVinylSounds [audio thread], which only tries
    the list's lock and each sound's.
*/
class SoundList : public routing::TypedAudioItemList<TobbelSound>
{
    TARQ_XMLABLE (SoundList)

public:
    SoundList();
    ~SoundList() override;

    /** A new sound without a file (its state read from the element when there is one). */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Renders the vinyl block of every sound in scratch mode, the last sound first. A sound
        whose lock an edit holds is skipped (its voices, which try the same lock, stay silent),
        and the whole list while an edit holds the list's lock; each skip is counted.
        [audio thread] */
    void renderVinylSounds (int numFrames) noexcept;

    /** The modulation wheel: every sound's vinyl target moves to that share of its length. Kept
        when an edit holds the list's lock and applied by the next vinyl render that gets it, so
        no wheel message is lost. [audio thread] */
    void setVinylPositions (double share) noexcept;

    /** Whether no edit holds the list's lock now (tried and let go). [audio thread] */
    bool isFree() const noexcept;

    /** The instrument's block holds its source lists' lock while it renders the vinyl blocks. */
    core::LockRank getLockRank() const noexcept override    { return core::LockRank::samplerList; }

    /** The skipped sounds and lists so far. [any thread] */
    int getSkippedVinylCount() const noexcept           { return skippedVinyl.load(); }

private:
    void applyVinylPositions() noexcept;

    std::atomic<int> skippedVinyl { 0 };
    double pendingVinylShare = -1.0;        // [audio thread]; below 0 when none waits

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundList)
};

} // namespace tarq::sampler
