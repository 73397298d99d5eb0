// SPDX-License-Identifier: GPL-3.0-or-later
// Saturation measured on sines, silence and constants: the identity settings, "threshold"
// without effect, the even harmonics and offset of "Full", the blocked constants of "Soft" and
// "Agressive", the mode values, the coefficients of the processed rate, and separate state
// for separate voices.

#include "FxTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/fx/dsp/SaturationDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;
using fx::saturation::Mode;

namespace
{
    constexpr double rate = 44100.0;

    // Sets the parameters, prepares, and processes a copy in blocks of 512. The input stays as it
    // was, so callers can compare the result with it.
    SSE2Buffer saturated (fx::Saturation& s, double type, double mix, const SSE2Buffer& input, double threshold = 0.0)
    {
        s.getTypeParameter().setValue (type);
        s.getMixParameter().setValue (mix);
        s.getThresholdParameter().setValue (threshold);
        s.prepareToPlay (rate, 512);
        auto frames = copyOf (input);
        processInBlocks (s, frames, 512);
        return frames;
    }

    /** A sine of the frequency on both channels. */
    SSE2Buffer sine (double hz, int numFrames, double amplitude = 1.0)
    {
        SSE2Buffer frames (numFrames);

        for (int i = 0; i < numFrames; ++i)
        {
            const double v = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
            frames[i] = { v, v };
        }

        return frames;
    }
}

TEST (Saturation, Parameters)
{
    fx::Saturation s;
    const auto all = s.getParameters();
    ASSERT_EQ (all.size(), 3);
    EXPECT_EQ (all[0]->getName(), "threshold");
    EXPECT_EQ (all[1]->getName(), "type");
    EXPECT_EQ (all[2]->getName(), "mix");
    EXPECT_EQ (s.getTypeParameter().getDisplayText(), "saturation type");
    // A new element is set to "Full" but with mix 0, which passes the signal unchanged.
    EXPECT_EQ (s.getTypeParameter().getValue(), 3.0);
    EXPECT_EQ (s.getMixParameter().getValue(), 0.0);
    EXPECT_EQ (s.getThresholdParameter().getMinimum(), -128.0);
    EXPECT_EQ (s.getThresholdParameter().getMaximum(), 128.0);

    juce::StringArray options;
    for (auto* o : s.getTypeParameter().getOptions())
        options.add (o->getName());

    // The order matters: an option's position is the parameter value that selects its mode, 0 for
    // "Off" up to 3 for "Full".
    EXPECT_EQ (options.joinIntoString ("|"), "Off|Soft|Agressive|Full");
}

TEST (Saturation, IdentitySettingsAndThresholdWithoutEffect)
{
    const auto input = makeNoise (4000, 0.9);

    for (double type : { 0.0, 1.0, 2.0, 3.0 })
    {
        SCOPED_TRACE (type);
        fx::Saturation off, dry;
        // There are two ways to the identity: type 0 at full mix, and each type at mix 0. Both
        // must return the input exactly.
        EXPECT_EQ (maxDifference (saturated (off, 0.0, 1.0, input), input), 0.0);
        EXPECT_EQ (maxDifference (saturated (dry, type, 0.0, input), input), 0.0);

        // The threshold is stored and shown, and nothing else.
        fx::Saturation low, high;
        const auto reference = saturated (low, type, 0.7, input, -128.0);
        EXPECT_EQ (maxDifference (saturated (high, type, 0.7, input, 128.0), reference), 0.0);

        // Makes sure the threshold comparison was not between two untouched signals. Type 0 is
        // left out because it does return its input.
        if (type != 0.0)
        {
            EXPECT_GT (maxDifference (reference, input), 1.0e-4);
        }
    }
}

TEST (Saturation, FullAddsAnOffsetAndEvenHarmonics)
{
    fx::Saturation silent;
    // Silence stays exactly silent, so the offset measured below comes from the signal and not
    // from the mode itself.
    EXPECT_EQ (maxDifference (saturated (silent, 3.0, 1.0, SSE2Buffer (4096)), SSE2Buffer (4096)), 0.0);

    // Two seconds of a full-scale 1 kHz sine; the second one is measured.
    const int n = (int) rate;
    fx::Saturation full;
    // One second holds exactly 1000 periods, so 1 kHz and 2 kHz fall on whole bins and do not leak
    // into each other, and a plain sine would average to zero.
    const auto out = saturated (full, 3.0, 1.0, sine (1000.0, 2 * n));
    const auto left = leftOf (out);

    double mean = 0.0;
    for (int i = n; i < 2 * n; ++i)
        mean += left[(size_t) i];

    EXPECT_GT (mean / n, 0.01);
    // -60 dB is an amplitude of 0.001. A pure sine has nothing at 2 kHz, so what is found there is
    // the second harmonic.
    EXPECT_GT (toDecibels (binAmplitude (left, n, n, 2000)), -60.0);
    EXPECT_NEAR (binAmplitude (left, n, n, 1000), 1.0, 0.2);
}

TEST (Saturation, SoftAndAgressiveBlockConstants)
{
    for (double type : { 1.0, 2.0 })
    {
        SCOPED_TRACE (type);
        // One second is ample for the DC blocker: with its pole at 0.999, 0.999 to the power 44100
        // is about 7e-20, far below the 1e-6 limit.
        SSE2Buffer constant ((int) rate);

        for (int i = 0; i < constant.getSize(); ++i)
            constant[i] = { 0.5, -0.8 };

        fx::Saturation s;
        const auto out = saturated (s, type, 1.0, constant);
        const auto& last = out[out.getSize() - 1];
        EXPECT_LT (std::abs (last.left), 1.0e-6);
        EXPECT_LT (std::abs (last.right), 1.0e-6);
    }
}

TEST (Saturation, ModeValues)
{
    struct Case { double value; Mode mode; };

    // Values outside the list are not clamped: -1.0 gives aggressive, not off, and 1.5 gives
    // aggressive as well.
    for (auto c : { Case { 0.0, Mode::off }, Case { 1.0, Mode::soft }, Case { 2.0, Mode::aggressive },
                    Case { 3.0, Mode::full }, Case { 1.5, Mode::aggressive }, Case { -1.0, Mode::aggressive } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (fx::saturation::modeForValue (c.value), c.mode);
    }

    // "Agressive" does not smooth: it differs from "Soft" on the same signal.
    const auto input = makeNoise (2048, 0.9);
    fx::Saturation soft, aggressive;
    EXPECT_GT (maxDifference (saturated (soft, 1.0, 1.0, input), saturated (aggressive, 2.0, 1.0, input)), 1.0e-3);
}

TEST (Saturation, CoefficientsFollowTheProcessedRate)
{
    fx::Saturation s;
    s.prepareToPlay (44100.0, 64);
    // The pole is 1 - 44.1 / rate and the fast smoother 22050 / rate, which makes 0.999 and 0.5
    // here.
    EXPECT_DOUBLE_EQ (s.getCoefficients().blockerPole, 0.999);
    EXPECT_DOUBLE_EQ (s.getCoefficients().fastSmoother, 0.5);
    EXPECT_DOUBLE_EQ (s.getCoefficients().slowLowPass, 0.01);

    // The element's own oversampling doubles the processed rate.
    s.getRealtimeOversampler().setRatio (1);
    // The ratio is a power of two, so 1 means twice the rate, 88200 Hz. The coefficients follow at
    // once, without another prepareToPlay.
    EXPECT_DOUBLE_EQ (s.getCoefficients().blockerPole, 1.0 - 44.1 / 88200.0);
    EXPECT_DOUBLE_EQ (s.getCoefficients().fastSmoother, 0.25);

    // At 22.05 kHz the fast smoothers reach exactly 1; below they stay there.
    EXPECT_EQ (fx::saturation::makeCoefficients (22050.0).fastSmoother, 1.0);
    // 22050 / 8000 would be about 2.76, so the value is held at 1.
    EXPECT_EQ (fx::saturation::makeCoefficients (8000.0).fastSmoother, 1.0);
    // This one is 4410 / 8000 and still below 1, so it is not held.
    EXPECT_EQ (fx::saturation::makeCoefficients (8000.0).softSmoother, 0.55125);

    // A rate change clears u0-u3 and keeps the DC blockers.
    s.getTypeParameter().setValue (1.0);
    s.getMixParameter().setValue (1.0);
    auto frames = makeNoise (512);
    // Gives the state pairs some content first; otherwise cleared and kept pairs could look the
    // same.
    s.processStereoBlock (frames);
    // A copy, taken before the ratio changes, because the pointer leads to the live state.
    const auto before = std::vector<routing::SSE2Frame> (s.getStatePairs(), s.getStatePairs() + 8);
    s.getRealtimeOversampler().setRatio (0);

    for (int p = 0; p < 8; ++p)
    {
        SCOPED_TRACE (p);
        // Pairs 0 to 3 must be zero and pairs 4 to 7 exactly as they were.
        EXPECT_EQ (s.getStatePairs()[p].left, p < 4 ? 0.0 : before[(size_t) p].left);
    }
}

TEST (Saturation, VoicesKeepSeparateState)
{
    // A per-voice chain gives each voice its own run of the element's state pairs.
    fx::Saturation s;
    s.getTypeParameter().setValue (1.0);
    s.getMixParameter().setValue (1.0);
    s.prepareToPlay (rate, 256);

    const auto voiceA = makeNoise (256 * 8, 0.7, 1);
    const auto voiceB = makeNoise (256 * 8, 0.9, 2);

    // Renders one block of 256 frames with the given state; block 3 is frames 768 to 1023. All
    // three runs share the one element, so the state passed in is all that tells them apart.
    auto render = [&s] (const SSE2Buffer& input, int block, std::vector<routing::SSE2Frame>& state)
    {
        SSE2Buffer frames (256);
        std::copy (input.getFrames() + block * 256, input.getFrames() + (block + 1) * 256, frames.getFrames());
        s.process (frames, state.data());
        return frames;
    };

    std::vector<routing::SSE2Frame> alone (8), a (8), b (8);
    // Each run of pairs is reset before its first block, so "alone" and "a" start equal.
    s.resetState (alone.data());
    s.resetState (a.data());
    s.resetState (b.data());

    for (int block = 0; block < 8; ++block)
    {
        SCOPED_TRACE (block);
        // Voice A is rendered twice per block, each time with its own state, and then voice B. If
        // the element carried anything from call to call outside those states, the second run
        // would start elsewhere and the exact comparison would fail.
        const auto reference = render (voiceA, block, alone);
        const auto withB = render (voiceA, block, a);
        render (voiceB, block, b);
        EXPECT_EQ (maxDifference (withB, reference), 0.0);
    }
}
