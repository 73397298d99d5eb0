// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFilePlayerThread.h"

namespace tarq::sampler
{

namespace
{
    /** Frames read from the file per time slice. */
    constexpr int readChunkFrames = 8192;
}

AudioFilePlayerThread::AudioFilePlayerThread (std::unique_ptr<juce::AudioFormatReader> fileReader,
                                              juce::int64 firstFrame, float startGain)
    : juce::TimeSliceThread ("audioBufferer"),
      reader (std::move (fileReader)),
      startFrame (juce::jmax ((juce::int64) 0, firstFrame)),
      fileLength (reader != nullptr ? reader->lengthInSamples : 0),
      fileSampleRate (reader != nullptr ? reader->sampleRate : 0.0),
      readPosition (startFrame),
      envelope (startGain)
{
    jassert (reader != nullptr && reader->numChannels > 0);
}

AudioFilePlayerThread::~AudioFilePlayerThread()
{
    // Asked to stop and waited for: a slice reads one chunk at most, so the wait is short, and
    // the thread is never killed while it holds the reader.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
    removeTimeSliceClient (this);
}

void AudioFilePlayerThread::prepare (double outputRate, int maxBlockFrames)
{
    outputSampleRate = outputRate;
    maxBlock = juce::jmax (1, maxBlockFrames);

    // One second of the file ahead, and never less than the widest block can take at once.
    const int oneSecond = (int) fileSampleRate;
    const int widest = (int) std::ceil (maxBlock * getRatio (maxPitchRatio)) + 4;
    resampler.prepare (juce::jmax (oneSecond, 2 * widest), maxBlock);
    scratch.setSize (2, maxBlock);

    readyAtMs = juce::Time::getMillisecondCounter() + (juce::uint32) startDelayMs;
    addTimeSliceClient (this);
    startThread (juce::Thread::Priority::normal);
}

double AudioFilePlayerThread::getRatio (double pitchRatio) const noexcept
{
    if (outputSampleRate <= 0.0)
        return 1.0;

    return (double) (float) ((float) (fileSampleRate / outputSampleRate) * pitchRatio);
}

int AudioFilePlayerThread::useTimeSlice()
{
    if (readPosition >= fileLength)
    {
        resampler.markEndOfSource();
        return 500;
    }

    const int count = (int) juce::jmin ((juce::int64) juce::jmin (resampler.getFreeSpace(), readChunkFrames),
                                        fileLength - readPosition);

    if (count <= 0)
        return 10;

    const bool ok = resampler.write (count, [this] (juce::AudioBuffer<float>& ring, int start, int numFrames)
    {
        if (! reader->read (&ring, start, numFrames, readPosition, true, true))
            return false;

        readPosition += numFrames;
        return true;
    });

    // A file that cannot be read any further (removed from a network folder, cut short) ends
    // the playback where the readable part ends.
    if (! ok)
    {
        readPosition = fileLength;
        resampler.markEndOfSource();
        return 500;
    }

    return resampler.getFreeSpace() > 0 ? 1 : 20;
}

void AudioFilePlayerThread::render (juce::AudioBuffer<float>& buffer, int startSample, int numFrames,
                                    float gainBefore, float gainAfter, double pitchRatio) noexcept
{
    if (finished.load (std::memory_order_relaxed) || numFrames <= 0 || buffer.getNumChannels() == 0)
        return;

    if (! ready.load (std::memory_order_relaxed))
    {
        if ((juce::int32) (juce::Time::getMillisecondCounter() - readyAtMs) < 0)
            return;

        ready.store (true, std::memory_order_relaxed);
    }

    numFrames = juce::jmin (numFrames, maxBlock);
    const float gainStep = (gainAfter - gainBefore) / (float) numFrames;
    auto* left = scratch.getWritePointer (0);
    auto* right = scratch.getWritePointer (1);
    const int made = resampler.render (left, right, numFrames, getRatio (pitchRatio));

    const float step = isStopping() ? (float) (1.0 / (outputSampleRate * fadeSeconds)) : 0.0f;
    auto* out0 = buffer.getWritePointer (0, startSample);
    auto* out1 = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    for (int k = 0; k < made; ++k)
    {
        const float g = envelope * (gainBefore + gainStep * (float) (k + 1));

        if (out1 != nullptr)
        {
            out0[k] += left[k] * g;
            out1[k] += right[k] * g;
        }
        else
        {
            out0[k] += 0.5f * (left[k] + right[k]) * g;
        }

        envelope = juce::jmax (envelope - step, 0.0f);
    }

    if (envelope <= 0.0f || resampler.isDrained())
        finished.store (true, std::memory_order_release);
}

} // namespace tarq::sampler
