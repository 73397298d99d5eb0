// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarq::sampler::dsp
{

/** The streaming stage of a file playback: a ring of stereo frames that a reading thread fills
    ahead and the audio thread drains through a linear-interpolating resampler.

    The ring is a single-producer, single-consumer FIFO without locks: the reader writes whole
    spans and publishes them, the audio thread reads what has been published. When the reader
    falls behind, the audio thread plays silence for the rest of the block (an underrun, counted)
    and resumes where it stopped; the file position never skips.

    Threading: prepare() before both sides run [message thread]; the write side belongs to the
    reading thread, the read side to the audio thread (allocates nothing, never waits); the
    counters may be read from any thread.
*/
class ReadAheadResampler
{
public:
    ReadAheadResampler() = default;

    /** Sizes the ring and the output scratch; resets everything. [message thread] */
    void prepare (int ringFrames, int maxBlockFrames);

    //==============================================================================
    // The reading side. [reading thread]

    /** Frames that can be written now. */
    int getFreeSpace() const noexcept                   { return fifo.getFreeSpace(); }

    /** Lets fill write count frames into the ring through one or two spans: fill (buffer,
        startIndex, numFrames) writes frames at those indices of the ring's two channels and
        answers false when the source failed. Answers false when fill did. */
    template <typename Fill>
    bool write (int count, Fill&& fill)
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (count, start1, size1, start2, size2);
        bool ok = size1 == 0 || fill (ring, start1, size1);
        ok = ok && (size2 == 0 || fill (ring, start2, size2));

        if (ok)
            fifo.finishedWrite (size1 + size2);

        return ok;
    }

    /** No more frames will come (the file has ended or cannot be read any more). */
    void markEndOfSource() noexcept                     { sourceEnded.store (true, std::memory_order_release); }

    //==============================================================================
    // The audio side. [audio thread]

    /** Writes numFrames resampled frames (at most the prepared block size) into the two output
        channels; frames past the end of the source or past the buffered ones are zero. Each
        output frame steps ratio frames through the source. Answers the frames made from data. */
    int render (float* left, float* right, int numFrames, double ratio) noexcept;

    /** Whether every frame of the source has been played (the source ended and the ring is empty). */
    bool isDrained() const noexcept                     { return drained.load (std::memory_order_acquire); }

    //==============================================================================
    /** Frames the resampler has taken from the ring so far. [any thread] */
    juce::int64 getFramesConsumed() const noexcept      { return consumed.load (std::memory_order_relaxed); }

    /** Frames buffered ahead now. [any thread] */
    int getNumBuffered() const noexcept                 { return fifo.getNumReady(); }

    /** Blocks that found the ring empty before their end. [any thread] */
    int getUnderrunCount() const noexcept               { return underruns.load (std::memory_order_relaxed); }

private:
    juce::AbstractFifo fifo { 1 };
    juce::AudioBuffer<float> ring;

    // Resampler state, audio thread only: the two frames between which the output lies.
    float previous[2] {}, next[2] {};
    double fraction = 0.0;
    int framesHeld = 0;                 // 0, 1 or 2 frames primed into previous/next
    bool tailAdded = false;             // the silent frame after the source's end is in next

    std::atomic<bool> sourceEnded { false }, drained { false };
    std::atomic<juce::int64> consumed { 0 };
    std::atomic<int> underruns { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadAheadResampler)
};

} // namespace tarq::sampler::dsp
