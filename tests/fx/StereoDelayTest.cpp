// SPDX-License-Identifier: GPL-3.0-or-later
// The stereo delay measured with impulses and noise: delay times of v^2 seconds per channel,
// silence at first, the untouched block at 0, lengths changed between blocks against a plain
// model of the line, and the same time at every factor of the element's own oversampling.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/StereoDelay.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 48000.0;

    /** The index of the largest absolute sample of one lane. */
    int peakOf (const SSE2Buffer& frames, double routing::SSE2Frame::* lane)
    {
        int best = 0;

        for (int i = 1; i < frames.getSize(); ++i)
            if (std::abs (frames[i].*lane) > std::abs (frames[best].*lane))
                best = i;

        return best;
    }

    /** The line as a plain model: per frame i = index mod d; out = line[i]; line[i] = in;
        index = i + 1. */
    struct ModelLine
    {
        std::vector<double> samples = std::vector<double> ((size_t) rate, 0.0);
        int index = 0;

        double step (double in, int d)
        {
            if (d == 0)
                return in;

            const int i = index % d;
            const double out = samples[(size_t) i];
            samples[(size_t) i] = in;
            index = i + 1;
            return out;
        }
    };
}

TEST (StereoDelay, DelaysEachChannelBySquaredSeconds)
{
    struct Case { double left, right; int leftFrames, rightFrames; };

    for (auto c : { Case { 0.5, 0.0, 12000, 0 }, Case { 1.0, 0.0, 48000, 0 }, Case { 0.0, 0.25, 0, 3000 },
                    Case { 0.5, 0.75, 12000, 27000 } })
    {
        SCOPED_TRACE (juce::String (c.left) + " " + juce::String (c.right));
        fx::StereoDelay delay;
        delay.getLeftParameter().setValue (c.left);
        delay.getRightParameter().setValue (c.right);
        delay.prepareToPlay (rate, 512);
        EXPECT_EQ (delay.getLineLength(), 48000);

        SSE2Buffer frames (49000);
        frames[0] = { -0.5, 1.0 };
        processInBlocks (delay, frames, 512);

        for (int i = 0; i < frames.getSize(); ++i)
        {
            ASSERT_EQ (frames[i].left, i == c.leftFrames ? 1.0 : 0.0) << i;
            ASSERT_EQ (frames[i].right, i == c.rightFrames ? -0.5 : 0.0) << i;
        }
    }
}

TEST (StereoDelay, ZeroLeavesTheBlockUntouchedAndTheFirstOutputsAreSilent)
{
    fx::StereoDelay delay;
    delay.prepareToPlay (rate, 256);
    const auto input = makeNoise (2000);
    auto frames = copyOf (input);
    processInBlocks (delay, frames, 256);
    EXPECT_EQ (maxDifference (frames, input), 0.0);

    // 0.1 gives trunc (0.01 x 48000) = 480 frames (0.1 is held in single precision).
    delay.getLeftParameter().setValue (0.1);
    delay.prepareToPlay (rate, 256);
    frames = copyOf (input);
    processInBlocks (delay, frames, 256);

    const int d = (int) ((double) 0.1f * (double) 0.1f * rate);
    ASSERT_EQ (d, 480);

    for (int i = 0; i < frames.getSize(); ++i)
    {
        ASSERT_EQ (frames[i].left, i < d ? 0.0 : input[i - d].left) << i;
        ASSERT_EQ (frames[i].right, input[i].right) << i;
    }
}

TEST (StereoDelay, ChangedLengthsCarryOnFromTheWriteIndexWithoutClearing)
{
    fx::StereoDelay delay;
    delay.prepareToPlay (rate, 1024);
    const auto input = makeNoise (40000);

    // Block lengths and settings as an automated host might send them: shorter, longer,
    // off, on again.
    struct Step { int frames; double left, right; };
    const Step steps[] = { { 12345, 0.5, 0.3 }, { 1000, 0.25, 0.3 }, { 777, 0.25, 0.1 }, { 5000, 0.6, 0.0 },
                           { 3000, 0.2, 0.45 }, { 9000, 0.5, 0.45 } };

    ModelLine left, right;
    int position = 0;

    for (const auto& s : steps)
    {
        SCOPED_TRACE (position);
        delay.getLeftParameter().setValue (s.left);
        delay.getRightParameter().setValue (s.right);
        const int dL = (int) ((double) (float) s.left * (double) (float) s.left * rate);
        const int dR = (int) ((double) (float) s.right * (double) (float) s.right * rate);

        // Several host blocks per step.
        SSE2Buffer frames (s.frames);
        std::copy (input.getFrames() + position, input.getFrames() + position + s.frames, frames.getFrames());
        processInBlocks (delay, frames, 1024);

        for (int i = 0; i < s.frames; ++i)
        {
            const auto& in = input[position + i];
            const double expectedLeft = left.step (in.left, dL);
            const double expectedRight = right.step (in.right, dR);

            // The model steps per frame, the element per block: equal only when a block does
            // not change the length inside it, which holds here.
            ASSERT_EQ (frames[i].left, expectedLeft) << i;
            ASSERT_EQ (frames[i].right, expectedRight) << i;
        }

        position += s.frames;
    }
}

/** An impulse at frame 100 through a stereo delay at the oversampling ratio and mode. */
static SSE2Buffer delayedImpulse (double left, double right, int ratio, int mode, int& lineLength)
{
    fx::StereoDelay delay;
    delay.getLeftParameter().setValue (left);
    delay.getRightParameter().setValue (right);
    delay.getRealtimeOversampler().setRatio (ratio);
    delay.getRealtimeOversampler().setMode (mode);
    delay.prepareToPlay (rate, 512);
    lineLength = delay.getLineLength();

    SSE2Buffer frames (16000);
    frames[100] = { 0.5, 1.0 };
    processInBlocks (delay, frames, 512);
    return frames;
}

TEST (StereoDelay, KeepsItsTimeToTheFrameAtEveryOversamplingFactor)
{
    struct Case { int ratio, mode; };

    for (auto c : { Case { 0, 1 }, Case { 1, 1 }, Case { 2, 1 }, Case { 1, 0 }, Case { 2, 0 } })
    {
        SCOPED_TRACE ("ratio " + juce::String (c.ratio) + " mode " + juce::String (c.mode));
        int lineLength = 0, unused = 0;
        const auto delayed = delayedImpulse (0.5, 0.25, c.ratio, c.mode, lineLength);
        EXPECT_EQ (lineLength, 48000 << c.ratio);

        // The same path without a delay: what the oversampler alone makes of the impulse.
        const auto through = delayedImpulse (0.0, 0.0, c.ratio, c.mode, unused);

        // 0.25 s and 0.0625 s of the host's rate, to the frame.
        for (int i = 0; i + 12000 < delayed.getSize(); ++i)
        {
            ASSERT_NEAR (delayed[i + 12000].left, through[i].left, 1.0e-12) << i;
            ASSERT_NEAR (delayed[i + 3000].right, through[i].right, 1.0e-12) << i;
        }

        EXPECT_GT (std::abs (delayed[peakOf (delayed, &routing::SSE2Frame::left)].left), 0.5);
    }
}

TEST (StereoDelay, ChangingTheFactorAfterPreparingKeepsTheTime)
{
    fx::StereoDelay delay;
    delay.getLeftParameter().setValue (0.5);
    delay.prepareToPlay (rate, 512);
    delay.getRealtimeOversampler().setRatio (2);
    EXPECT_EQ (delay.getLineLength(), 4 * 48000);

    SSE2Buffer frames (14000);
    frames[100] = { 0.0, 1.0 };
    processInBlocks (delay, frames, 512);
    EXPECT_EQ (peakOf (frames, &routing::SSE2Frame::left), 100 + 12000 + delay.getLatencySamples());
}
