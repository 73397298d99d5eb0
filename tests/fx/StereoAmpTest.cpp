// SPDX-License-Identifier: GPL-3.0-or-later
// The stereo amp measured on a sine: volume, balance pan (+1 on the right channel), mid and
// side, modulated values, the static stage of buses and the amp inside an oversampled pass.

#include "FxTestHelpers.h"
#include "routing/RoutingTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/fx/dsp/StereoAmpDsp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // The shared input puts 10 sine cycles into these 480 frames, so one cycle is 48 frames, or 1
    // kHz at this rate. Whole cycles keep an RMS over the full block independent of phase.
    constexpr double rate = 48000.0;
    constexpr int n = 480;

    /** Left a sine, right a cosine at half amplitude: the channels differ everywhere. */
    SSE2Buffer input()      { return makeStereoSine (n, 10.0, 1.0, 0.5); }

    // Prepares the amp, then runs a fresh copy of the input through it as a single block,
    // processed in place. Parameters have to be set before the call, because callers compare from
    // frame 0 on and expect the set gains there already.
    SSE2Buffer render (fx::StereoAmp& amp)
    {
        amp.prepareToPlay (rate, n);
        auto block = input();
        amp.processStereoBlock (block);
        return block;
    }
}

TEST (StereoAmp, Parameters)
{
    fx::StereoAmp amp;
    const auto all = amp.getParameters();

    ASSERT_EQ (all.size(), 4);
    EXPECT_EQ (all[0]->getName(), "volume");
    EXPECT_EQ (all[1]->getName(), "pan");
    EXPECT_EQ (all[2]->getName(), "mid");
    EXPECT_EQ (all[3]->getName(), "side");
    EXPECT_EQ (amp.getMidParameter().getStyleName(), "c_mid");
    EXPECT_EQ (amp.getSideParameter().getStyleName(), "c_side");
    // The depth runs from 0 to 1 because a volume source scales the gain instead of adding
    // decibels, as the modulated volume test below measures.
    EXPECT_EQ (amp.getVolumeParameter().getDepthMinimum(), 0.0f);
    EXPECT_EQ (amp.getVolumeParameter().getDepthMaximum(), 1.0f);
    EXPECT_EQ (amp.getVolumeParameter().getMinimum(), -128.0);
    EXPECT_EQ (amp.getVolumeParameter().getMaximum(), 128.0);
    EXPECT_EQ (amp.getStatePairCount(), 0);
    EXPECT_EQ (amp.getLatencySamples(), 0);
    EXPECT_EQ (amp.getDryDelaySamples(), 0);
}

TEST (StereoAmp, FormulasOnASine)
{
    // Expected output from the input frame (L, R): a function per case.
    struct Case
    {
        const char* name;
        double volumeDb, pan, mid, side;
        // Plain function pointers accept only lambdas without captures, so a case writes its
        // constants out again in its formulas instead of reading volumeDb or pan.
        double (*left) (double l, double r);
        double (*right) (double l, double r);
    };

    // Mid is 0.5 (l + r) and side 0.5 (l - r); left is their sum, right their difference, then
    // balance and volume multiply. In the last case l = 1, r = 0 gives left 1.25 x 1.4125 x 0.5 x
    // 1.5 = 1.324 and right 0.75 x 1.4125 x 0.5 x 0.5 = 0.265.
    const Case cases[] = {
        { "neutral", 0, 0, 1, 1, [] (double l, double) { return l; }, [] (double, double r) { return r; } },
        { "side 0: mono", 0, 0, 1, 0, [] (double l, double r) { return 0.5 * (l + r); }, [] (double l, double r) { return 0.5 * (l + r); } },
        { "mid 0", 0, 0, 0, 1, [] (double l, double r) { return 0.5 * (l - r); }, [] (double l, double r) { return -0.5 * (l - r); } },
        { "pan +1: right only, doubled", 0, 1, 1, 1, [] (double, double) { return 0.0; }, [] (double, double r) { return 2.0 * r; } },
        { "pan -1: left only, doubled", 0, -1, 1, 1, [] (double l, double) { return 2.0 * l; }, [] (double, double) { return 0.0; } },
        { "pan 0.5", 0, 0.5, 1, 1, [] (double l, double) { return 0.5 * l; }, [] (double, double r) { return 1.5 * r; } },
        { "volume -6 dB", -6, 0, 1, 1, [] (double l, double) { return l * std::pow (10.0, -6.0 / 20.0); },
                                       [] (double, double r) { return r * std::pow (10.0, -6.0 / 20.0); } },
        { "side 0.5, pan -0.25, +3 dB", 3, -0.25, 1, 0.5,
          [] (double l, double r) { return 1.25 * std::pow (10.0, 3.0 / 20.0) * 0.5 * ((l + r) + 0.5 * (l - r)); },
          [] (double l, double r) { return 0.75 * std::pow (10.0, 3.0 / 20.0) * 0.5 * ((l + r) - 0.5 * (l - r)); } },
    };

    const auto in = input();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new amp per case keeps the settings and gain state of one case out of the next.
        fx::StereoAmp amp;
        amp.getVolumeParameter().setValue (c.volumeDb);
        amp.getPanParameter().setValue (c.pan);
        amp.getMidParameter().setValue (c.mid);
        amp.getSideParameter().setValue (c.side);
        const auto out = render (amp);

        // Steps of 7 share no factor with the 48-frame cycle, so the 69 frames checked still land
        // on every phase of the sine.
        for (int i = 0; i < n; i += 7)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (out[i].left, c.left (in[i].left, in[i].right), 1.0e-6);
            EXPECT_NEAR (out[i].right, c.right (in[i].left, in[i].right), 1.0e-6);
        }
    }
}

TEST (StereoAmp, NeutralSettingsLeaveTheSignalAsItIs)
{
    // Mid and side are taken apart and put back together: equal up to the last bit.
    fx::StereoAmp amp;
    const auto out = render (amp);
    // render works on its own copy, so the reference is simply built again. Halving the sum and
    // the difference and adding them back can round, hence a bound of a few units in the last
    // place instead of equality.
    EXPECT_LT (maxDifference (out, input()), 1.0e-15);
}

TEST (StereoAmp, PanPlusOneIsTheRightChannelAtTheOutput)
{
    // Through the float path as a host buffer sees it: channel 1 is the right output.
    fx::StereoAmp amp;
    amp.getPanParameter().setValue (1.0);
    amp.prepareToPlay (rate, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, 0.5f);
    }

    amp.processBuffer (buffer);
    // The magnitude is the largest absolute sample, so 0 here means that the whole left channel is
    // silent. On the right 0.5 x 2 = 1, which float holds exactly, so both checks can ask for
    // equality.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 1.0f);
}

TEST (StereoAmp, VeryLowVolumeIsNotSilence)
{
    fx::StereoAmp amp;
    amp.getVolumeParameter().setValue (-128.0);
    const auto out = render (amp);
    const auto in = input();

    // -128 dB is a factor of about 4.0e-7. The tolerance of 1e-12 is far below that, so an output
    // of 0 would fail here as well as in the next check: the bottom of the range is a real gain,
    // not a mute.
    EXPECT_NEAR (rmsOfLeft (out, 0, n) / rmsOfLeft (in, 0, n), std::pow (10.0, -128.0 / 20.0), 1.0e-12);
    EXPECT_GT (rmsOfLeft (out, 0, n), 0.0);
}

TEST (StereoAmp, ModulatedPanBeyondTheRangeGivesTheClampedGains)
{
    // Pan 0 plus a source of 1.5 at depth 1: right gain 2, left gain 0; minus: the reverse.
    for (double s : { 1.5, -1.5 })
    {
        SCOPED_TRACE (s);
        fx::StereoAmp amp;
        ElementModulation modulation (amp, rate, n);
        // The source is connected before the amp is prepared, and its values are rendered before
        // the block that uses them.
        modulation.connect (amp.getPanParameter(), 1.0);
        amp.prepareToPlay (rate, n);
        modulation.render (std::vector<double> ((size_t) n, s));

        auto block = input();
        // The block is processed in place, so the reference has to be copied before the call.
        const auto in = copyOf (block);
        amp.processStereoBlock (block);

        EXPECT_NEAR (rmsOfRight (block, 0, n), (s > 0 ? 2.0 : 0.0) * rmsOfRight (in, 0, n), 1.0e-9);
        EXPECT_NEAR (rmsOfLeft (block, 0, n), (s > 0 ? 0.0 : 2.0) * rmsOfLeft (in, 0, n), 1.0e-9);
    }
}

TEST (StereoAmp, ModulatedVolumeScalesTheGainSampleBySample)
{
    fx::StereoAmp amp;
    amp.getVolumeParameter().setValue (-6.0);
    ElementModulation modulation (amp, rate, n);
    modulation.connect (amp.getVolumeParameter(), 1.0);
    amp.prepareToPlay (rate, n);

    std::vector<double> s ((size_t) n);
    // The source climbs from 0 to just below 1, a different value per frame, so a gain held for
    // the whole block would show up.
    for (int k = 0; k < n; ++k)
        s[(size_t) k] = (double) k / n;

    modulation.render (s);
    auto block = input();
    const auto in = copyOf (block);
    amp.processStereoBlock (block);

    const double gain = std::pow (10.0, -6.0 / 20.0);

    // Starts at 1 because the source is 0 at frame 0, where input and gain would tell nothing. At
    // k = 156 the source is 0.325, so the gain is 0.5012 x 0.325 = 0.163: the source multiplies
    // the linear gain.
    for (int k = 1; k < n; k += 31)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (block[k].left, in[k].left * gain * s[(size_t) k], 1.0e-6);
    }
}

TEST (StereoAmp, StaticStageOfBuses)
{
    // left and right are the balance gains alone; the volume is multiplied in when the output is
    // checked.
    struct Case { const char* name; double volumeDb, pan, left, right; };

    for (auto c : { Case { "neutral", 0, 0, 1, 1 }, Case { "pan 0.5", 0, 0.5, 0.5, 1.5 },
                    Case { "pan -1", 0, -1, 2, 0 }, Case { "-6 dB, pan 0.25", -6, 0.25, 0.75, 1.25 } })
    {
        SCOPED_TRACE (c.name);
        fx::StereoAmp amp;
        amp.setVolume ((float) c.volumeDb);
        amp.setPan ((float) c.pan);
        amp.getMidParameter().setValue (0.0);       // mid and side play no part here

        auto block = input();
        const auto in = copyOf (block);
        amp.applyVolumeAndPan (block);

        const double gain = std::pow (10.0, (double) (float) c.volumeDb / 20.0);

        // Frame 0 is included: the first block after construction has to start at the set gains,
        // without a ramp from the defaults.
        for (int i = 0; i < n; i += 13)
        {
            EXPECT_NEAR (block[i].left, in[i].left * c.left * gain, 1.0e-6);
            EXPECT_NEAR (block[i].right, in[i].right * c.right * gain, 1.0e-6);
        }

        // Neutral settings must not alter a single bit, which the tolerance above would not
        // reveal.
        if (c.volumeDb == 0 && c.pan == 0)
        {
            EXPECT_EQ (maxDifference (block, in), 0.0);
        }
    }
}

TEST (StereoAmp, TheStaticStageRampsVolumeAndPanFromTheLastBlock)
{
    // A bus fader moved between two blocks glides across the second one instead of clicking.
    fx::StereoAmp amp;
    auto dc = [] { SSE2Buffer b (64); for (int i = 0; i < 64; ++i) b[i] = { 1.0, 1.0 }; return b; };

    // This block at the default settings gives the stage the gains, 1 on both sides, from which
    // the next block starts its ramp.
    auto first = dc();
    amp.applyVolumeAndPan (first);
    EXPECT_EQ (first[63].left, 1.0);

    amp.setVolume (-128.0f);
    amp.setPan (1.0f);
    auto second = dc();
    amp.applyVolumeAndPan (second);

    const double floor = std::pow (10.0, -128.0 / 20.0);

    for (int i = 0; i < 64; ++i)
    {
        // The ramp takes its first step on frame 0 and lands on the target at frame 63, where t =
        // 64 / 64.
        const double t = (i + 1) / 64.0;
        // Volume and balance ramp separately and are then multiplied, so the result is curved. At
        // frame 31, t = 0.5 and the gain is about 0.5: left 0.25, right 0.75. One ramp of the
        // finished product would give about 0.5 on both.
        const double gain = 1.0 + (floor - 1.0) * t;
        EXPECT_NEAR (second[i].left, (1.0 - t) * gain, 1.0e-9) << i;
        EXPECT_NEAR (second[i].right, (1.0 + t) * gain, 1.0e-9) << i;
    }

    // Nothing was set since the second block, so the third has to hold the target gains from its
    // first frame.
    auto third = dc();
    amp.applyVolumeAndPan (third);
    EXPECT_NEAR (third[0].right, 2.0 * floor, 1.0e-12);
    EXPECT_EQ (third[0].left, 0.0);
}

TEST (StereoAmp, SettersChangeTheValueWithoutUndo)
{
    fx::StereoAmp amp;
    ChangeCounter changes (amp);
    amp.setVolume (-12.0f);
    amp.setPan (-0.5f);

    EXPECT_EQ (amp.getVolumeParameter().getValue(), -12.0);
    EXPECT_EQ (amp.getPanParameter().getValue(), -0.5);
    EXPECT_GT (changes.pumpAndCount(), 0);
}

TEST (StereoAmp, PanInsideAnOversampledPass)
{
    fx::StereoAmp amp;
    // Mode and ratio are chosen before preparing. A ratio of 2 means four times the rate, since
    // the ratio counts doublings.
    amp.getRealtimeOversampler().setMode (0);
    amp.getRealtimeOversampler().setRatio (2);
    amp.getPanParameter().setValue (1.0);
    amp.prepareToPlay (rate, 512);

    const auto in = makeStereoSine (2048, 2048 * 1000.0 / rate, 0.5, 0.5);
    SSE2Buffer all (2048);

    // Four successive blocks go through the same amp, so the filter state has to carry over from
    // block to block.
    for (int b = 0; b < 4; ++b)
    {
        SSE2Buffer block (512);
        std::copy (in.getFrames() + b * 512, in.getFrames() + (b + 1) * 512, block.getFrames());
        amp.processStereoBlock (block);
        std::copy (block.getFrames(), block.getFrames() + 512, all.getFrames() + b * 512);
    }

    // Measures the start of the last block, after the filters have settled, over 480 frames or ten
    // whole cycles. RMS ignores the phase shift of the filters, and their small gain error is why
    // the bounds are looser than elsewhere.
    EXPECT_LT (rmsOfLeft (all, 1536, 480), 1.0e-3);
    EXPECT_NEAR (rmsOfRight (all, 1536, 480) / rmsOfRight (in, 1536, 480), 2.0, 0.02);
}

TEST (StereoAmp, BalanceGains)
{
    struct Case { double pan; float left, right; };

    for (auto c : { Case { 0.0, 1, 1 }, Case { 1.0, 0, 2 }, Case { -1.0, 2, 0 }, Case { 3.0, 0, 2 }, Case { -7.0, 2, 0 },
                    Case { 0.1, 0.9f, 1.1f } })
    {
        SCOPED_TRACE (c.pan);
        EXPECT_EQ (fx::stereoamp::leftGainForPan (c.pan), c.left);
        EXPECT_EQ (fx::stereoamp::rightGainForPan (c.pan), c.right);
    }
}
