// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MultiClientAudioSampleBuffer.h"
#include "SSE2Buffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tarq::routing
{

/** What an audio node keeps for rendering at a raised rate: its planar channels (the base class),
    the factor, two mono scratch buffers and, per stereo pair, one block of frames at the
    oversampled rate and one at the base rate. Everything is sized in prepare(); nothing shrinks.

    Threading: prepare() allocates [message thread]; the accessors are real-time safe.
*/
class OverSampledBuffer : public MultiClientAudioSampleBuffer<float>
{
public:
    OverSampledBuffer();

    int getFactor() const noexcept                      { return factor; }

    /** Sizes channels, scratch buffers and frame blocks for blocks of up to maxBaseSamples at the
        base rate and the given factor (at least 1); stores the factor. */
    void prepare (int numChannels, int maxBaseSamples, int newFactor);

    /** One of the two mono scratch buffers (index 0 or 1), sized to the oversampled block. */
    juce::AudioBuffer<float>& getScratch (int index) noexcept   { return index == 0 ? scratch0 : scratch1; }

    /** The number of stereo pairs that have frame blocks. */
    int getNumPairBlocks() const noexcept               { return (int) oversampledBlocks.size(); }

    SSE2Buffer& getOversampledBlock (int pair) noexcept { return *oversampledBlocks[(size_t) pair]; }
    SSE2Buffer& getBaseBlock (int pair) noexcept        { return *baseBlocks[(size_t) pair]; }

private:
    int factor = 1;
    juce::AudioBuffer<float> scratch0 { 1, 0 }, scratch1 { 1, 0 };
    std::vector<std::unique_ptr<SSE2Buffer>> oversampledBlocks, baseBlocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverSampledBuffer)
};

} // namespace tarq::routing
