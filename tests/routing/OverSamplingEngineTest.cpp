// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/dsp/OverSamplingEngine.h"

#include "RoutingTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using tarq::routing::OverSamplingEngine;
using tarq::routing::OverSamplingSettings;
using tarq::routing::SSE2Buffer;
using namespace tarq::test;

namespace
{
    constexpr int poly = OverSamplingSettings::polyphase;
    constexpr int linear = OverSamplingSettings::linearPhase;

    const char* modeName (int mode)     { return mode == poly ? "polyphase" : "linear phase"; }

    OverSamplingSettings settingsFor (int mode, int factor, double rate)
    {
        OverSamplingSettings s;
        s.mode = mode;
        s.factor = factor;
        s.stages = (int) std::log2 ((double) factor);
        s.sampleRate = rate;
        return s;
    }

    std::unique_ptr<OverSamplingEngine> makeEngine (int mode, int factor, double rate)
    {
        auto e = std::make_unique<OverSamplingEngine>();
        e->prepare (settingsFor (mode, factor, rate));
        return e;
    }

    SSE2Buffer upsampleAll (OverSamplingEngine& e, const SSE2Buffer& source, std::vector<int> blocks = { 512 })
    {
        return renderInBlocks (source, blocks, [&] (SSE2Buffer& in, SSE2Buffer& out) { e.upsample (in, out); });
    }

    SSE2Buffer downsampleAll (OverSamplingEngine& e, const SSE2Buffer& source, std::vector<int> blocks = { 512 })
    {
        for (auto& b : blocks)
            b *= e.getSettings().factor;

        return renderInBlocks (source, blocks, [&] (SSE2Buffer& in, SSE2Buffer& out) { e.downsample (in, out); });
    }

    double maxDifference (const SSE2Buffer& a, const SSE2Buffer& b)
    {
        double d = a.getSize() == b.getSize() ? 0.0 : 1.0e9;

        for (int i = 0; i < std::min (a.getSize(), b.getSize()); ++i)
            d = std::max ({ d, std::abs (a[i].left - b[i].left), std::abs (a[i].right - b[i].right) });

        return d;
    }

    // Coherent analysis: every tone sits exactly on a bin of the analysis length, and the
    // analysis starts after the filters have settled.
    constexpr int analysisLength = 4096;
    constexpr int settleFrames = 4096;
    constexpr int totalFrames = settleFrames + analysisLength;

    int binOf (double hz, double rate)  { return (int) std::lround (hz / rate * analysisLength); }
}

TEST (OverSamplingEngine, InactiveSettingsOnlyExchangeTheBuffers)
{
    OverSamplingEngine e;
    e.prepare (OverSamplingSettings::compute (0, poly, 20000, 48000));

    SSE2Buffer in (64), out (8);
    in[5] = { 0.25, -0.5 };
    const auto* inStorage = in.getFrames();
    const auto* outStorage = out.getFrames();

    e.upsample (in, out);
    EXPECT_EQ (out.getFrames(), inStorage);
    EXPECT_EQ (in.getFrames(), outStorage);
    EXPECT_EQ (out.getSize(), 64);
    EXPECT_EQ (out[5].left, -0.5);

    e.downsample (out, in);
    EXPECT_EQ (in.getFrames(), inStorage);
    EXPECT_EQ (in[5].right, 0.25);
}

TEST (OverSamplingEngine, RatioTwoPolyphaseBlockLengths)
{
    OverSamplingEngine e;
    e.prepare (OverSamplingSettings::compute (2, poly, 20000, 48000));
    EXPECT_EQ (e.getSettings().getLatencySamples(), 5);

    SSE2Buffer in (64), up, down;
    e.upsample (in, up);
    EXPECT_EQ (up.getSize(), 256);
    e.downsample (up, down);
    EXPECT_EQ (down.getSize(), 64);

    up.setSize (258);                               // a remainder that makes no whole frame is dropped
    e.downsample (up, down);
    EXPECT_EQ (down.getSize(), 64);
}

TEST (OverSamplingEngine, LinearPhaseImpulseComesBackCentredOnTheLatency)
{
    // Every factor: the round trip is one symmetric filter at the top rate whose delay is a
    // whole number of base frames, so the impulse comes back symmetric about that frame.
    for (int ratio = 1; ratio <= 6; ++ratio)
    {
        SCOPED_TRACE (ratio);
        OverSamplingEngine e;
        e.prepare (OverSamplingSettings::compute (ratio, linear, 20000, 48000));
        const auto& s = e.getSettings();
        EXPECT_EQ (s.getOversampledRate(), 48000.0 * (1 << ratio));
        const int latency = s.getLatencySamples();
        EXPECT_EQ (latency, (std::vector<int> { 48, 54, 56, 58, 58, 58 })[(size_t) ratio - 1]);

        SSE2Buffer impulse (256), up, out;
        impulse[0] = { 1.0, 1.0 };
        e.upsample (impulse, up);
        EXPECT_EQ (up.getSize(), 256 << ratio);
        e.downsample (up, out);
        ASSERT_EQ (out.getSize(), 256);

        int peak = 0;
        double sum = 0;

        for (int i = 0; i < out.getSize(); ++i)
        {
            sum += out[i].left;

            if (std::abs (out[i].left) > std::abs (out[peak].left))
                peak = i;
        }

        EXPECT_EQ (peak, latency);
        EXPECT_NEAR (sum, 1.0, 1.0e-9);                 // unity gain at DC

        for (int k = 1; k <= latency; ++k)
        {
            EXPECT_NEAR (out[latency - k].left, out[latency + k].left, 1.0e-12) << k;
            EXPECT_EQ (out[latency + k].left, out[latency + k].right);
        }

        for (int i = 2 * latency + 1; i < out.getSize(); ++i)
            EXPECT_EQ (out[i].left, 0.0) << i;          // the filters are done after twice the delay
    }
}

TEST (OverSamplingEngine, EveryFamilyReportsTheDelayAnImpulseReallyHas)
{
    // The reported latency is the round trip's delay in whole base-rate frames: the impulse's
    // peak lies there, and so does its centre of gravity (the delay of low frequencies). The
    // polyphase family used to report none although its impulse comes out 3 to 7 frames late.
    for (int mode : { poly, linear })
    {
        for (int factor : { 2, 4, 8, 16, 32, 64 })
        {
            SCOPED_TRACE (testing::Message() << modeName (mode) << " x" << factor);
            auto e = makeEngine (mode, factor, 48000.0);
            const int latency = e->getSettings().getLatencySamples();
            EXPECT_GT (latency, 0);

            SSE2Buffer impulse (512), up, out;
            impulse[0] = { 1.0, 1.0 };
            e->upsample (impulse, up);
            e->downsample (up, out);

            int peak = 0;
            double sum = 0.0, moment = 0.0;

            for (int i = 0; i < out.getSize(); ++i)
            {
                sum += out[i].left;
                moment += i * out[i].left;

                if (std::abs (out[i].left) > std::abs (out[peak].left))
                    peak = i;
            }

            EXPECT_EQ (std::lround (moment / sum), latency);
            EXPECT_LE (std::abs (peak - latency), mode == linear ? 0 : 1);
        }
    }
}

TEST (OverSamplingEngine, BothFamiliesPassTheAudioBandFlat)
{
    // Within 0.1 dB up to 20 kHz at 48 kHz and up, up to 19.8 kHz at 44.1 kHz, and up to 0.4 of
    // the rate at 88.2 kHz and up.
    struct Case { double rate; std::vector<double> tonesHz; };

    const Case cases[] = {
        { 44100.0, { 100.0, 1000.0, 10000.0, 15000.0, 19800.0 } },
        { 48000.0, { 100.0, 10000.0, 18000.0, 20000.0 } },
        { 88200.0, { 100.0, 20000.0, 0.4 * 88200.0 } },
        { 96000.0, { 100.0, 20000.0, 0.4 * 96000.0 } },
    };

    for (int mode : { poly, linear })
    {
        for (int factor : { 2, 4, 8, 16, 64 })
        {
            for (const auto& c : cases)
            {
                for (double hz : c.tonesHz)
                {
                    SCOPED_TRACE (testing::Message() << modeName (mode) << " x" << factor << " at " << c.rate << " Hz, tone " << hz);
                    auto e = makeEngine (mode, factor, c.rate);
                    const int bin = binOf (hz, c.rate);
                    const auto source = makeBinSine (totalFrames, bin, analysisLength);
                    const auto out = downsampleAll (*e, upsampleAll (*e, source));
                    ASSERT_EQ (out.getSize(), totalFrames);

                    EXPECT_NEAR (toDecibels (binAmplitude (leftOf (out), settleFrames, analysisLength, bin)), 0.0, 0.1);
                    EXPECT_NEAR (toDecibels (binAmplitude (rightOf (out), settleFrames, analysisLength, bin) / 0.5), 0.0, 0.1);
                }
            }
        }
    }
}

namespace
{
    /** The strongest image that upsampling leaves of a tone, relative to the tone, in dB. */
    double worstImageDb (OverSamplingEngine& e, int bin)
    {
        const int factor = e.getSettings().factor;
        const auto up = leftOf (upsampleAll (e, makeBinSine (totalFrames, bin, analysisLength)));
        const int start = settleFrames * factor, length = analysisLength * factor;
        const double tone = binAmplitude (up, start, length, bin);
        double worst = 0;

        for (int j = 1; j <= factor / 2; ++j)
            for (int image : { j * analysisLength - bin, j * analysisLength + bin })
                if (image < length / 2)
                    worst = std::max (worst, binAmplitude (up, start, length, image));

        return toDecibels (worst / tone);
    }

    /** How much of a tone above the host's Nyquist frequency, fed in at the oversampled rate,
        downsampling folds back onto the bin below, in dB. */
    double aliasDb (OverSamplingEngine& e, int bin)
    {
        const int factor = e.getSettings().factor;
        const auto high = makeBinSine (totalFrames * factor, analysisLength - bin, analysisLength * factor);
        const auto down = leftOf (downsampleAll (e, high));
        return toDecibels (binAmplitude (down, settleFrames, analysisLength, bin));
    }
}

TEST (OverSamplingEngine, ImagesAndAliasesAreAttenuatedAsDesigned)
{
    // Measured (worst over factors 2 to 16, host rates 11025 to 48000 Hz, tones at 0.1 and 0.35
    // of the rate; 4096-point coherent analysis after 4096 frames of settling):
    //   polyphase:    images -87.3 dB, aliases -88.5 dB (design: the half-band stage attenuates
    //                 86 dB from 0.255 of its higher rate upwards)
    //   linear phase: images -82.7 dB, aliases -89.3 dB (design: half-band stages with a Kaiser
    //                 window, beta 8, about 80 dB in the stop band)
    struct Case { int mode; double limitDb; };

    for (auto c : { Case { poly, -86.0 }, Case { linear, -80.0 } })
    {
        for (int factor : { 2, 4, 8, 16 })
        {
            for (double rate : { 48000.0, 44100.0, 32000.0, 22050.0, 11025.0 })
            {
                for (double fraction : { 0.1, 0.35 })
                {
                    SCOPED_TRACE (testing::Message() << modeName (c.mode) << " x" << factor << " at " << rate
                                                     << " Hz, tone at " << fraction << " of the rate");
                    const int bin = (int) std::lround (fraction * analysisLength);
                    auto e = makeEngine (c.mode, factor, rate);
                    EXPECT_LT (worstImageDb (*e, bin), c.limitDb);
                    e->reset();
                    EXPECT_LT (aliasDb (*e, bin), c.limitDb);
                }
            }
        }
    }
}

TEST (OverSamplingEngine, HalfBandStagesSumToOneAndShortenWithTheirRate)
{
    int previous = 1 << 30;

    for (int stage = 0; stage < 6; ++stage)
    {
        SCOPED_TRACE (stage);
        const auto taps = tarq::routing::HalfBandFir::designTaps (stage);
        double sum = 0.0;

        for (auto t : taps)
            sum += t;

        EXPECT_NEAR (0.5 + 2.0 * sum, 1.0, 1.0e-15);
        EXPECT_EQ (tarq::routing::HalfBandFir::getDelayFrames (stage), 2 * (int) taps.size() - 1);
        EXPECT_LE ((int) taps.size(), previous);
        previous = (int) taps.size();
    }
}

TEST (OverSamplingEngine, BlockLengthsDoNotChangeTheResult)
{
    const auto source = makeBinSine (3000, 300, analysisLength);

    for (int mode : { poly, linear })
    {
        for (int factor : { 2, 8 })
        {
            SCOPED_TRACE (testing::Message() << modeName (mode) << " x" << factor);
            auto whole = makeEngine (mode, factor, 48000);
            auto split = makeEngine (mode, factor, 48000);
            const std::vector<int> odd { 1, 7, 300, 1000, 33 };

            const auto upWhole = upsampleAll (*whole, source, { 3000 });
            const auto upSplit = upsampleAll (*split, source, odd);
            EXPECT_EQ (maxDifference (upWhole, upSplit), 0.0);
            EXPECT_EQ (maxDifference (downsampleAll (*whole, upWhole, { 3000 }), downsampleAll (*split, upSplit, odd)), 0.0);
        }
    }
}

TEST (OverSamplingEngine, RenderingAllocatesNothingOncePrepared)
{
    constexpr int maxBlock = 700;

    {
        static std::unique_ptr<int[]> kept;         // escapes, so the allocation cannot be elided
        ScopedAllocationCounter counter;
        kept = std::make_unique<int[]> (100);
        ASSERT_GT (counter.getCount(), 0) << "the counter sees allocations";
    }

    for (int mode : { poly, linear })
    {
        for (int ratio = 0; ratio <= 6; ++ratio)
        {
            SCOPED_TRACE (testing::Message() << modeName (mode) << " ratio " << ratio);
            OverSamplingEngine e;
            e.prepare (OverSamplingSettings::compute (ratio, mode, 20000, 48000));
            const int factor = e.getSettings().factor;

            // Pass-through exchanges storage, so every buffer gets the oversampled capacity.
            SSE2Buffer in, up, out;
            for (auto* b : { &in, &up, &out })
                b->reserve (maxBlock * factor);

            ScopedAllocationCounter allocations;

            for (int n : { 1, 64, 512, maxBlock, 3 })
            {
                in.setSize (n);
                e.upsample (in, up);
                e.downsample (up, out);
                ASSERT_EQ (out.getSize(), n);
            }

            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}
