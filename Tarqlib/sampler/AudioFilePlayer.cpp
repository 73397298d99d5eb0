// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFilePlayer.h"

#include "AudioDataPart.h"
#include "AudioFormatManagerEx.h"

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
}

AudioFilePlayer::~AudioFilePlayer()
{
    stopTimer();
    juce::OwnedArray<AudioFilePlayerThread> leaving;

    {
        const juce::ScopedLock sl (lock);
        leaving.swapWith (playbacks);
    }

    masterReference.clear();
}

void AudioFilePlayer::prepare (double sampleRate, int maxBlockSize)
{
    outputSampleRate = sampleRate;
    blockSize = juce::jmax (1, maxBlockSize);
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

void AudioFilePlayer::startPlayback (juce::int64 startFrame, float gain)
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

    {
        const juce::ScopedLock sl (lock);

        if (auto* newest = playbacks.getLast())
            newest->stop();

        playbacks.add (playback.release());
        publishState();
    }

    startTimer (reapIntervalMs);
    sendChangeMessage();
}

void AudioFilePlayer::stopPlayback()
{
    const juce::ScopedLock sl (lock);

    if (auto* newest = playbacks.getLast())
    {
        newest->stop();
        sendChangeMessage();
    }
}

bool AudioFilePlayer::isPlaying() const
{
    const juce::ScopedLock sl (lock);

    for (auto* playback : playbacks)
        if (! playback->isFinished())
            return true;

    return false;
}

int AudioFilePlayer::getPlayPosition() const
{
    const juce::ScopedLock sl (lock);
    auto* newest = playbacks.getLast();
    return newest != nullptr ? (int) newest->getPlayPosition() : -1;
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
    return playbacks.size();
}

AudioFilePlayerThread* AudioFilePlayer::getNewestPlayback() const
{
    const juce::ScopedLock sl (lock);
    return playbacks.getLast();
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

    if (playbacks.isEmpty() || numFrames == 0 || blockSize <= 0)
        return;

    const auto gain = vol.getAudioValue();
    const double pitchRatio = std::exp2 ((double) tun.getAudioValue() / 12.0);

    for (int start = 0; start < numFrames; start += blockSize)
    {
        const int count = juce::jmin (blockSize, numFrames - start);

        for (int i = playbacks.size(); --i >= 0;)
            playbacks.getUnchecked (i)->render (buffer, start, count, gain, pitchRatio);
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

    for (auto* playback : playbacks)
        playing = playing || ! playback->isFinished();

    auto* newest = playbacks.getLast();
    publishedPosition.store (newest != nullptr ? (int) newest->getPlayPosition() : -1, std::memory_order_release);
    publishedPlaying.store (playing, std::memory_order_release);
}

void AudioFilePlayer::removeFinishedPlaybacks()
{
    juce::OwnedArray<AudioFilePlayerThread> finished;
    bool anyLeft = false;

    {
        const juce::ScopedLock sl (lock);

        for (int i = playbacks.size(); --i >= 0;)
            if (playbacks.getUnchecked (i)->isFinished())
                finished.add (playbacks.removeAndReturn (i));

        anyLeft = ! playbacks.isEmpty();
        publishState();
    }

    // Deleted outside the lock: a playback waits for its reading thread.
    finished.clear();

    if (! anyLeft)
        stopTimer();
}

void AudioFilePlayer::timerCallback()
{
    const int before = getNumPlaybacks();
    removeFinishedPlaybacks();

    if (getNumPlaybacks() != before)
        sendChangeMessage();
}

//==============================================================================
bool AudioFilePlayer::canHandle (const routing::TaggedItemBase& item) const
{
    const auto path = item.getFilePath();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path)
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
