// SPDX-License-Identifier: GPL-3.0-or-later
// The sample reducer: identity at and above the sample rate, the hold pattern at half the rate,
// silence at 0 Hz, the ratio following the rate, and a bad held frame forgotten.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/SampleReducer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    SSE2Buffer reduced (fx::SampleReducer& reducer, double sampleRate, double targetHz, const SSE2Buffer& input,
                        int blockSize = 100)
    {
        reducer.getRateParameter().setValue (targetHz);
        reducer.prepareToPlay (sampleRate, blockSize);
        auto frames = copyOf (input);
        processInBlocks (reducer, frames, blockSize);
        return frames;
    }
}

TEST (SampleReducer, ParametersAndName)
{
    fx::SampleReducer reducer;
    auto& rate = reducer.getRateParameter();
    EXPECT_EQ (reducer.getName(), "Reducer");
    EXPECT_EQ (reducer.getStatePairCount(), 2);
    EXPECT_EQ (rate.getName(), "rate");
    EXPECT_EQ (rate.getMinimum(), 0.0);
    EXPECT_EQ (rate.getMaximum(), 44100.0);
    EXPECT_EQ (rate.getDefaultValue(), 44100.0);
    EXPECT_EQ (rate.getValue(), 44100.0);

    // The ratio follows the value and the rate; the maximum stays 44100 Hz at every rate.
    reducer.prepareToPlay (48000.0, 64);
    EXPECT_DOUBLE_EQ (rate.getRatio(), 44100.0 / 48000.0);
    rate.setValue (11025.0);
    EXPECT_DOUBLE_EQ (rate.getRatio(), 11025.0 / 48000.0);
    reducer.prepareToPlay (96000.0, 64);
    EXPECT_DOUBLE_EQ (rate.getRatio(), 11025.0 / 96000.0);
    EXPECT_EQ (rate.getMaximum(), 44100.0);
}

TEST (SampleReducer, HoldPatterns)
{
    const auto input = makeRamp (1000);

    struct Case { const char* name; double sampleRate, target; };

    for (auto c : { Case { "same rate", 44100.0, 44100.0 }, Case { "above the rate", 22050.0, 44100.0 } })
    {
        SCOPED_TRACE (c.name);
        fx::SampleReducer reducer;
        EXPECT_EQ (maxDifference (reduced (reducer, c.sampleRate, c.target, input), input), 0.0);
    }

    // Half the rate: frames 1, 3, 5 ... are captured, across block boundaries too (odd blocks).
    fx::SampleReducer half;
    const auto out = reduced (half, 44100.0, 22050.0, input, 37);
    EXPECT_EQ (out[0].left, 0.0);
    EXPECT_EQ (out[0].right, 0.0);

    for (int i = 1; i < out.getSize(); ++i)
    {
        const int captured = i % 2 == 1 ? i : i - 1;
        ASSERT_EQ (out[i].left, input[captured].left) << i;
        ASSERT_EQ (out[i].right, input[captured].right) << i;
    }

    fx::SampleReducer stopped;
    const auto silent = reduced (stopped, 44100.0, 0.0, input);
    EXPECT_EQ (maxDifference (silent, SSE2Buffer (1000)), 0.0);

    // The default setting resamples at 48 kHz.
    fx::SampleReducer fixed;
    fixed.prepareToPlay (48000.0, 100);
    auto frames = copyOf (input);
    processInBlocks (fixed, frames, 100);
    EXPECT_GT (maxDifference (frames, input), 0.0);
}

TEST (SampleReducer, ABadHeldFrameIsForgotten)
{
    fx::SampleReducer reducer;
    reducer.prepareToPlay (44100.0, 64);

    SSE2Buffer block (64);
    block[63] = { std::nan (""), std::numeric_limits<double>::infinity() };
    reducer.processStereoBlock (block);

    // Nothing is captured any more: the hold plays silence, not the bad frame.
    reducer.getRateParameter().setValue (0.0);
    auto next = makeRamp (64);
    reducer.processStereoBlock (next);
    EXPECT_TRUE (allFinite (next));
    EXPECT_EQ (maxDifference (next, SSE2Buffer (64)), 0.0);
}
