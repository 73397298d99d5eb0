// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/ReadAheadResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace tarq::sampler
{

/** One playback of a file player: the file is read ahead (one second) on its own "audioBufferer"
    time-slice thread and played through a linear-ratio resampler, silent for its first 100 ms so
    that the reader can fill ahead. A stop fades it out over 10 ms; it is finished when it has
    faded out or played to the end of the file, and its player deletes it then.

    Threading: made, prepared and deleted on the message thread (the destructor waits for its
    reading thread, which it has signalled); render() belongs to the audio thread and allocates
    nothing, never waits; stop() and the queries may be called from any thread.
*/
class AudioFilePlayerThread : private juce::TimeSliceThread,
                              private juce::TimeSliceClient
{
public:
    /** How long a new playback stays silent while its reader fills ahead. */
    static constexpr int startDelayMs = 100;

    /** The length of the fade after a stop. */
    static constexpr double fadeSeconds = 0.01;

    /** The widest tuning a playback is prepared for (+48 semitones). */
    static constexpr double maxPitchRatio = 16.0;

    /** Takes the reader (which must have at least one channel) and starts reading at the start
        frame; the first block after the start delay plays at startGain. */
    AudioFilePlayerThread (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 startFrame,
                           float startGain);

    /** Stops the reading thread, waiting for it. */
    ~AudioFilePlayerThread() override;

    /** Sizes the stages for the output rate and the largest block, then starts reading ahead.
        [message thread], before the playback is handed to the audio thread */
    void prepare (double outputSampleRate, int maxBlockFrames);

    /** Adds the next numFrames (at most the prepared block size) to the first two channels of the
        buffer from startSample on, with the tuning's pitch ratio, times a gain that moves in a
        straight line from gainBefore (the gain just before the first frame) to gainAfter (the
        gain at the last frame). [audio thread] */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numFrames, float gainBefore,
                 float gainAfter, double pitchRatio) noexcept;

    /** Starts the fade-out. [any thread] */
    void stop() noexcept                                { stopping.store (true, std::memory_order_relaxed); }

    bool isStopping() const noexcept                    { return stopping.load (std::memory_order_relaxed); }
    bool isReady() const noexcept                       { return ready.load (std::memory_order_relaxed); }

    /** Whether it has faded out or played the whole file: it makes no sound any more. */
    bool isFinished() const noexcept                    { return finished.load (std::memory_order_acquire); }

    /** The next frame of the file that the playback reads. [any thread] */
    juce::int64 getPlayPosition() const noexcept        { return startFrame + resampler.getFramesConsumed(); }

    /** The resampling ratio for a tuning: file rate over output rate, times the pitch ratio, in
        single precision. */
    double getRatio (double pitchRatio) const noexcept;

    double getFileSampleRate() const noexcept           { return fileSampleRate; }
    juce::int64 getFileLength() const noexcept          { return fileLength; }
    float getEnvelope() const noexcept                  { return envelope; }

    /** Blocks that met an empty read-ahead before their end. [any thread] */
    int getUnderrunCount() const noexcept               { return resampler.getUnderrunCount(); }

    /** Frames read ahead now. [any thread] */
    int getNumBuffered() const noexcept                 { return resampler.getNumBuffered(); }

private:
    int useTimeSlice() override;

    std::unique_ptr<juce::AudioFormatReader> reader;
    const juce::int64 startFrame;
    const juce::int64 fileLength;
    const double fileSampleRate;
    juce::int64 readPosition;                           // reading thread only

    dsp::ReadAheadResampler resampler;
    juce::AudioBuffer<float> scratch;                   // the resampled block, audio thread only
    double outputSampleRate = 0.0;
    int maxBlock = 0;
    juce::uint32 readyAtMs = 0;
    float envelope;                                     // audio thread only

    std::atomic<bool> ready { false }, stopping { false }, finished { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerThread)
};

} // namespace tarq::sampler
