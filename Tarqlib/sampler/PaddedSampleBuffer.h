// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SamplerConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
#include <memory>

namespace tarq::sampler
{

/** The decoded frames of one sample file, with config::guardFrames silent frames before the first
    and after the last frame of every channel, so readers may address frames -guardFrames to
    length + guardFrames - 1 of a channel without a bounds test and read silence outside the data.

    All of it is zero when made; the loader fills the view, then the buffer is only read. It is
    shared by reference count between the audio data that loaded it and everything that reads it,
    so a reload (which makes a new buffer) never frees frames that a reader still holds.

    Threading: filled by one loading thread before anyone else reads it; read from any thread.
    The last reference must not be dropped on the audio thread (that frees memory).
*/
class PaddedSampleBuffer : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PaddedSampleBuffer>;

    static constexpr int guardFrames = config::guardFrames;

    /** A silent buffer, or null when the memory cannot be had. Sizes below 1 channel or 0 frames
        give null too. [not the audio thread] */
    static Ptr create (int numChannels, int lengthInFrames);

    /** The channels of the file's frames, frame 0 first; their pointers lie guardFrames into the
        storage. */
    juce::AudioBuffer<float>& getView() noexcept                { return view; }
    const juce::AudioBuffer<float>& getView() const noexcept    { return view; }

    /** Frame 0 of a channel. */
    const float* getReadPointer (int channel) const noexcept    { return channelPointers[channel]; }

    int getNumChannels() const noexcept                         { return numChannels; }
    int getLengthInFrames() const noexcept                      { return lengthInFrames; }

private:
    struct FreeDeleter { void operator() (float* p) const noexcept { std::free (p); } };

    PaddedSampleBuffer (int numChannels, int lengthInFrames, std::unique_ptr<float, FreeDeleter> storage);

    const int numChannels, lengthInFrames;
    std::unique_ptr<float, FreeDeleter> storage;
    juce::HeapBlock<float*> channelPointers;
    juce::AudioBuffer<float> view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaddedSampleBuffer)
};

} // namespace tarq::sampler
