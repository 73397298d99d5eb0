// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ scene on the audio thread: no allocation at any block size while another thread
// edits, a held lock costs one silent counted block and no wait, every rate with every
// setting at its extremes stays finite and bounded, and bad input is forgotten.

#include "EqTestHelpers.h"
#include "routing/RoutingTestHelpers.h"
#include "support/RealTimeCounters.h"
#include "support/StressRun.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // Each frame takes two draws, left before right, and the generator belongs to the caller, so
    // successive calls carry on one sequence and a fixed seed gives the same noise in every run.
    // Samples lie from -amplitude up to, but not including, +amplitude.
    void fillNoise (SSE2Buffer& b, juce::Random& random, double amplitude = 0.5)
    {
        for (int i = 0; i < b.getSize(); ++i)
            b[i] = { amplitude * (random.nextDouble() * 2.0 - 1.0), amplitude * (random.nextDouble() * 2.0 - 1.0) };
    }

    // Catches NaN and both infinities in either channel. An empty range, such as a from at or past
    // the size, counts as finite.
    bool allFinite (const SSE2Buffer& b, int from = 0)
    {
        for (int i = from; i < b.getSize(); ++i)
            if (! std::isfinite (b[i].left) || ! std::isfinite (b[i].right))
                return false;

        return true;
    }

    // The level of both channels together over the frames from up to, but not including, to; hence
    // the divisor of two samples per frame. The range must not be empty, or the division is 0 / 0
    // and the result NaN.
    double rms (const SSE2Buffer& b, int from, int to)
    {
        double sum = 0.0;

        for (int i = from; i < to; ++i)
            sum += b[i].left * b[i].left + b[i].right * b[i].right;

        return std::sqrt (sum / (2.0 * (to - from)));
    }

    /** A scene with one band of each kind: peak, Butterworth, linear phase, mid and side. */
    void addBandsOfEveryKind (eq::EQScene& scene)
    {
        auto& peakBand = addSceneBand (scene);
        setBand (peakBand, eq::peak, 500.0, 6.0);
        auto& butterworthBand = addSceneBand (scene);
        setBand (butterworthBand, eq::highPass18, 80.0, 0.0);
        auto& linear = addSceneBand (scene);
        setBand (linear, eq::highShelf, 6000.0, -4.0);
        linear.getLinearPhaseParameter().setValue (1.0);
        auto& mid = addSceneBand (scene);
        setBand (mid, eq::lowShelf, 200.0, 3.0);
        mid.getChannelParameter().setValue (eq::midChannel);
        auto& side = addSceneBand (scene);
        setBand (side, eq::lowPass6, 8000.0, 0.0);
        side.getChannelParameter().setValue (eq::sideChannel);
    }
}

// Each of the two modes gets a fresh scene and two phases: a sweep over block sizes with nothing
// else running, then random edits on this thread while a second thread renders.
TEST (EQSceneThreads, RenderingAllocatesNothingWhileEditsRun)
{
    // The wrapper is one shared instance, so the flags are set before any scene plans a transform
    // and stay set for whatever runs later in the process.
    eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);

    for (bool callingThread : { true, false })
    {
        SCOPED_TRACE (callingThread);
        eq::EQScene scene;
        scene.setLinearPhaseOrder (10);
        // When true, the linear-phase hops run inside process() and their allocations fall under
        // the counter directly; when false they are left to workers, and the rendering thread must
        // still allocate nothing.
        scene.setComputeOnCallingThread (callingThread);
        addBandsOfEveryKind (scene);
        constexpr int maxBlock = 700;
        scene.prepareToPlay (44100.0, maxBlock);

        // Every block size up to the prepared one, and longer ones in passes.
        {
            // The buffer gets its full capacity of 2100 frames here, so the resizing in the loop
            // stays within it.
            SSE2Buffer block (3 * maxBlock);
            juce::Random random (1);
            long allocations = 0;

            // Sizes 1 to 64 come one by one, then every 37th: 101, 138 and so on to 2099. From 730
            // on they exceed the 700 frames the scene was prepared for.
            for (int n = 1; n <= 3 * maxBlock; n += (n < 64 ? 1 : 37))
            {
                block.setSizeWithinCapacity (n);
                fillNoise (block, random);
                // Created after the resize and the noise, and read straight after process(), so
                // that only the rendering is counted.
                ScopedAllocationCounter counter;
                scene.process (block);
                allocations += counter.getCount();
            }

            EXPECT_EQ (allocations, 0);
        }

        // The same while the message thread edits everything an editor can.
        std::atomic<bool> running { true };
        // Shared by the two threads: the audio thread writes these three, while the flag above
        // goes the other way and tells it to stop.
        std::atomic<long> audioAllocations { 0 };
        std::atomic<int> blocks { 0 };
        std::atomic<bool> finite { true };

        std::thread audio ([&]
        {
            SSE2Buffer block (maxBlock);
            // Each thread has its own generator, because juce::Random is not made for use from two
            // threads at once.
            juce::Random random (2);
            int n = 1;

            while (running.load())
            {
                // Walks through every size from 1 to 700 and wraps: 699 gives 700, and 700 gives
                // 700 % 700 + 1 = 1.
                n = n % maxBlock + 1;
                block.setSizeWithinCapacity (n);
                fillNoise (block, random);
                ScopedAllocationCounter counter;
                scene.process (block);
                audioAllocations += counter.getCount();

                // The flag goes only from true to false, so a single bad block anywhere in the run
                // is still seen after the join.
                if (! allFinite (block))
                    finite = false;

                ++blocks;
            }
        });

        juce::Random random (3);
        const tarq::test::StressRun run (1200, [&] { return blocks.load() > 100; });

        for (int step = 0; run.goesOn(); ++step)
        {
            // Band and edit advance together. With five bands and eight edits, which share no
            // factor, every pair comes up within 40 steps: step 13 mutes or unmutes item 3, since
            // 13 % 5 = 3 and 13 % 8 = 5.
            auto* band = scene.getTypedItem (step % scene.getNumItems());

            switch (step % 8)
            {
                case 0: band->getGainParameter().setValue (random.nextDouble() * 2.0 - 1.0); break;
                case 1: band->getFrequencyParameter().setValue (random.nextDouble()); break;
                // Draws 0 to 10, the same range of types that the extremes test walks through.
                case 2: band->getTypeParameter().setValue (random.nextInt (11)); break;
                case 3: band->getLinearPhaseParameter().setValue (band->isLinearPhase() ? 0.0 : 1.0); break;
                // The argument is true just when the band has no detector band, so each visit
                // flips between having one and having none while the audio thread may be rendering
                // that band.
                case 4: band->setBandPassDetector (band->getDetectorBand() == nullptr); break;
                case 5: band->setMuted (! band->isMuted()); break;
                case 6: band->getChannelParameter().setValue (random.nextInt (5)); break;
                // The only edit here that touches the whole scene and not the chosen band; 48 is
                // also the largest scale the extremes test uses.
                case 7: scene.getScaleParameter().setValue (random.nextDouble() * 48.0); break;
            }

            pumpMessages (1);
        }

        // The flag must be cleared before the join, or the loop would never end. Reading the
        // counters after the join means that no block is still under way.
        running = false;
        audio.join();
        EXPECT_EQ (audioAllocations.load(), 0);
        EXPECT_GT (blocks.load(), 100);
        EXPECT_TRUE (finite.load());
    }
}

TEST (EQSceneThreads, AHeldLockFadesTheBlockOutAndTheNextInWithoutAWait)
{
    eq::EQScene scene;
    setBand (addSceneBand (scene), eq::peak, 1000.0, 6.0);
    scene.prepareToPlay (48000.0, 256);

    // A steady tone: every step of the output is small.
    int t = 0;
    const auto tone = [&t] (SSE2Buffer& b)
    {
        // The frame counter is captured by reference and runs on from call to call. A period is
        // 480 frames and a block 256, so restarting at 0 for each block would put jumps into the
        // input itself.
        for (int i = 0; i < b.getSize(); ++i, ++t)
        {
            const double v = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * t / 48000.0);
            b[i] = { v, v };
        }
    };

    SSE2Buffer block (256);
    std::vector<double> left;
    // Appends the block's left channel, so index i in the vector is output frame i of the whole
    // run, across block borders.
    const auto keep = [&] { for (int i = 0; i < block.getSize(); ++i) left.push_back (block[i].left); };

    for (int i = 0; i < 20; ++i)
    {
        tone (block);
        scene.process (block);
        keep();
    }

    // The fade must start from an audible level. Were the last frame near a zero crossing, a hard
    // cut would be just as smooth and the step check below would prove nothing.
    ASSERT_GT (std::abs (left.back()), 0.1);
    long waits = 0;

    {
        // Held by this thread while another one renders: a juce::CriticalSection can be entered
        // again by the thread that owns it, so calling process() here would not meet a held lock.
        const juce::ScopedLock held (scene.getLock());

        std::thread audio ([&]
        {
            tone (block);
            // Created on the rendering thread, after the tone is written, so that it covers
            // process() alone. The plain variable can take the count because the join comes before
            // it is read.
            const ScopedLockWaitCounter counter;
            scene.process (block);
            waits = counter.getCount();
        });

        audio.join();
    }

    keep();
    EXPECT_EQ (scene.getSkippedBlockCount(), 1);
    EXPECT_EQ (waits, 0);

    // The lock is free again, so these blocks render normally and the skip count stays at 1.
    for (int i = 0; i < 3; ++i)
    {
        tone (block);
        scene.process (block);
        keep();
    }

    EXPECT_EQ (scene.getSkippedBlockCount(), 1);

    // From the last frame down to silence over a few frames, silence, and up again: no step
    // larger than the fade's.
    const size_t skipped = 20 * 256;
    double largest = 0.0;

    // Covers every pair of neighbours, including those across block borders, where a click would
    // sit: 5119 to 5120 going into the skipped block and 5375 to 5376 coming out of it.
    for (size_t i = 1; i < left.size(); ++i)
        largest = std::max (largest, std::abs (left[i] - left[i - 1]));

    // Twice the step of a straight ramp from 0.7 to 0 over the fade. The tone itself moves by at
    // most about 0.0065 a frame, whereas a cut without a fade would jump by more than 0.1 at once.
    EXPECT_LT (largest, 2.0 * 0.7 / eq::EditFade::fadeFrames);
    EXPECT_EQ (rms (block, 0, block.getSize()) > 0.1, true);

    // The fade-out takes up the start of the skipped block; after it the frames up to 5376 must be
    // exactly zero, not merely quiet.
    for (size_t i = skipped + eq::EditFade::fadeFrames; i < skipped + 256; ++i)
        ASSERT_EQ (left[i], 0.0) << i;
}

/** One test per rate. */
class EQSceneExtremes : public ::testing::TestWithParam<double> {};

// Every setting is applied to a fresh scene with one band, which then renders two seconds of the
// same noise in a single call, far longer than the 2048 frames it was prepared for.
TEST_P (EQSceneExtremes, EveryExtremeStaysFiniteAndBounded)
{
    // The function gets the scene as well as the band because scale and scaleQ belong to the
    // scene.
    struct Setting
    {
        const char* name;
        std::function<void (eq::EQScene&, eq::EQSceneBand&)> apply;
    };

    std::vector<Setting> settings;
    auto add = [&settings] (const char* name, std::function<void (eq::EQScene&, eq::EQSceneBand&)> f) { settings.push_back ({ name, f }); };

    add ("frequency 0", [] (auto&, auto& b) { b.getFrequencyParameter().setValue (0.0); });
    add ("frequency 1", [] (auto&, auto& b) { b.getFrequencyParameter().setValue (1.0); });
    // Gain is a fraction of the scale (12 dB at a scale of 15 is 0.8), so +1 at a scale of 48
    // means +48 dB.
    add ("gain +1 at 48", [] (auto& s, auto& b) { s.getScaleParameter().setValue (48.0); b.getGainParameter().setValue (1.0); });
    add ("gain -1 at 48", [] (auto& s, auto& b) { s.getScaleParameter().setValue (48.0); b.getGainParameter().setValue (-1.0); });
    add ("width -2", [] (auto&, auto& b) { b.getWidthParameter().setValue (-2.0); });
    add ("width +2", [] (auto&, auto& b) { b.getWidthParameter().setValue (2.0); });
    add ("scaleQ -1", [] (auto& s, auto&) { s.getScaleQParameter().setValue (-1.0); });
    add ("scaleQ +1", [] (auto& s, auto&) { s.getScaleQParameter().setValue (1.0); });
    add ("boost ratio -2", [] (auto&, auto& b) { b.getBoostRatioParameter().setValue (-2.0); b.getGainParameter().setValue (1.0); });
    add ("boost ratio +2", [] (auto&, auto& b) { b.getBoostRatioParameter().setValue (2.0); b.getGainParameter().setValue (-1.0); });
    add ("ratio -1", [] (auto&, auto& b) { b.getRatioParameter().setValue (-1.0); b.getGainParameter().setValue (1.0); });
    add ("ratio +1", [] (auto&, auto& b) { b.getRatioParameter().setValue (1.0); b.getGainParameter().setValue (1.0); });
    add ("range -50", [] (auto&, auto& b) { b.getRatioParameter().setValue (0.5); b.getRangeParameter().setValue (-50.0); });
    add ("range +50", [] (auto&, auto& b) { b.getRatioParameter().setValue (0.5); b.getRangeParameter().setValue (50.0); });

    // The type is captured by value, since the functions run only after this loop has ended.
    for (int type = 0; type <= 10; ++type)
        add ("type", [type] (auto&, auto& b) { b.getTypeParameter().setValue (type); b.getGainParameter().setValue (1.0); });

    // The probe is used only to ask whether dynamics can be created; without them the settings
    // below, which go through getDynamics(), are left out. Three parameters at both ends of their
    // range give six settings.
    if (auto probe = eq::BandDynamics::create())
        for (int i = 0; i < 3; ++i)
            for (double v : { 0.0, 1.0 })
                add ("detector setting", [i, v] (auto&, auto& b)
                {
                    // A ratio other than 0 makes the band dynamic, so that the detector has
                    // something to act on.
                    b.getRatioParameter().setValue (0.5);
                    auto* p = b.getDynamics()->getDetectorParameters()[i];
                    p->setNormalisedValue (v);
                });

    // This and the next setting stack extremes that are tried one at a time above, since gain,
    // width and scaleQ act together on one filter.
    add ("shelf +48 dB at Q 1000", [] (auto& s, auto& b)
    {
        s.getScaleParameter().setValue (48.0);
        s.getScaleQParameter().setValue (-1.0);
        b.getTypeParameter().setValue (eq::lowShelf);
        b.getGainParameter().setValue (1.0);
        b.getWidthParameter().setValue (-2.0);
    });
    add ("high shelf +48 dB at Q 1000 at the top", [] (auto& s, auto& b)
    {
        s.getScaleParameter().setValue (48.0);
        s.getScaleQParameter().setValue (-1.0);
        b.getTypeParameter().setValue (eq::highShelf);
        b.getGainParameter().setValue (1.0);
        b.getWidthParameter().setValue (-2.0);
        b.getFrequencyParameter().setValue (1.0);
    });
    add ("peak +48 dB, widest, boost", [] (auto& s, auto& b)
    {
        s.getScaleParameter().setValue (48.0);
        b.getGainParameter().setValue (1.0);
        b.getWidthParameter().setValue (2.0);
        b.getBoostRatioParameter().setValue (-2.0);
        b.getGainQInteractionParameter().setValue (2.0);
    });

    {
        const double rate = GetParam();
        // Noise repeated every quarter: once a filter has settled, every quarter of its output
        // has the same level, however narrow its band.
        const int quarter = (int) (0.5 * rate);
        const int n = 4 * quarter;
        SSE2Buffer input (n);
        {
            SSE2Buffer period (quarter);
            juce::Random random (5);
            fillNoise (period, random, 0.25);

            // Copies the half second of noise four times over, for example 4 x 22050 frames at
            // 44100.
            for (int i = 0; i < n; ++i)
                input[i] = period[i % quarter];
        }

        for (auto& setting : settings)
        {
            SCOPED_TRACE (juce::String (setting.name) + " at " + juce::String (rate));
            eq::EQScene scene;
            auto& band = addSceneBand (scene);
            setBand (band, eq::peak, 1000.0, 6.0);
            // Applied before the preparation, so that rendering starts at the extreme and not with
            // a change towards it.
            setting.apply (scene, band);
            scene.prepareToPlay (rate, 2048);

            // process() works in place, so each setting gets its own copy and the input stays
            // intact for the next.
            SSE2Buffer output (n);
            std::copy (input.getFrames(), input.getFrames() + n, output.getFrames());
            scene.process (output);

            ASSERT_TRUE (allFinite (output));
            // The first quarter is left out as settling time. A filter that slowly grows or dies
            // away would show as a difference between the second and the last.
            const double second = rms (output, n / 4, n / 2), last = rms (output, 3 * n / 4, n);
            // The tiny constant keeps the quotient and the logarithm defined for silent output:
            // two silent quarters give a ratio of 1, thus 0 dB.
            EXPECT_NEAR (20.0 * std::log10 ((last + 1e-300) / (second + 1e-300)), 0.0, 1.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, EQSceneExtremes,
                          ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0));

TEST (EQSceneRealTime, BadInputIsForgotten)
{
    eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
    constexpr double rate = 44100.0;

    // The linear flag marks the cases in which even the output of the bad block itself must be
    // finite.
    struct Case { const char* name; std::function<void (eq::EQSceneBand&)> apply; bool linear; };
    const Case cases[] = {
        { "minimum phase peak", [] (auto& b) { setBand (b, eq::peak, 1000.0, 9.0); }, false },
        { "minimum phase shelf on mid", [] (auto& b) { setBand (b, eq::lowShelf, 300.0, -6.0); b.getChannelParameter().setValue (eq::midChannel); }, false },
        { "butterworth", [] (auto& b) { setBand (b, eq::highPass18, 500.0, 0.0); }, false },
        { "linear phase", [] (auto& b) { setBand (b, eq::peak, 1000.0, 9.0); b.getLinearPhaseParameter().setValue (1.0); }, true },
        { "dynamic", [] (auto& b) { setBand (b, eq::peak, 1000.0, 9.0); b.getRatioParameter().setValue (0.5); }, false },
        { "dynamic linear phase", [] (auto& b) { setBand (b, eq::peak, 1000.0, 9.0); b.getRatioParameter().setValue (0.5); b.getLinearPhaseParameter().setValue (1.0); }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        eq::EQScene scene;
        scene.setComputeOnCallingThread (true);
        scene.setLinearPhaseOrder (10);
        auto& band = addSceneBand (scene);
        c.apply (band);
        scene.prepareToPlay (rate, 512);

        // The reference is measured through the scene, not computed from the band, so the dynamic
        // cases are compared under equal conditions too.
        const double before = sceneTonesDb (scene, rate, { 1000.0 }, 0.5)[0];

        SSE2Buffer bad (512);
        // The pattern repeats every six frames and mixes bad and good values across the channels:
        // frame 0 is NaN and -infinity, frame 1 infinity and 0.1, and only frame 5 is finite in
        // both.
        for (int i = 0; i < bad.getSize(); ++i)
            bad[i] = { i % 3 == 0 ? std::nan ("") : (i % 3 == 1 ? INFINITY : 0.2), i % 2 == 0 ? -INFINITY : 0.1 };

        scene.process (bad);

        if (c.linear)
        {
            EXPECT_TRUE (allFinite (bad));
        }

        // From the next block on the output is finite, and once settled it sounds as before.
        juce::Random random (6);
        // 40 blocks are 20480 frames, nearly half a second. Each block is checked, so a NaN left
        // in a filter's state or in a delayed hop shows up with the number of the block where it
        // came out.
        for (int block = 0; block < 40; ++block)
        {
            SSE2Buffer next (512);
            fillNoise (next, random);
            scene.process (next);
            ASSERT_TRUE (allFinite (next)) << "block " << block;
        }

        EXPECT_NEAR (sceneTonesDb (scene, rate, { 1000.0 }, 0.5)[0], before, 0.01);
    }
}
