// SPDX-License-Identifier: GPL-3.0-or-later
// The element's dry path and levels over several blocks, its latency against the dry path, the
// off-line path beside the real-time one, recovery from non-finite numbers, and the order in
// which the off-line renderer and a settings change take the element's locks.

#include "FxTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "support/StressRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 48000.0;

    SSE2Buffer constantBlock (int n, double value)
    {
        SSE2Buffer b (n);

        for (int i = 0; i < n; ++i)
            b[i] = { value, value };

        return b;
    }

    /** Frames whose left value counts from first (right: the same, negated). */
    SSE2Buffer countingBlock (int n, double first)
    {
        SSE2Buffer b (n);

        for (int i = 0; i < n; ++i)
            b[i] = { -(first + i), first + i };

        return b;
    }
}

TEST (MultiFXChainElementDryWet, LevelsRampAcrossTheBlockFromTheLastOneInsteadOfJumping)
{
    GainElement e;
    e.prepareToPlay (rate, 64);

    auto first = constantBlock (64, 1.0);
    e.processStereoBlock (first);
    EXPECT_EQ (first[63].left, 1.0);

    // Wet all the way down and dry all the way up in one move: each frame is a little further.
    e.getWetParameter().setValue (0.0);
    e.getDryParameter().setValue (0.5);
    auto second = constantBlock (64, 1.0);
    e.processStereoBlock (second);

    for (int i = 0; i < 64; ++i)
    {
        const double t = (i + 1) / 64.0;
        EXPECT_DOUBLE_EQ (second[i].left, (1.0 - t) + 0.5 * t) << i;
    }

    // The next block starts where the ramp ended.
    auto third = constantBlock (64, 1.0);
    e.processStereoBlock (third);
    EXPECT_DOUBLE_EQ (third[0].left, 0.5);
    EXPECT_DOUBLE_EQ (third[63].left, 0.5);
}

TEST (MultiFXChainElementDryWet, TheDryDelayKeepsRunningWhileDryIsZero)
{
    GainElement e;
    e.getWetParameter().setValue (0.0);
    e.prepareToPlay (rate, 16);
    e.setDryDelay (8);
    EXPECT_EQ (e.getLatencySamples(), 8);

    // Two blocks without dry, then dry comes up: what it brings is the input of 8 frames
    // before, not what the line held before the silence.
    for (double first : { 1.0, 17.0 })
    {
        auto block = countingBlock (16, first);
        e.processStereoBlock (block);
        EXPECT_EQ (block[15].left, 0.0);
    }

    e.getDryParameter().setValue (1.0);
    auto block = countingBlock (16, 33.0);
    e.processStereoBlock (block);

    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ (block[i].left, (i + 1) / 16.0 * (33.0 + i - 8)) << i;
}

TEST (MultiFXChainElementDryWet, AnOversampledElementTakesItsDryFromItsInputUnfilteredAndInTime)
{
    // At 96 kHz the linear-phase oversampler's pass band ends at 21.5 kHz: a dry path taken
    // after it would lose a 30 kHz tone. Taken from the input, it keeps it, delayed by the
    // element's latency so that it stays in line with the wet path.
    GainElement e;
    e.getRealtimeOversampler().setMode (routing::OverSamplingSettings::linearPhase);
    e.getRealtimeOversampler().setRatio (1);
    e.getDryParameter().setValue (1.0);
    e.getWetParameter().setValue (0.0);
    e.prepareToPlay (96000.0, 4096);
    ASSERT_EQ (e.getLatencySamples(), 48);
    EXPECT_EQ (e.getDryPathDelay(), 48);

    const auto input = makeStereoSine (4096, 4096.0 * 30000.0 / 96000.0, 1.0, 1.0);
    auto output = copyOf (input);
    e.processStereoBlock (output);

    for (int i = 48; i < 4096; ++i)
        ASSERT_NEAR (output[i].left, input[i - 48].left, 1.0e-12) << i;

    // Both paths together: one impulse, at the latency.
    GainElement both;
    both.getRealtimeOversampler().setRatio (1);
    both.getDryParameter().setValue (0.5);
    both.getWetParameter().setValue (0.5);
    both.prepareToPlay (48000.0, 256);

    SSE2Buffer impulse (256);
    impulse[0] = { 1.0, 1.0 };
    both.processStereoBlock (impulse);

    int peak = 0;

    for (int i = 0; i < 256; ++i)
        if (std::abs (impulse[i].left) > std::abs (impulse[peak].left))
            peak = i;

    EXPECT_EQ (peak, 48);
    EXPECT_LT (std::abs (impulse[0].left), 1.0e-3);
}

TEST (MultiFXChainElementDryWet, TheOffLineRenderMixesDryAndWetAsPlaybackDoes)
{
    GainElement live, offline;

    for (auto* e : { &live, &offline })
    {
        e->gain.setValue (2.0);
        e->getDryParameter().setValue (0.5);
        e->getWetParameter().setValue (0.25);
        e->prepareToPlay (rate, 128);
        e->setDryDelay (5);
    }

    const auto input = makeStereoSine (384, 5.0, 0.7, 0.4);
    auto played = copyOf (input);
    live.processStereoBlock (played);

    routing::MultiClientAudioSampleBuffer<float> bounced;
    bounced.setSize (2, 384);

    for (int i = 0; i < 384; ++i)
    {
        bounced.getWritePointer (0)[i] = (float) input[i].left;
        bounced.getWritePointer (1)[i] = (float) input[i].right;
    }

    offline.renderFloat (bounced);

    for (int i = 0; i < 384; ++i)
    {
        ASSERT_NEAR (bounced.getReadPointer (0)[i], played[i].left, 1.0e-6) << i;
        ASSERT_NEAR (bounced.getReadPointer (1)[i], played[i].right, 1.0e-6) << i;
    }
}

TEST (MultiFXChainElementDryWet, ANonFiniteNumberCannotPoisonTheBlocksAfterIt)
{
    struct Case { const char* name; int ratio; int mode; };

    for (auto c : { Case { "plain", 0, 1 }, Case { "x2 linear phase", 1, 1 }, Case { "x4 polyphase", 2, 0 } })
    {
        for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", " << bad);
            GainElement e;
            e.getRealtimeOversampler().setMode (c.mode);
            e.getRealtimeOversampler().setRatio (c.ratio);
            e.getDryParameter().setValue (0.5);
            e.prepareToPlay (rate, 64);
            e.setDryDelay (4);

            auto poisoned = makeStereoSine (64, 3.0, 1.0, 1.0);
            poisoned[20].left = bad;
            e.processStereoBlock (poisoned);
            EXPECT_TRUE (allFinite (poisoned));   // the block it came in is silent
            EXPECT_EQ (e.getNonFiniteBlockCount(), 1);

            for (int b = 0; b < 4; ++b)
            {
                auto next = makeStereoSine (64, 3.0, 1.0, 1.0);
                e.processStereoBlock (next);
                EXPECT_TRUE (allFinite (next)) << "block " << b;
            }

            EXPECT_EQ (e.getNonFiniteBlockCount(), 1);
        }
    }
}

//==============================================================================
TEST (MultiFXChainElementThreads, TheOffLineRendererAndASettingsChangeTakeTheLocksInOneOrder)
{
    // The off-line renderer waits for the realtime, then the offline oversampler's lock; a change
    // of the offline oversampler's settings used to take them the other way round.
    GainElement e;
    e.prepareToPlay (rate, 256);
    routing::MultiClientAudioSampleBuffer<float> buffer;
    buffer.setSize (2, 256);

    std::atomic<bool> running { true };
    std::atomic<int> rendered { 0 };
    std::thread renderer ([&]
    {
        while (running)
        {
            e.renderFloat (buffer);
            ++rendered;
        }
    });

    juce::WaitableEvent finished (true);
    std::thread watchdog ([&]
    {
        if (! finished.wait (20000))
        {
            std::fprintf (stderr, "the off-line renderer and the settings change wait for each other\n");
            std::abort();
        }
    });

    const tarq::test::StressRun run (400, [&] { return rendered.load() > 0; });

    for (int i = 0; run.goesOn(); ++i)
    {
        e.getOfflineOversampler().setRatio (i % 3);
        e.getOfflineOversampler().setMinRate (i % 2 == 0 ? 20000.0 : 90000.0);
    }

    running = false;
    renderer.join();
    finished.signal();
    watchdog.join();

    EXPECT_GT (rendered.load(), 0);
}

TEST (MultiFXChainElementDryWet, ADrySilentBlockWithoutDelayTakesNoCopyAndDryComingBackRampsFromNothing)
{
    fx::DryWetMixer mixer;
    mixer.prepare (64, 0);

    // Dry 0 throughout and no delay: the block is left as the effect made it.
    auto silentDry = countingBlock (64, 1.0);
    mixer.captureDry (silentDry, 0, 0.0);
    mixer.mix (silentDry, 1.0, 0.0);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (silentDry[i].left, 1.0 + i) << i;

    // Dry turned up in the next block: its own input, ramped up from 0.
    auto back = countingBlock (64, 100.0);
    mixer.captureDry (back, 0, 0.5);
    mixer.mix (back, 1.0, 0.5);

    for (int i = 0; i < 64; ++i)
    {
        const double x = 100.0 + i;
        ASSERT_DOUBLE_EQ (back[i].left, x + x * (0.5 * (i + 1) / 64.0)) << i;
        ASSERT_DOUBLE_EQ (back[i].right, -(x + x * (0.5 * (i + 1) / 64.0))) << i;
    }

    // And ramped down again to 0, which still needs this block's input.
    auto down = countingBlock (64, 200.0);
    mixer.captureDry (down, 0, 0.0);
    mixer.mix (down, 1.0, 0.0);

    for (int i = 0; i < 64; ++i)
    {
        const double x = 200.0 + i;
        ASSERT_DOUBLE_EQ (down[i].left, x + x * (0.5 - 0.5 * (i + 1) / 64.0)) << i;
    }
}
