// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFilePlayer.h"

#include "AudioDataPart.h"
#include "AudioFormatManagerEx.h"
#include "SamplerConfig.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarq::sampler
{

namespace
{
    /** How often the message thread looks for finished playbacks to delete. */
    constexpr int reapIntervalMs = 50;
}

AudioFilePlayer::AudioFilePlayer()
{
    AudioFormatManagerEx::registerBasicFormats();
    // Room for the sounding playbacks and as many again that fade out.
    playbacks.reserve (2 * (size_t) config::maxFilePlayerPlaybacks);
    retired.reserve (2 * (size_t) config::maxFilePlayerPlaybacks);
}

AudioFilePlayer::~AudioFilePlayer()
{
    stopTimer();
    Playbacks leaving;
    takeFinishedPlaybacks (leaving, true);
    masterReference.clear();
}

void AudioFilePlayer::takeFinishedPlaybacks (Playbacks& into, bool everything)
{
    // Room first, so that nothing is allocated while the lock is held.
    into.reserve (into.size() + 4 * (size_t) config::maxFilePlayerPlaybacks);
    const juce::ScopedLock sl (lock);

    for (auto& playback : retired)
        into.push_back (std::move (playback));

    retired.clear();

    for (size_t i = playbacks.size(); i-- > 0;)
    {
        if (everything || playbacks[i]->isFinished())
        {
            into.push_back (std::move (playbacks[i]));
            playbacks.erase (playbacks.begin() + (std::ptrdiff_t) i);
        }
    }

    publishState();
}

void AudioFilePlayer::prepare (double sampleRate, int maxBlockSize)
{
    outputSampleRate = sampleRate;
    blockSize = juce::jmax (1, maxBlockSize);

    if (sampleRate > 0.0)
        volumeGain.reset (sampleRate, volumeRampSeconds);

    volumeGainRunning = false;
}

void AudioFilePlayer::setFile (const juce::File& newFile)
{
    if (newFile == file)
        return;

    file = newFile;
    overview.setSource (file, nullptr);
    sendChangeMessage();
}

juce::File AudioFilePlayer::getFile() const
{
    return file;
}

void AudioFilePlayer::startPlayback (juce::int64 startFrame, float gain, bool fadeOutPlaying)
{
    if (outputSampleRate <= 0.0 || ! file.existsAsFile())
        return;

    // The file is opened and the playback built and started outside the lock the audio thread
    // needs; only the append happens under it.
    auto opened = AudioFormatManagerEx::getInstance()->openAudioFile (file);

    if (opened.reader == nullptr)
        return;

    auto playback = std::make_unique<AudioFilePlayerThread> (std::move (opened.reader), startFrame, gain);
    playback->prepare (outputSampleRate, blockSize);
    std::unique_ptr<AudioFilePlayerThread> evicted;

    {
        const juce::ScopedLock sl (lock);

        if (fadeOutPlaying && ! playbacks.empty())
            playbacks.back()->stop();

        // Too many sounding: the oldest of them fades out, as a stop does.
        const auto sounding = std::count_if (playbacks.begin(), playbacks.end(),
                                             [] (const auto& p) { return ! p->isStopping() && ! p->isFinished(); });

        if (sounding >= config::maxFilePlayerPlaybacks)
            for (auto& p : playbacks)
                if (! p->isStopping() && ! p->isFinished())
                {
                    p->stop();
                    break;
                }

        // A full list (the audio has not run to let fading ones end, so nothing is heard)
        // gives up its oldest.
        if (playbacks.size() >= playbacks.capacity())
        {
            evicted = std::move (playbacks.front());
            playbacks.erase (playbacks.begin());
        }

        playbacks.push_back (std::move (playback));
        publishState();
    }

    evicted.reset();

    startTimer (reapIntervalMs);
    sendChangeMessage();
}

void AudioFilePlayer::stopPlayback()
{
    bool stopped = false;

    {
        const juce::ScopedLock sl (lock);

        if (! playbacks.empty())
        {
            playbacks.back()->stop();
            stopped = true;
        }
    }

    // Posting the message allocates: not while the audio thread may be trying the lock.
    if (stopped)
        sendChangeMessage();
}

// Both read what the last change under the lock published: a view polling them never holds
// the lock the audio thread tries, so polling costs no block.
bool AudioFilePlayer::isPlaying() const
{
    return isPlayingNow();
}

int AudioFilePlayer::getPlayPosition() const
{
    return getPublishedPlayPosition();
}

int AudioFilePlayer::getLengthInSamples() const
{
    if (auto* part = loadedData.get())
        return part->getLengthInFrames();

    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return 0;

    auto opened = AudioFormatManagerEx::getInstance()->openAudioFile (file);
    return opened.reader != nullptr ? (int) std::min ((std::int64_t) std::numeric_limits<int>::max(), opened.lengthInFrames) : 0;
}

void AudioFilePlayer::setLoadedData (AudioDataPart* part)
{
    loadedData = part;
}

int AudioFilePlayer::getNumPlaybacks() const
{
    const juce::ScopedLock sl (lock);
    return (int) playbacks.size();
}

int AudioFilePlayer::getNumRetiredPlaybacks() const
{
    const juce::ScopedLock sl (lock);
    return (int) retired.size();
}

AudioFilePlayerThread* AudioFilePlayer::getNewestPlayback() const
{
    const juce::ScopedLock sl (lock);
    return playbacks.empty() ? nullptr : playbacks.back().get();
}

//==============================================================================
void AudioFilePlayer::renderBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedTryLock sl (lock);
    buffer.clear();

    if (! sl.isLocked())
    {
        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    const int numFrames = buffer.getNumSamples();

    if (playbacks.empty())
        volumeGainRunning = false;

    if (playbacks.empty() || numFrames == 0 || blockSize <= 0)
        return;

    // While nothing sounded the volume is taken as it is; while something sounds it glides.
    const auto target = vol.getAudioValue();

    if (volumeGainRunning)
        volumeGain.setTargetValue (target);
    else
        volumeGain.setCurrentAndTargetValue (target);

    volumeGainRunning = true;
    const double pitchRatio = std::exp2 ((double) tun.getAudioValue() / 12.0);

    for (int start = 0; start < numFrames; start += blockSize)
    {
        const int count = juce::jmin (blockSize, numFrames - start);
        const float before = volumeGain.getCurrentValue();
        const float after = volumeGain.skip (count);

        for (size_t i = playbacks.size(); i-- > 0;)
            playbacks[i]->render (buffer, start, count, before, after, pitchRatio);
    }

    // Ended playbacks leave the list now; both lists keep their capacity, so the moves
    // allocate nothing, and the deletion waits for the message thread.
    for (size_t i = playbacks.size(); i-- > 0;)
    {
        if (playbacks[i]->isFinished() && retired.size() < retired.capacity())
        {
            retired.push_back (std::move (playbacks[i]));
            playbacks.erase (playbacks.begin() + (std::ptrdiff_t) i);
        }
    }

    publishState();
}

namespace
{
    AudioFilePlayer::ViewMaker& playerViewMaker()
    {
        static AudioFilePlayer::ViewMaker maker;
        return maker;
    }
}

void AudioFilePlayer::setViewMaker (ViewMaker maker)
{
    playerViewMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> AudioFilePlayer::createUIComponent()
{
    if (auto& maker = playerViewMaker())
        return maker (*this);

    return {};
}

void AudioFilePlayer::publishState() noexcept
{
    bool playing = false;

    for (auto& playback : playbacks)
        playing = playing || ! playback->isFinished();

    const auto* newest = playbacks.empty() ? nullptr : playbacks.back().get();
    publishedPosition.store (newest != nullptr ? (int) newest->getPlayPosition() : -1, std::memory_order_release);
    publishedPlaying.store (playing, std::memory_order_release);
}

void AudioFilePlayer::removeFinishedPlaybacks()
{
    Playbacks finished;
    takeFinishedPlaybacks (finished, false);

    // Deleted outside the lock: a playback waits for its reading thread.
    const bool anyDeleted = ! finished.empty();
    finished.clear();

    if (getNumPlaybacks() == 0)
        stopTimer();

    if (anyDeleted)
        sendChangeMessage();
}

void AudioFilePlayer::timerCallback()
{
    removeFinishedPlaybacks();
}

//==============================================================================
bool AudioFilePlayer::canHandle (const routing::TaggedItemBase& item) const
{
    const auto path = item.getFilePath();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile()
        && AudioFormatManagerEx::getInstance()->hasFormatFor (juce::File (path));
}

void AudioFilePlayer::handle (routing::TaggedItemBase& item)
{
    const auto path = item.getFilePath();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;

    setFile (juce::File (path));
    startPlayback (0, 1.0f);
}

} // namespace tarq::sampler
