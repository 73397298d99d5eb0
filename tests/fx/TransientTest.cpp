// SPDX-License-Identifier: GPL-3.0-or-later
// The transient shaper measured on steps, decaying tails and quiet floors: identity at 0,
// unity gain on silence, the onset boost and cut, the sustain's direction and its +24 dB cap.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/Transient.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 44100.0;

    SSE2Buffer shaped (double attack, double sustain, const SSE2Buffer& input, int blockSize = 128)
    {
        fx::Transient t;
        t.getAttackParameter().setValue (attack);
        t.getSustainParameter().setValue (sustain);
        t.prepareToPlay (rate, blockSize);
        auto frames = copyOf (input);
        processInBlocks (t, frames, blockSize);
        return frames;
    }

    /** A 5 ms burst of noise at full scale, then a tail decaying by 60 dB a second. */
    SSE2Buffer hitAndTail (int numFrames)
    {
        auto frames = makeNoise (numFrames, 1.0, 3);

        for (int i = 0; i < numFrames; ++i)
        {
            const double t = i / rate;
            const double envelope = t < 0.005 ? 1.0 : 0.5 * std::pow (10.0, -3.0 * (t - 0.005));
            frames[i].left *= envelope;
            frames[i].right *= envelope;
        }

        return frames;
    }
}

TEST (Transient, Parameters)
{
    fx::Transient t;
    const auto all = t.getParameters();
    ASSERT_EQ (all.size(), 2);
    EXPECT_EQ (all[0]->getName(), "attack");
    EXPECT_EQ (all[1]->getName(), "sustain");
    EXPECT_EQ (t.getAttackParameter().getStyleName(), "attack");
    EXPECT_EQ (t.getSustainParameter().getStyleName(), "release");
    EXPECT_EQ (t.getAttackParameter().getMinimum(), -1.0);
    EXPECT_EQ (t.getSustainParameter().getMaximum(), 1.0);
    EXPECT_EQ (t.getStagesParameter().getName(), "stages");
    EXPECT_EQ (t.getStatePairCount(), 3);

    t.prepareToPlay (rate, 64);
    EXPECT_DOUBLE_EQ (t.getCoefficients().medium, std::exp (-30.0 / rate));
    EXPECT_DOUBLE_EQ (t.getCoefficients().fast, std::exp (-1250.0 / rate));
    EXPECT_DOUBLE_EQ (t.getCoefficients().slow, std::exp (-3.0 / rate));
}

TEST (Transient, NeutralSettingsAndSilenceLeaveTheSignal)
{
    const auto input = hitAndTail (20000);
    EXPECT_EQ (maxDifference (shaped (0.0, 0.0, input), input), 0.0);

    // Two seconds of silence: the followers rest at their floor, the ratios at 1 and the gain
    // with them, so a sample far below the floor passes at its level.
    SSE2Buffer quiet (2 * (int) rate + 1);
    quiet[quiet.getSize() - 1] = { 1.0e-300, -1.0e-300 };
    const auto out = shaped (1.0, 1.0, quiet);

    for (int i = 0; i < quiet.getSize() - 1; ++i)
        ASSERT_EQ (out[i].left, 0.0) << i;

    EXPECT_NEAR (out[quiet.getSize() - 1].left / quiet[quiet.getSize() - 1].left, 1.0, 1.0e-9);
}

TEST (Transient, AttackBoostsOrCutsTheOnset)
{
    SSE2Buffer step (256);

    for (int i = 0; i < step.getSize(); ++i)
        step[i] = { 1.0, 1.0 };

    struct Case { double attack, firstGain; };

    for (auto c : { Case { 1.0, 6.411 }, Case { -1.0, 0.1560 }, Case { 0.5, std::sqrt (6.411) } })
    {
        SCOPED_TRACE (c.attack);
        const auto out = shaped (c.attack, 0.0, step);
        EXPECT_NEAR (out[0].left, c.firstGain, 5.0e-4);
        EXPECT_EQ (out[0].left, out[0].right);

        // Later the fast follower meets the medium one and the gain returns to 1.
        EXPECT_LT (std::abs (out[255].left - 1.0), std::abs (out[0].left - 1.0));
    }
}

TEST (Transient, SustainRaisesOrLowersTheTail)
{
    const int n = (int) rate;
    const auto input = hitAndTail (n);
    const double tail = rmsOfLeft (input, n / 2, n / 2);

    EXPECT_GT (rmsOfLeft (shaped (0.0, 1.0, input), n / 2, n / 2), 2.0 * tail);
    EXPECT_LT (rmsOfLeft (shaped (0.0, -1.0, input), n / 2, n / 2), 0.5 * tail);
}

TEST (Transient, TheSustainGainStopsAtTwentyFourDecibels)
{
    // A 0 dBFS hit of 50 ms, then a noise floor at -120 dBFS.
    const int n = 2 * (int) rate;
    auto input = makeNoise (n, 1.0e-6, 5);

    for (int i = 0; i < (int) (0.05 * rate); ++i)
        input[i] = { i % 2 == 0 ? 1.0 : -1.0, i % 2 == 0 ? -1.0 : 1.0 };

    const auto out = shaped (0.0, 1.0, input);
    double largest = 0.0;

    for (int i = (int) (0.05 * rate); i < n; ++i)
        if (input[i].left != 0.0)
            largest = std::max (largest, std::abs (out[i].left / input[i].left));

    EXPECT_LE (largest, std::pow (10.0, 24.0 / 20.0) * (1.0 + 1.0e-12));

    // The cap is what holds it: the tail does reach it.
    EXPECT_GT (largest, 0.99 * std::pow (10.0, 24.0 / 20.0));
}
