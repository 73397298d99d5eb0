// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioDataOverviewImage.h"
#include "AudioFilePlayerThread.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/Mixins.h"
#include "Tarqlib/core/TunParameter.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarq::sampler
{

class AudioDataPart;

/** Auditions one audio file outside the instrument: the library previews its results with it
    and the standalone product mixes it into its output. Every start opens the file anew and
    streams it (AudioFilePlayerThread), so long files never load whole; a start while a file
    plays fades the old playback out over 10 ms while the new one begins. "vol" sets the level
    (-48 to +12 dB, default -6), "tun" the tuning in semitones. A change of "vol" while a file
    sounds glides there over volumeRampSeconds, sample by sample.

    At most config::maxFilePlayerPlaybacks playbacks sound at once: a start beyond that fades
    out the oldest one that still sounds (over 10 ms, as a stop does). The list has room for as
    many again that fade; only when the audio thread lets none of them end (it does not run, so
    nothing is heard) does a start drop the oldest one outright.

    Threading: setFile, startPlayback, stopPlayback, prepare and the queries belong to the
    message thread; renderBlock() to the audio thread, which only tries the player's lock (a
    block that cannot get it is silent and counted), allocates nothing and never deletes a
    playback. Playbacks are built outside the lock and appended under it; a playback that ends
    leaves the list in the block it ends in (renderBlock moves it to a list of retired ones),
    and the player's timer deletes it on the message thread. Both lists keep a fixed capacity
    (twice config::maxFilePlayerPlaybacks), so nothing is allocated or freed under the lock.
*/
class AudioFilePlayer : public core::UISource,
                        public routing::TaggedItemHandler,
                        private juce::Timer
{
public:
    /** How long a change of "vol" takes to arrive while a file sounds. */
    static constexpr double volumeRampSeconds = 0.02;

    AudioFilePlayer();
    ~AudioFilePlayer() override;

    //==============================================================================
    /** The output's rate and largest block; playbacks started afterwards use them. A player
        without a rate plays nothing. [message thread, audio stopped] */
    void prepare (double sampleRate, int maxBlockSize);

    double getSampleRate() const noexcept               { return outputSampleRate; }
    int getBlockSize() const noexcept                   { return blockSize; }

    /** Stores a new path (and sets the overview's source) when it differs, with an
        asynchronous change message. */
    void setFile (const juce::File& file);
    juce::File getFile() const;

    /** Fades out the playing file (unless told to keep it, to layer several playbacks) and
        starts the current one at the frame with the gain. Does nothing before prepare() or when
        no format reads the file. */
    void startPlayback (juce::int64 startFrame, float gain = 1.0f, bool fadeOutPlaying = true);

    /** Fades out the newest playback; a change message follows. */
    void stopPlayback();

    /** Whether a playback sounds (one that has finished but is not deleted yet does not), as
        published; never waits. */
    bool isPlaying() const;

    /** The newest playback's next frame in the file, or -1 without one. */
    int getPlayPosition() const;

    /** What the player last published of its playing state, read without its lock (views poll
        these): whether a playback sounds and the newest playback's frame (-1 without one). The
        message thread publishes at start and clean-up, the audio thread after each block.
        [any thread] */
    bool isPlayingNow() const noexcept                  { return publishedPlaying.load (std::memory_order_acquire); }
    int getPublishedPlayPosition() const noexcept       { return publishedPosition.load (std::memory_order_acquire); }

    /** The loaded data's length when a part is given, else the file's as a reader reports it,
        else 0 (no file, a folder, an unreadable file). */
    int getLengthInSamples() const;

    /** Decoded data of the file that answers the length without opening it (held weakly). */
    void setLoadedData (AudioDataPart* part);

    /** Clears the buffer and adds every playback, newest first, at the linear gain of "vol", to
        its first two channels. Any block size; larger blocks are rendered in prepared pieces.
        Playbacks that ended leave the list (for the message thread to delete). [audio thread] */
    void renderBlock (juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    core::DBParameter& getVolume() noexcept             { return vol; }
    core::TunParameter& getTuning() noexcept            { return tun; }
    AudioDataOverviewImage& getOverviewImage() noexcept { return overview; }

    /** Playbacks in the list: sounding, fading, or finished but not yet moved out. */
    int getNumPlaybacks() const;

    /** Playbacks that have ended and wait for the message thread to delete them. */
    int getNumRetiredPlaybacks() const;

    /** The newest playback, or null (tests and the player's view look at it). */
    AudioFilePlayerThread* getNewestPlayback() const;

    /** Blocks that met the lock held and played silence. [any thread] */
    int getSkippedBlockCount() const noexcept           { return skippedBlocks.load (std::memory_order_relaxed); }

    /** Deletes the playbacks that have finished (the timer does it too). [message thread] */
    void removeFinishedPlaybacks();

    //==============================================================================
    /** Whether the item's path names an existing file that a registered audio format takes. */
    bool canHandle (const routing::TaggedItemBase& item) const override;

    /** Plays the item's file from its start. */
    void handle (routing::TaggedItemBase& item) override;

    /** The player's view (createUIComponent) for the library's preview area. */
    std::unique_ptr<juce::Component> createHandlerComponent() override  { return createUIComponent(); }

    /** The lock that guards the playbacks (the audio thread only tries it). */
    juce::CriticalSection& getLock() noexcept           { return lock; }

    /** Makes the panel of a player (the editors install it). */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (AudioFilePlayer& player)>;
    static void setViewMaker (ViewMaker maker);

    /** The installed maker's panel, owned by the caller; none without one. */
    std::unique_ptr<juce::Component> createUIComponent() override;

private:
    void timerCallback() override;

    AudioDataOverviewImage overview;
    juce::WeakReference<AudioDataPart> loadedData;
    core::DBParameter vol { "vol", -48.0, 12.0, -6.0 };
    core::TunParameter tun;
    double outputSampleRate = 0.0;
    int blockSize = 0;
    juce::File file;

    using Playbacks = std::vector<std::unique_ptr<AudioFilePlayerThread>>;

    /** Moves every finished playback (and the retired ones) out under the lock. */
    void takeFinishedPlaybacks (Playbacks& into, bool everything);

    // Both guarded by lock, with a fixed capacity. Newest last.
    Playbacks playbacks;
    Playbacks retired;          // moved out by renderBlock once ended; deleted on the message thread
    juce::CriticalSection lock;
    std::atomic<int> skippedBlocks { 0 };
    juce::LinearSmoothedValue<float> volumeGain;    // audio thread (reset in prepare)
    bool volumeGainRunning = false;                 // audio thread: a playback rendered last block
    std::atomic<bool> publishedPlaying { false };   // written under the lock, read anywhere
    std::atomic<int> publishedPosition { -1 };      // written under the lock, read anywhere

    /** Publishes the playing state; the caller holds the lock. */
    void publishState() noexcept;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioFilePlayer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayer)
};

} // namespace tarq::sampler
