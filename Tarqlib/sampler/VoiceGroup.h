// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/SamplerConfig.h"
#include "Tarqlib/sampler/dsp/SoundLockRun.h"
#include "Tarqlib/sampler/dsp/Voice.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/SSE2Buffer.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarq::sampler
{

class PlayParameters;

/** Where voices sound. Every voice that a note starts belongs to one group for its whole life,
    and the group decides how many voices sound at once (the oldest beyond the limit fade out),
    that a new note on a key chokes the voices that an earlier note left on that key, how long
    the fade-out of a stopped voice is ("chktime", seconds), and the scratch block each voice
    renders into.

    Voices of one note event share its trigger number: layers of one pad that play in the same
    group never choke each other.

    Threading: noteOn, noteOff and render [audio thread], which only try the group's lock (a note
    that meets an edit holding it is counted, also in dsp::busyNotes, so that the sampler's block
    plays it in its next block); everything else [message thread], under the lock where it
    changes what the audio thread walks. The arrays the audio thread uses are sized here, so
    nothing allocates while notes play.
*/
class VoiceGroup : public core::ParamaterRecalculator,
                   public routing::AudioItem
{
    TARQ_XMLABLE (VoiceGroup)

public:
    /** Named "voicegroup", 64 voices stored, no limit in force until prepared. */
    VoiceGroup();

    /** Ends every voice that still sounds here. */
    ~VoiceGroup() override;

    /** Its clients let go, and every voice that still sounds here ends (back to its pool). */
    bool detachForLaterDeletion() override;

    //==============================================================================
    /** Starts a voice from the pool for the key: the voices of the earlier note event that still
        holds the key are released (each with the part of its predelay that has passed); the
        group's limit steals the oldest voices. Answers the voice, or null when the pool has none free or an
        edit holds the group. [audio thread] */
    dsp::Voice* noteOn (int key, const PlayParameters& playParameters, dsp::VoiceSource& pool,
                        std::uint32_t trigger) noexcept;

    /** Releases every voice that the note event started on the key (each with the part of its
        predelay that has passed), and empties the key's entry when it points at one of them.
        [audio thread] */
    void noteOff (int key, std::uint32_t trigger) noexcept;

    /** Takes a voice from the pool and makes it the group's newest, then applies the limit; the
        voice is not started yet. Null when the pool has none free, the group is full or not
        prepared (no limit in force). The caller holds the lock. [audio thread] */
    dsp::Voice* startVoice (dsp::VoiceSource& pool) noexcept;

    /** Stops the oldest voices beyond the limit in force (fading ones count, but are not stopped
        again). The caller holds the lock. */
    void enforceVoiceLimit() noexcept;

    /** Stores the voice count and, after stopping what exceeds the old limit, makes it the limit
        in force: a lowered limit takes effect at the next voice start. [message thread] */
    void setVoiceLimit (int numVoices);

    /** All sound off: every voice that is not fading yet fades out over the group's fade-out
        (one that has not sounded yet ends). [audio thread] */
    void stopAllVoices() noexcept;

    /** Asks for a new voice limit (clamped to 1..maxVoicesPerGroup) without touching what the
        audio thread walks: the count is stored at once, the limit comes into force at the start
        of the group's next render, which stops the voices above it. The storage for the voices
        was made when the group was built, so nothing allocates. [message thread] */
    void requestVoiceLimit (int numVoices);

    /** The limit asked for that the audio thread has not applied yet, or -1. [any thread] */
    int getPendingVoiceLimit() const noexcept                   { return pendingLimit.load(); }

    /** Asks the audio thread to stop every voice of the group at the start of its next render.
        [message thread] */
    void requestStopAllVoices() noexcept                        { stopRequested.store (true); }

    /** The voices that sound here now (as getNumActiveVoices()). [any thread] */
    int getActiveVoiceCount() const noexcept                    { return activeCount.load (std::memory_order_relaxed); }

    /** Makes the row view of a voice group in lists (the editor installs it). */
    using RowMaker = std::function<std::unique_ptr<juce::Component> (VoiceGroup& group)>;
    static void setRowMaker (RowMaker maker);

    /** The installed row maker's view; the audio items' row without one. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** Renders every voice of the group for one sub-block, the newest first. Answers false when
        an edit held the group while voices sounded there, so that they missed the sub-block (an
        edit is counted either way). [audio thread] */
    bool render (int numSamples, int start, const dsp::SamplerTransport& transport, bool last) noexcept;

    /** A finishing voice leaves the group. The caller holds the lock. */
    void forgetVoice (dsp::Voice& voice) noexcept;

    //==============================================================================
    /** The fade-out length follows "chktime" and the rate: at least one sample. */
    void recalculate (core::Parameter* changed) override;

    /** Stores the rate, clears the key table, recalculates, restores the stored limit and sizes
        the scratch block. [message thread, audio stopped] */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Ends every voice, newest first; no limit in force until the next preparation. */
    void releaseResources() override;

    //==============================================================================
    core::SimpleParameter& getChokeTimeParameter() noexcept     { return chokeTime; }
    routing::SSE2Buffer& getGroupBuffer() noexcept              { return groupBuffer; }

    /** The sound lock that the render keeps from one voice to the next. [audio thread] */
    dsp::SoundLockRun& getSoundLockRun() noexcept               { return soundLocks; }

    int getCrossfadeLength() const noexcept                     { return crossfadeLength.load(); }
    float getCrossfadeStep() const noexcept                     { return crossfadeStep.load(); }
    int getVoiceLimit() const noexcept                          { return voiceLimit.load(); }
    int getStoredVoiceCount() const noexcept                    { return voices; }

    /** The voices that sound here now, oldest first (a copy). [message thread, or under the lock] */
    juce::Array<dsp::Voice*> getActiveVoices() const;
    /** The voices that sound here now, as the last change of them left it. [any thread] */
    int getNumActiveVoices() const noexcept                     { return activeCount.load (std::memory_order_relaxed); }

    /** Whether no edit holds the group's lock now (tried and let go). [audio thread] */
    bool isFree() const noexcept;

    /** The voice that the key's entry points at, or null. */
    dsp::Voice* getVoiceForKey (int key) const noexcept;

    juce::CriticalSection& getLock() const noexcept             { return lock; }

    /** Notes and renders that met an edit holding the lock, or a full group. [any thread] */
    int getSkippedCount() const noexcept                        { return skipped.load(); }

    //==============================================================================
    /** "chktime" (a "parameter" child), then "voices". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The item's attributes, "voices" (8 when missing) through setVoiceLimit, then "chktime". */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void releaseVoices (int key, std::uint32_t trigger) noexcept;
    void publishActiveCount() noexcept          { activeCount.store ((int) activeVoices.size(), std::memory_order_relaxed); }
    void finishAll() noexcept;

    std::atomic<int> crossfadeLength { 0 };
    std::atomic<float> crossfadeStep { 1.0f };
    core::SimpleParameter chokeTime { "chktime", 0.0, 1.0, 0.01 };
    routing::SSE2Buffer groupBuffer;
    dsp::SoundLockRun soundLocks;               // held only inside render()
    std::atomic<int> voiceLimit { 0 };
    int voices = 64;
    // std::vector: removing from it never gives storage back, so the audio thread never frees.
    std::vector<dsp::Voice*> activeVoices;      // guarded by lock; room for maxVoicesPerGroup
    std::vector<dsp::Voice*> renderCopy;        // the render's walk, same room
    std::vector<dsp::Voice*> stealCopy;         // the limit's walk, same room
    std::array<dsp::Voice*, 128> keyTable {};   // guarded by lock
    double sampleRate = 0.0;
    mutable juce::CriticalSection lock;
    std::atomic<int> skipped { 0 };
    std::atomic<int> pendingLimit { -1 };       // written by the message thread, taken by the audio thread
    std::atomic<bool> stopRequested { false };  // set by the message thread, taken by the audio thread
    std::atomic<int> activeCount { 0 };         // written under the lock at every change of activeVoices, read anywhere

    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceGroup)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceGroup)
};

/** The instrument's voice groups, of which there is always at least one; renders every group
    once per sub-block. [message thread; render on the audio thread, trying the list's lock] */
class VoiceGroups : public routing::TypedAudioItemList<VoiceGroup>
{
    TARQ_XMLABLE (VoiceGroups)

public:
    VoiceGroups();
    ~VoiceGroups() override;

    /** A new group owned by the list (its state read from the element when there is one). */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** All sound off in every group. [audio thread] */
    void stopAllVoices() noexcept;

    /** Renders every group's voices for one sub-block, the last group first. Answers false when
        an edit held the list or a group, so that some voices missed the sub-block. [audio thread] */
    bool render (int start, int numSamples, const dsp::SamplerTransport& transport, bool last) noexcept;

    /** The sampler's block holds its source lists' lock while it renders the groups. */
    core::LockRank getLockRank() const noexcept override    { return core::LockRank::samplerList; }

    /** Whether no edit holds the list's lock or any group's now (each tried and let go).
        [audio thread] */
    bool isFree() const noexcept;

    /** Sub-blocks in which an edit held the list's lock. [any thread] */
    int getSkippedCount() const noexcept                    { return skipped.load(); }

private:
    std::atomic<int> skipped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceGroups)
};

} // namespace tarq::sampler
