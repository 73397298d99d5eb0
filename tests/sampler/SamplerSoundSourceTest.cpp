// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerTestRig.h"
#include "SoundTestRig.h"

#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/dsp/PitchTables.h"
#include "Tarqlib/sampler/dsp/SampleReading.h"

#include "support/StressRun.h"

#include <algorithm>
#include <cmath>

using namespace tarq::sampler;
using namespace tarq::test;
using tarq::routing::SSE2Buffer;
using tarq::routing::SSE2Frame;

namespace
{
    // The length of the files that rigFor writes. Fractions of a range or loop convert by it: a
    // start of 0.25 is frame 250, and the last frame is 999.
    constexpr int frames = 1000;

    // A ramp gives each frame a value of its own, so a sample compared for equality tells which
    // frame was read. The right channel falls at half the slope, which makes swapped channels
    // show.
    float rampLeft (int i)      { return 0.001f * (float) i; }
    float rampRight (int i)     { return -0.0005f * (float) i; }
    // Curved signals for the interpolation tests: on a straight ramp a plain linear blend would
    // pass for the cubic one.
    float sineLeft (int i)      { return 0.8f * std::sin (0.05f * (float) i); }
    float sineRight (int i)     { return 0.5f * std::cos (0.03f * (float) i); }

    /** The interpolated frame of the data at a position, by the formula itself. */
    SSE2Frame expectedAt (double q, const std::function<float (int)>& left, const std::function<float (int)>& right)
    {
        // floor keeps the fraction passed to hermite in 0 to 1. For q = 749.25, j is 749, the taps
        // are frames 748 to 751 and the fraction is 0.25.
        const int j = (int) std::floor (q);
        // Taps outside the file count as silence, so a position near frame 0 or 999 still has its
        // four taps. SSE2Frame takes the right channel first.
        auto tap = [&] (int k) { return (k < 0 || k >= frames) ? SSE2Frame {} : SSE2Frame { right (k), left (k) }; };
        return dsp::SampleReading::hermite (tap (j - 1), tap (j), tap (j + 1), tap (j + 2), q - j);
    }

    // Gives a test rigs over files of known content. GoogleTest builds a new fixture for each
    // test, so the file numbering restarts with each one.
    class SoundSources : public SampleFileTest
    {
    protected:
        std::unique_ptr<SoundRig> rigFor (const std::function<float (int)>& left, const std::function<float (int)>& right,
                                          int channels = 2)
        {
            // The counter gives each rig of a test its own file name, so a second rig does not
            // overwrite the file of a first that is still alive. The first file is data1.wav, a
            // name that the test with the editing thread loads again.
            const auto file = writeFrames (fileNamed ("data" + juce::String (++made) + ".wav"), frames, left, right, channels);
            auto rig = std::make_unique<SoundRig> (file);
            EXPECT_TRUE (rig->sound->getPlayWindow().isPlayable());
            return rig;
        }

        int made = 0;
    };
}

TEST_F (SoundSources, AtUnityPitchEveryFrameIsReadOnceAndAOneShotEndsAtItsEnd)
{
    // At a ratio of one the positions stay whole numbers, where the Hermite polynomial returns the
    // frame itself. That is why the samples are compared for equality and not within a tolerance.
    auto rig = rigFor (rampLeft, rampRight);
    rig->start();
    const auto out = rig->play (1200, 100);

    // Frames 0 to 999 play, the window's last frame among them, then silence.
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (out[i].left, rampLeft (i)) << i;
        ASSERT_EQ (out[i].right, rampRight (i)) << i;
    }

    for (int i = 1000; i < 1200; ++i)
        ASSERT_EQ (out[i].left, 0.0) << i;

    EXPECT_TRUE (rig->finished);
}

TEST_F (SoundSources, AnOctaveUpReadsEveryOtherFrame)
{
    auto rig = rigFor (rampLeft, rampRight);
    rig->voice.getPitch().setValue (12.0);
    rig->start();
    const auto out = rig->play (600);

    // Twelve semitones are a ratio of exactly 2, so output frame i reads frame 2i. The last one
    // read is 998, at i = 499; the next position, 1000, lies past the end, so frame 500 is silent.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (out[i].left, rampLeft (2 * i)) << i;

    EXPECT_EQ (out[500].left, 0.0);
    EXPECT_TRUE (rig->finished);
}

TEST_F (SoundSources, BetweenFramesTheCubicHermiteFormulaHolds)
{
    auto rig = rigFor (sineLeft, sineRight);
    rig->voice.getPitch().setValue (-5.3);          // a ratio a little below 3/4
    // The voice's pitch and the provider's tune add up, here to -4.93 semitones or a ratio of
    // about 0.752. 700 output frames then reach only about frame 526, so the end of the file stays
    // out of the comparison.
    rig->provider.getTuneParameter().setValue (0.37);
    rig->start();
    const auto out = rig->play (700, 37);

    // The sum is formed in floats and the ratio taken from the table as a float, then added up in
    // double. An exact power of two would move the expected positions by its different rounding.
    const float ratio = dsp::PitchTables::get().ratio (-5.3f + 0.37f);
    double q = 0.0;

    for (int i = 0; i < 700; ++i, q += (double) ratio)
    {
        const auto expected = expectedAt (q, sineLeft, sineRight);
        ASSERT_NEAR (out[i].left, expected.left, 2.0e-6) << i;
        ASSERT_NEAR (out[i].right, expected.right, 2.0e-6) << i;
    }

    // A block split anywhere gives the same frames.
    rig->start();
    // Blocks of 37 frames before and of 512 now: the read position must carry over a block border
    // without any rounding, as the samples have to be equal.
    const auto whole = rig->play (700, 512);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ (whole[i].left, out[i].left);
}

TEST_F (SoundSources, ReversedPlaybackStartsOnTheRangesLastFrame)
{
    auto rig = rigFor (rampLeft, rampRight);
    rig->sound->getReversedParameter().setValue (1.0);
    rig->start();
    const auto out = rig->play (1100);

    // The first output is frame 999, not 1000, and frame 0 sounds at k = 999. After it the
    // position falls below the range, so output 1000 is silent.
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ (out[k].left, rampLeft (999 - k)) << k;

    EXPECT_EQ (out[1000].left, 0.0);
    EXPECT_TRUE (rig->finished);
}

TEST_F (SoundSources, ForwardLoopsWrapToTheLoopStart)
{
    auto rig = rigFor (rampLeft, rampRight);
    rig->sound->getModeParameter().setValue ((double) TobbelSound::PlayMode::loop);
    rig->sound->getLoopRegion().setStartAndLength (0.25, 0.25, true);     // frames 250 to 499
    const auto& w = rig->sound->getPlayWindow();
    ASSERT_EQ (w.loopStart, 250);
    // The window's loopEnd is the last frame played, not the one after it. The period is therefore
    // loopEnd + 1 - loopStart, here 250; taking the plain difference would drop a frame from each
    // pass.
    ASSERT_EQ (w.loopEnd, 499);

    rig->start();
    const auto out = rig->play (2000);

    // Every frame of the loop plays once a pass: the period is its 250 frames.
    for (int k = 0; k < 2000; ++k)
    {
        // The frames before the loop play once as a lead-in. The first pass ends with k = 499,
        // then k = 500 gives frame 250 again, and so does k = 750.
        const int expected = k < 500 ? k : 250 + (k - 500) % 250;
        ASSERT_EQ (out[k].left, rampLeft (expected)) << k;
    }

    EXPECT_FALSE (rig->finished);
}

TEST_F (SoundSources, PingPongReflectsAtBothEndsAndAlwaysMovesOn)
{
    auto rig = rigFor (rampLeft, rampRight);
    rig->sound->getModeParameter().setValue ((double) TobbelSound::PlayMode::pingPong);
    rig->sound->getLoopRegion().setStartAndLength (0.25, 0.25, true);
    rig->start();

    // Without a cross-fade the read position lands exactly on the loop end: it must turn there.
    const auto out = rig->play (1300, 50);

    auto expectedFrame = [] (int k)
    {
        // Upwards to the turn, output and frame number agree.
        if (k < 499)
            return k;

        // One trip down and back takes 498 outputs, since each turning frame sounds once. m = 0 is
        // frame 499, m = 249 is frame 250, m = 250 is 251 and m = 497 is 498, after which 499
        // follows again.
        const int m = (k - 499) % (2 * 249);
        return m < 250 ? 499 - m : 251 + (m - 250);
    };

    for (int k = 0; k < 1300; ++k)
        ASSERT_EQ (out[k].left, rampLeft (expectedFrame (k))) << k;
}

TEST_F (SoundSources, CrossfadesBlendTheLoopsOtherEndAndAOneFrameFadeCountsAsNone)
{
    // A loop's last 24 frames blend into the 24 before its start, the frames a period earlier;
    // a ping-pong's blend into their mirror images below the loop end.
    for (auto mode : { TobbelSound::PlayMode::loop, TobbelSound::PlayMode::pingPong })
    {
        SCOPED_TRACE ((int) mode);
        const bool loop = mode == TobbelSound::PlayMode::loop;
        auto rig = rigFor (rampLeft, rampRight);
        rig->sound->getModeParameter().setValue ((double) mode);
        rig->sound->getLoopRegion().setStartAndLength (0.25, 0.25, true);
        rig->sound->getCrossfadeParameter().setValue (0.2);
        // The fade is half the setting times the distance from the loop's first to its last frame,
        // rounded down: 249 * 0.1 = 24.9 gives 24.
        ASSERT_EQ (rig->sound->getPlayWindow().crossfade, 24);

        rig->start();
        // A loop plays frame 499 before it wraps, but a ping-pong turns on reaching it, so its
        // first run ends with frame 498. The 250 extra frames hold the loop's second pass, which
        // is compared with the first below.
        const int played = loop ? 500 : 499;
        const auto out = rig->play (played + 250);

        for (int k = 0; k < played; ++k)
        {
            // The weight c of the other frame u.
            double c = 0.0;
            int u = k;

            if (loop && k >= 500 - 24)
            {
                // The weight runs from 0 at frame 476 to 1 at frame 499, which is then wholly
                // frame 249. Frame 250 follows after the wrap, so the seam is continuous.
                c = (k - (500 - 24)) / 23.0;
                u = k - 250;
            }
            else if (! loop && k > 499 - 24)
            {
                // Frame 476 starts the blend with weight 1/23 and partner 498; frame 498 ends it
                // with weight 1 and partner 476. The turn then continues downwards from 475, the
                // loop end less the fade, without a jump.
                c = std::min (1.0, (k - (499 - 24)) / 23.0);
                u = 499 - (k - (499 - 24));
            }

            ASSERT_NEAR (out[k].left, (1.0 - c) * rampLeft (k) + c * rampLeft (u), 1.0e-12) << k;
        }

        // The loop's period stays its length: every pass sounds as the first did.
        if (loop)
        {
            // Output 500 is the loop's first frame again. The comparison covers the blended tail
            // too, so the fade must neither shorten the period nor depend on which pass is
            // playing.
            for (int k = 250; k < 500; ++k)
                ASSERT_EQ (out[k + 250].left, out[k].left) << k;
        }
    }

    // Before a loop that starts at frame 10 there are only 10 frames to blend with.
    {
        auto rig = rigFor (rampLeft, rampRight);
        rig->sound->getModeParameter().setValue ((double) TobbelSound::PlayMode::loop);
        // The loop covers frames 10 to 509. The setting alone would give 499 * 0.25, or 124
        // frames, but a loop fades into the frames before its start and the limit is therefore 10.
        rig->sound->getLoopRegion().setStartAndLength (0.01, 0.5, true);
        rig->sound->getCrossfadeParameter().setValue (0.5);
        EXPECT_EQ (rig->sound->getPlayWindow().crossfade, 10);
    }

    // x-fade 0.01 of a 249-frame loop is a one-frame fade: played without blending.
    auto rig = rigFor (rampLeft, rampRight);
    rig->sound->getModeParameter().setValue ((double) TobbelSound::PlayMode::loop);
    rig->sound->getLoopRegion().setStartAndLength (0.25, 0.25, true);
    rig->sound->getCrossfadeParameter().setValue (0.01);
    // 249 * 0.005 = 1.245, rounded down to 1. The weight divides by the fade's length less one,
    // which is zero here, so such a fade has to be skipped.
    ASSERT_EQ (rig->sound->getPlayWindow().crossfade, 1);
    rig->start();
    const auto out = rig->play (600);
    for (int k = 0; k < 600; ++k)
        ASSERT_EQ (out[k].left, rampLeft (k < 500 ? k : k - 250)) << k;
}

TEST_F (SoundSources, PanRightIsTheRightChannelAndAPhaseFlipInverts)
{
    auto rig = rigFor (rampLeft, rampRight);

    // The gains follow 1 + pan on the right and 1 - pan on the left: a pan of 0.5 gives 1.5 and
    // 0.5, and the far ends give 2 and 0. A phase flip negates both sides.
    struct Case { double pan; bool flip; double rightGain, leftGain; };
    for (auto c : { Case { 0.0, false, 1.0, 1.0 }, Case { 1.0, false, 2.0, 0.0 }, Case { -1.0, false, 0.0, 2.0 },
                    Case { 0.5, false, 1.5, 0.5 }, Case { 0.0, true, -1.0, -1.0 } })
    {
        // The cases share one rig, so each sets both pan and flip anew and starts the voice again;
        // a value left out would carry over from the case before.
        SCOPED_TRACE (juce::String (c.pan) + (c.flip ? " flipped" : ""));
        rig->provider.getPanParameter().setValue (c.pan);
        rig->sound->getPhaseFlipParameter().setValue (c.flip ? 1.0 : 0.0);
        rig->start();
        const auto out = rig->play (300);

        for (int i = 0; i < 300; ++i)
        {
            ASSERT_DOUBLE_EQ (out[i].right, c.rightGain * rampRight (i)) << i;
            ASSERT_DOUBLE_EQ (out[i].left, c.leftGain * rampLeft (i)) << i;
        }
    }

    // Volume 0 flipped is still silence; the sound's own volume scales too.
    rig->sound->getPhaseFlipParameter().setValue (1.0);
    rig->provider.getPanParameter().setValue (0.0);
    rig->sound->getPlayParameters().getVolume().setValue (-128.0);
    rig->start();
    // Frame 200 of the ramp has a level of 0.2, so a result near zero comes from the volume. Frame
    // 0 would be silent at any volume.
    EXPECT_NEAR (rig->play (300)[200].left, 0.0, 1.0e-6);
}

TEST_F (SoundSources, AMonoSampleFeedsBothChannels)
{
    // With one channel in the file the left function supplies the data. The right one differs from
    // it, so any use of it in the output would show.
    auto rig = rigFor (sineLeft, sineRight, 1);
    rig->start();
    const auto out = rig->play (500);

    for (int i = 0; i < 500; ++i)
    {
        ASSERT_EQ (out[i].left, sineLeft (i));
        ASSERT_EQ (out[i].right, sineLeft (i));
    }
}

TEST_F (SoundSources, SampleStartMovesTheStartTowardsTheLoopEnd)
{
    auto rig = rigFor (rampLeft, rampRight);

    // Half of the 999 frames to the end: 499.5, rounded to the even 500.
    rig->provider.getSampleStartParameter().setValue (0.5);
    rig->start();
    // The position is read before anything plays, because playing moves it on. The start offset is
    // applied by start(), so each change of the parameter below is followed by one.
    EXPECT_EQ (rig->source->getPosition(), 500.0);
    EXPECT_EQ (rig->play (1)[0].left, rampLeft (500));

    // All the way: a one-shot starts on its last frame, plays it alone and ends.
    rig->provider.getSampleStartParameter().setValue (1.0);
    // The offset is now the full 999 frames. Counting to the last frame and not to the length
    // keeps the start inside the window: from 1000 nothing would sound.
    rig->start();
    const auto out = rig->play (64);
    EXPECT_TRUE (rig->finished);
    EXPECT_EQ (out[0].left, rampLeft (999));
    EXPECT_EQ (out[1].left, 0.0);

    // Reversed, it moves towards the loop start instead.
    rig->provider.getSampleStartParameter().setValue (0.25);
    rig->sound->getReversedParameter().setValue (1.0);
    rig->start();
    // The offset is 999 * 0.25 = 249.75, rounded to 250, so the voice starts on frame 749 and
    // reads down from there.
    EXPECT_EQ (rig->source->getPosition(), 999.0 - std::nearbyint (999.0 * 0.25));
}

TEST (PitchTables, EveryEntryIsThePowerOfTwoAndRatiosInterpolateThem)
{
    const auto& tables = dsp::PitchTables::get();

    for (int i = 0; i < dsp::PitchTables::size; ++i)
    {
        // One entry is a thousandth of a semitone, hence 12000 to the octave: entry 12000 would be
        // 2 upwards and 0.5 downwards. Each must be the double-precision power rounded once to
        // float.
        ASSERT_EQ (tables.entry (false, i), (float) std::exp2 ((double) i / 12000.0)) << i;
        ASSERT_EQ (tables.entry (true, i), (float) std::exp2 (-(double) i / 12000.0)) << i;
    }

    // Within the kept octaves and beyond them, up and down.
    for (const float semitones : { 0.0f, 0.0004f, 7.3f, -7.3f, 95.99f, 96.0f, -96.0f, 96.0004f, -96.0004f, 150.25f, -150.25f, 1199.9f, -1199.9f })
    {
        SCOPED_TRACE (semitones);
        // The expected value repeats the interpolation in floats, in the same order of operations,
        // because the results are compared for equality. For 0.0004 semitones t is about 0.4, a
        // blend of entries 0 and 1.
        float t = std::abs (semitones * 1000.0f);
        const int j = (int) t;
        const float f = t - (float) j;
        const bool downwards = semitones < 0.0f;
        // The size of the pitch picks the index and its sign only the direction. Interpolating
        // between the downward powers is not the same as inverting an upward ratio.
        const auto at = [downwards] (int i) { return (float) std::exp2 ((downwards ? -1.0 : 1.0) * (double) i / 12000.0); };
        EXPECT_EQ (tables.ratio (semitones), (1.0f - f) * at (j) + at (j + 1) * f);
    }
}

TEST_F (SoundSources, PitchBeyondTheTablesIsClampedAndLoopsStillEnd)
{
    const auto& tables = dsp::PitchTables::get();
    EXPECT_EQ (&tables, &dsp::PitchTables::get());         // one per process
    EXPECT_EQ (tables.ratio (0.0f), 1.0f);
    EXPECT_EQ (tables.ratio (12.0f), 2.0f);
    EXPECT_EQ (tables.ratio (-12.0f), 0.5f);
    EXPECT_TRUE (std::isfinite (tables.ratio (1.0e9f)));
    // Both pitches lie beyond the clamp, so they give the same ratio, and a finite one. A NaN
    // counts as no pitch change.
    EXPECT_EQ (tables.ratio (1.0e9f), tables.ratio (5000.0f));
    EXPECT_EQ (tables.ratio (std::numeric_limits<float>::quiet_NaN()), 1.0f);

    // 144 semitones jump 4096 frames per frame through a 249-frame loop.
    for (auto mode : { TobbelSound::PlayMode::loop, TobbelSound::PlayMode::pingPong })
    {
        auto rig = rigFor (rampLeft, rampRight);
        rig->sound->getModeParameter().setValue ((double) mode);
        rig->sound->getLoopRegion().setStartAndLength (0.25, 0.25, true);
        // The sound's pitch, the provider's tune and the voice's pitch add up to the 144
        // semitones, twelve octaves.
        rig->sound->getPlayParameters().getPitch().setValue (48.0);
        rig->provider.getTuneParameter().setValue (48.0);
        rig->voice.getPitch().setValue (48.0);
        rig->start();
        const auto out = rig->play (512);

        // Output 0 is frame 0, before the loop, so the check starts at 1. One step then passes
        // many periods: in the forward loop, position 4096 less 15 * 250 is 346. The limits leave
        // one frame of slack at either end.
        for (int i = 1; i < 512; ++i)
        {
            ASSERT_GE (out[i].left, rampLeft (249) - 1.0e-3) << i;
            ASSERT_LE (out[i].left, rampLeft (500) + 1.0e-3) << i;
        }
    }
}

TEST_F (SoundSources, StartingAndRenderingAllocateNothing)
{
    auto rig = rigFor (sineLeft, sineRight);
    // Ping-pong, a cross-fade and a fractional pitch together bring in the turning, blending and
    // interpolating work.
    rig->sound->getModeParameter().setValue ((double) TobbelSound::PlayMode::pingPong);
    rig->sound->getCrossfadeParameter().setValue (0.3);
    rig->voice.getPitch().setValue (3.3);
    rig->start();
    // The buffer is made for the largest size used below, so that setSize within the counted part
    // need not allocate.
    SSE2Buffer block (700);
    block.setSize (256);
    // One render goes ahead of the counter, so anything set up on first use is not counted.
    rig->source->render (block);

    const ScopedAllocationCounter counter;
    for (int i = 0; i < 50; ++i)
    {
        rig->source->start (rig->voice);
        block.setSize (i % 2 == 0 ? 256 : 700);          // longer than prepared: rendered in pieces
        rig->source->render (block);
    }
    EXPECT_EQ (counter.getCount(), 0);
}

TEST_F (SoundSources, AGoneSoundEndsTheVoiceAtOnce)
{
    auto rig = rigFor (rampLeft, rampRight);
    rig->start();
    // The sound leaves its list before it is deleted, so that the list does not keep or delete it
    // again. From here rig->sound dangles and must not be used.
    rig->sound->moveToList (nullptr, -1, nullptr);
    delete rig->sound;

    SSE2Buffer block (64);
    // A value put into the block beforehand shows that render clears it: a voice that has ended
    // must not leave old contents in the output.
    block[3] = { 1.0, 1.0 };
    EXPECT_TRUE (rig->source->render (block));
    EXPECT_EQ (block[3].left, 0.0);
    // Starting a voice whose sound is gone must be harmless as well; the call has only to return.
    rig->source->start (rig->voice);
}

TEST_F (SoundSources, AVoiceReadingBackwardsStaysInsideAWindowThatShrank)
{
    auto rig = rigFor (rampLeft, rampRight);
    rig->sound->getReversedParameter().setValue (1.0);
    rig->start();
    // The read position is now 899, far past the end of the 300-frame file that comes next.
    rig->play (100);    // reading down from frame 999

    const auto shorter = writeFrames (fileNamed ("shorter.wav"), 300, rampLeft, rampRight);
    rig->sound->setFile (shorter, nullptr);
    ASSERT_EQ (rig->sound->getPlayWindow().length, 300);

    // The same voice goes on without a new start. Its position has to be brought back to the
    // shorter window's last frame, 299, before reading, or it would read outside the data; then
    // 300 frames play down to silence.
    const auto out = rig->play (400);

    for (int k = 0; k < 300; ++k)
        ASSERT_EQ (out[k].left, rampLeft (299 - k)) << k;

    EXPECT_EQ (out[300].left, 0.0);
}

TEST_F (SoundSources, EditsWhileVoicesRenderNeverTearTheWindow)
{
    auto rig = rigFor (sineLeft, sineRight);
    const auto other = writeFrames (fileNamed ("other.wav"), 300, rampLeft, rampRight);
    // The flag and the counter are the test's own links between the two threads; being atomic,
    // they add no data race to the edits under test.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        SSE2Buffer block (128);

        while (! stop)
        {
            // The voice starts anew for every eight blocks, since a one-shot may have ended in
            // between, and so that start() also runs against the edits.
            rig->source->start (rig->voice);

            for (int i = 0; i < 8; ++i)
            {
                block.setSize (128);
                rig->source->render (block);

                // The signals stay below 1 in size, so 4 leaves ample room for blending and
                // overshoot, while a read outside the data can give anything. The abort stops the
                // whole run at the faulty block.
                for (int k = 0; k < 128; ++k)
                    if (! std::isfinite (block[k].left) || std::abs (block[k].left) > 4.0)
                        std::abort();

                ++blocks;
            }
        }
    });

    // The condition handed over is that the audio thread has rendered a block, so that the edits
    // really overlap with rendering.
    const tarq::test::StressRun run (600, [&] { return blocks.load() > 0; });

    for (int i = 0; run.goesOn(); ++i)
    {
        // The differing cycle lengths mix the settings: a combination of mode, fade, direction,
        // loop and range comes back only after 420 edits.
        rig->sound->getModeParameter().setValue ((double) (i % 3));
        rig->sound->getCrossfadeParameter().setValue ((i % 7) / 7.0);
        rig->sound->getReversedParameter().setValue ((double) (i % 2));
        rig->sound->getLoopRegion().setStartAndLength ((i % 5) / 10.0, 0.3, true);
        rig->sound->getRange().setStartAndLength ((i % 4) / 8.0, 0.5, true);

        // Edit 0 loads the 300-frame file, edit 25 the 1000-frame one that rigFor wrote, and so on
        // in turn, so the window's length changes under the voice as well.
        if (i % 25 == 0)
            rig->sound->setFile (i % 50 == 0 ? other : fileNamed ("data1.wav"), nullptr);
    }

    stop = true;
    // The thread holds references to the rig and the atomics, so it must end before they go out of
    // scope.
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}

namespace
{
    // Every frame of the files tells which frame it is, on both channels, and none is silent.
    float leftOf (int frame)       { return (float) (frame + 1) / 64.0f; }
    // Divided by powers of two, the values are exact in floats. The added one keeps frame 0 from
    // being silent, and in a 64-frame file the left channel peaks at exactly 1.
    float rightOf (int frame)      { return -(float) (frame + 1) / 128.0f; }

    // The frame numbers here use ends that are one past the last frame, unlike the play window's
    // loopEnd, which is the last frame itself. One-shots leave the loop at 0 to 0.
    struct Case
    {
        const char* name;
        int fileFrames;
        int rangeStart, rangeEnd;       // the frames played: rangeStart .. rangeEnd - 1
        TobbelSound::PlayMode mode;
        int loopStart = 0, loopEnd = 0; // the loop's frames: loopStart .. loopEnd - 1
        bool reversed = false;
        double crossfade = 0.0;         // the sound's x-fade setting
    };

    constexpr auto oneShot = TobbelSound::PlayMode::shot;
    constexpr auto looping = TobbelSound::PlayMode::loop;

    // Files and ranges of one to three frames are shorter than the four taps of the interpolation,
    // and the loops of two and three frames wrap many times within a block of 256.
    const Case cases[] = {
        { "a one-frame file",                  1,  0,  1, oneShot },
        { "a one-frame file reversed",         1,  0,  1, oneShot, 0, 0, true },
        { "a two-frame file",                  2,  0,  2, oneShot },
        { "a two-frame file reversed",         2,  0,  2, oneShot, 0, 0, true },
        { "a three-frame file",                3,  0,  3, oneShot },
        { "a three-frame file reversed",       3,  0,  3, oneShot, 0, 0, true },
        { "a 40-frame file",                  40,  0, 40, oneShot },
        { "a 40-frame file reversed",         40,  0, 40, oneShot, 0, 0, true },
        { "one frame of a file",              64,  8,  9, oneShot },
        { "one frame of a file reversed",     64,  8,  9, oneShot, 0, 0, true },
        { "two frames of a file",             64,  8, 10, oneShot },
        { "two frames of a file reversed",    64,  8, 10, oneShot, 0, 0, true },
        { "three frames of a file",           64,  8, 11, oneShot },
        { "three frames of a file reversed",  64,  8, 11, oneShot, 0, 0, true },
        { "40 frames of a file",              64,  8, 48, oneShot },
        { "40 frames of a file reversed",     64,  8, 48, oneShot, 0, 0, true },
        { "a loop over the whole file",       40,  0, 40, looping,  0, 40 },
        { "the whole file looped reversed",   40,  0, 40, looping,  0, 40, true },
        { "a loop inside the range",          64,  0, 64, looping, 16, 48 },
        { "a loop inside, reversed",          64,  0, 64, looping, 16, 48, true },
        { "a range starting in the loop",     64, 24, 64, looping, 16, 48 },
        { "a three-frame loop",               64,  0, 64, looping, 20, 23 },
        { "a two-frame loop reversed",        64,  0, 64, looping, 20, 22, true },
        { "a loop with a cross-fade",         64,  0, 64, looping, 16, 48, false, 0.5 },
        { "a cross-faded loop reversed",      64,  0, 64, looping, 16, 48, true, 0.5 },
        { "a cross-fade beyond the lead",     64,  0, 64, looping,  4, 48, false, 1.0 },
    };

    bool isLoop (const Case& c)        { return c.mode == looping; }

    /** The frames the cross-fade of a loop blends: its last ones, as many as the setting gives
        of its length and as lie before its start. */
    int crossfadeFrames (const Case& c)
    {
        if (! isLoop (c))
            return 0;

        const int lastFrame = c.loopEnd - 1;
        // For the loop 16 to 48 with 0.5 this is 31 * 0.25 = 7.75, so 7 frames. For 4 to 48 with
        // 1.0 it is 21, which the frames before the loop's start then limit to 4.
        const int x = (int) ((lastFrame - c.loopStart) * (c.crossfade * 0.5));
        return std::min ({ x, c.loopStart, std::max (0, lastFrame - c.loopStart - 1) });
    }

    /** What the range and the loop say the voice plays, frame by frame: the range's frames from
        its start (or, reversed, from its last frame back), a loop's frames again and again with a
        period of its length, a cross-fade's last frames blended into the ones a period earlier;
        silence once a one-shot has played its range. */
    std::vector<tarq::routing::SSE2Frame> expectedOutput (const Case& c, int numFrames)
    {
        // The frames start out as silence, so leaving the loop below at a one-shot's end needs no
        // filling.
        std::vector<tarq::routing::SSE2Frame> out ((size_t) numFrames);
        const int period = c.loopEnd - c.loopStart, x = crossfadeFrames (c);
        int frame = c.reversed ? c.rangeEnd - 1 : c.rangeStart;

        for (int i = 0; i < numFrames; ++i)
        {
            if (isLoop (c))
            {
                // Only the end that the voice moves towards wraps. Frames before a loop, or after
                // it when reversed, are thus played once on the way in: reversed over 16 to 48,
                // the voice runs from 63 down to 16 and then wraps from 15 to 47.
                while (! c.reversed && frame >= c.loopEnd)
                    frame -= period;

                while (c.reversed && frame < c.loopStart)
                    frame += period;
            }
            else if (frame < c.rangeStart || frame >= c.rangeEnd)
            {
                break;
            }

            double w = 0.0;

            // With a fade of 7 on the loop 16 to 48, frames 41 to 47 get weights from 0 to 1.
            // Frame 47 is then wholly frame 15, the one before the loop's start.
            if (x > 1 && frame >= c.loopEnd - x && frame < c.loopEnd)
                w = (frame - (c.loopEnd - x)) / (x - 1.0);

            const int other = frame - period;
            out[(size_t) i] = { (1.0 - w) * rightOf (frame) + (w > 0.0 ? w * rightOf (other) : 0.0),
                                (1.0 - w) * leftOf (frame) + (w > 0.0 ? w * leftOf (other) : 0.0) };
            frame += c.reversed ? -1 : 1;
        }

        return out;
    }

    class PlayRanges : public SampleFileTest
    {
    protected:
        // The switch is static and outlives the fixture. Resetting it here also covers a failed
        // ASSERT, which leaves the test body early and would leave later tests on the portable
        // path.
        ~PlayRanges() override      { dsp::SampleReading::allowWidePath (true); }

        /** Plays the case's sound as a layer of a pad for the frames, in sub-blocks of the
            length, and answers the voices still sounding at the end. */
        int play (const Case& c, int numFrames, int subBlock, std::vector<float>& left, std::vector<float>& right)
        {
            // Each call builds its own instrument, so no voice or setting carries over from one
            // case or block length to the next.
            TestInstrument instrument;
            SoundSetups layers { instrument };
            PlayParameters pad;

            // The file has the instrument's own sample rate, so one output frame takes one file
            // frame and the expected frames can be compared one for one.
            const auto file = writeFrames (fileNamed ("frames" + juce::String (++made) + ".wav"), c.fileFrames,
                                           leftOf, rightOf, 2, instrument.sampleRate);
            auto& sound = instrument.addSound (file, c.mode);
            const double n = c.fileFrames;
            // The range is set in fractions of the file: frames 8 to 10 of 64 are a start of 0.125
            // and a length of 0.03125.
            sound.getRange().setStartAndLength (c.rangeStart / n, (c.rangeEnd - c.rangeStart) / n, true);

            if (isLoop (c))
                sound.getLoopRegion().setStartAndLength (c.loopStart / n, (c.loopEnd - c.loopStart) / n, true);

            sound.getReversedParameter().setValue (c.reversed ? 1.0 : 0.0);
            sound.getCrossfadeParameter().setValue (c.crossfade);
            // The window's fade is checked against the expected length first, so a mismatch is
            // reported as such and not only as differing samples.
            EXPECT_EQ (sound.getPlayWindow().crossfade, crossfadeFrames (c));

            auto& layer = instrument.addLayer (layers, sound);
            instrument.prepare (&layers);
            EXPECT_NE (instrument.firstGroup().noteOn (60, pad, layer, 1), nullptr);
            instrument.renderFrames (numFrames, subBlock);

            // The recordings are copied out because the instrument ends with this call.
            left = instrument.recordedLeft;
            right = instrument.recordedRight;
            return instrument.firstGroup().getNumActiveVoices();
        }

        int made = 0;
    };
}

TEST_F (PlayRanges, EveryFrameOfTheRangePlaysOnceAndLoopsRepeatWithTheirLength)
{
    for (const bool wide : { true, false })
    {
        // The expected output does not depend on this switch, so both ways of reading are held to
        // the same frames.
        dsp::SampleReading::allowWidePath (wide);
        SCOPED_TRACE (wide ? "wide path" : "portable path");

        for (const auto& c : cases)
        {
            // One-shots play out and the voice's fade-out ends in silence; loops go on.
            const int numFrames = isLoop (c) ? 200 : c.rangeEnd - c.rangeStart + 1200;
            const auto expected = expectedOutput (c, numFrames);

            // The lengths 1 and 7 put block borders at many places in the range and the loop,
            // while 256 covers a loop's 200 frames in a single block.
            for (const int subBlock : { 1, 7, 256 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", sub-blocks of " << subBlock);
                std::vector<float> left, right;
                const int sounding = play (c, numFrames, subBlock, left, right);
                // The length is checked first, as the loop below indexes both recordings up to
                // numFrames.
                ASSERT_EQ ((int) left.size(), numFrames);

                for (int i = 0; i < numFrames; ++i)
                {
                    ASSERT_NEAR (left[(size_t) i], expected[(size_t) i].left, 1.0e-6) << "frame " << i;
                    ASSERT_NEAR (right[(size_t) i], expected[(size_t) i].right, 1.0e-6) << "frame " << i;
                }

                // A loop must still hold its one voice, and a one-shot must have given its voice
                // back by the end of the 1200 extra frames.
                EXPECT_EQ (sounding, isLoop (c) ? 1 : 0);
            }
        }
    }
}
