// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/dsp/GapFader.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tarq::routing::GapFader;

namespace
{
    // Checks a fader that hides gaps in a sound by fading out what was last heard and fading in
    // what follows. Blocks go through it in place: passed takes a block that was rendered, skipped
    // one that was not and fills it with the fade and then silence. The fader remembers the end of
    // the sound between calls, so blocks have to be given in playing order. A helper plays a sine
    // through a pattern of such blocks and joins the results for the tests to measure.
    constexpr int fade = 64;

    /** A stereo sine of amplitude 1 run through a fader in stretches: each stretch is a length,
        negative for one that could not render. Answers the left channel as it came out. */
    std::vector<float> runThrough (GapFader& fader, const std::vector<int>& stretches, double frequency = 1000.0)
    {
        std::vector<float> out;
        std::vector<float> left (1024), right (1024);
        // Runs on through the gaps, so the sine returns in the phase it would have had without
        // them and its value at a given output index can be computed.
        long sample = 0;

        for (const int stretch : stretches)
        {
            const int length = std::abs (stretch);

            // The buffers hold 1024 samples, which is the longest stretch a pattern may contain.
            for (int i = 0; i < length; ++i, ++sample)
                left[(size_t) i] = right[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) sample / 44100.0);

            float* channels[] = { left.data(), right.data() };

            if (stretch < 0)
                fader.skipped (channels, 2, 0, length);
            else
                fader.passed (channels, 2, 0, length);

            out.insert (out.end(), left.begin(), left.begin() + length);
        }

        return out;
    }

    using tarq::test::largestStep;
}

TEST (GapFader, AGapFadesTheLastSoundOutAndTheSoundInAgainWithoutAStep)
{
    // The sine's own largest step, and what a cut to silence would give instead.
    const float own = (float) (2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0);

    // The short stretches end inside a fade of 64 samples, so the fade has to continue across
    // calls. In the second pattern the gap only reaches silence in its third stretch, after 7 + 7
    // samples.
    const std::vector<std::vector<int>> patterns {
        { 256, -256, 256 },
        { 100, -7, -7, -300, 37, 500 },     // a gap in short stretches
        { 256, -20, 10, -20, 256 },         // a gap while the sound fades in again
        { 30, -1, 256 },
        { 256, -256, -256, -256, 1, 1, 256 },
    };

    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE (::testing::PrintToString (pattern));
        GapFader fader;
        fader.prepare (2, fade);
        const auto out = runThrough (fader, pattern);
        // The sine moves by at most about 0.1425 per sample, and a fade over 64 samples adds a
        // little for its changing gain. The limit is about 0.181, while a hard cut near a peak
        // would jump by almost 1.
        EXPECT_LT (largestStep (out), own * 1.05f + 2.0f / fade);
    }
}

TEST (GapFader, AGapIsSilentOnceFadedAndTheSoundComesBackWhole)
{
    GapFader fader;
    fader.prepare (2, fade);
    const auto out = runThrough (fader, { 256, -256, 256 });

    // The gap covers samples 256 to 511 and its fade ends at 320; from there the output must be
    // exactly zero.
    for (int i = 256 + fade; i < 512; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;

    // Faded in over the fade length, then as it comes.
    const auto expected = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * 700.0 / 44100.0);
    // Sample 700 lies 188 samples after the sound returns, well past the fade-in.
    EXPECT_FLOAT_EQ (out[700], expected);
    // The plain sine is about -0.64 at sample 512, so a value this small shows that the fade-in
    // starts near zero.
    EXPECT_LT (std::abs (out[512]), 2.0f / fade);
}

TEST (GapFader, AGapAfterSilenceIsSilentAndWhatFollowsStartsAsItIs)
{
    GapFader fader;
    fader.prepare (2, fade);
    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    float* channels[] = { left.data(), right.data() };
    fader.passed (channels, 2, 0, 64);

    std::fill (left.begin(), left.end(), 0.7f);
    // Nothing audible came before, so there is no tail to fade and the answer is false; the stale
    // 0.7 is still overwritten with silence.
    EXPECT_FALSE (fader.skipped (channels, 2, 0, 64));
    EXPECT_EQ (left[0], 0.0f);

    std::fill (left.begin(), left.end(), 0.7f);
    fader.passed (channels, 2, 0, 64);
    EXPECT_EQ (left[0], 0.7f);
}

TEST (GapFader, AnUnpreparedFaderLeavesTheSoundAlone)
{
    GapFader fader;
    std::vector<float> left (64, 0.5f);
    float* channels[] = { left.data() };
    fader.passed (channels, 1, 0, 64);
    EXPECT_FALSE (fader.skipped (channels, 1, 0, 64));
    EXPECT_EQ (left[0], 0.5f);
}

TEST (GapFader, ChannelsBeyondThePreparedOnesAreLeftAloneAndNothingAllocates)
{
    GapFader fader;
    fader.prepare (1, fade);
    std::vector<float> left (256, 0.5f), right (256, 0.5f);
    float* channels[] = { left.data(), right.data() };
    fader.passed (channels, 2, 0, 256);

    // Starts after the vectors and prepare have allocated, so that only the fader's calls on the
    // blocks are counted.
    const tarq::test::ScopedAllocationCounter counted;
    EXPECT_TRUE (fader.skipped (channels, 2, 0, 256));
    EXPECT_EQ (right[10], 0.5f);
    // The tail starts at the last level heard, at most one fade step of 0.5 / 64 = 0.0078 below
    // it.
    EXPECT_NEAR (left[0], 0.5f, 0.5f / fade + 1.0e-6f);
    fader.passed (channels, 2, 0, 256);
    EXPECT_EQ (counted.getCount(), 0);
}
