// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/dsp/OverSamplingSettings.h"

#include <gtest/gtest.h>

using tarq::routing::OverSamplingSettings;

namespace
{
    // The alias keeps the table rows short, and compute() takes the mode as a plain int.
    constexpr int poly = OverSamplingSettings::polyphase;
    constexpr int linear = OverSamplingSettings::linearPhase;
}

TEST (OverSamplingSettings, FactorStagesAndLatency)
{
    struct Case
    {
        // The name goes to SCOPED_TRACE, so a failing row reports itself in words.
        const char* name;
        int ratio, mode;
        double minRate, rate;
        int stages, factor, latency;
        double oversampledRate;
    };

    // A minimum rate has to be passed, not just reached: 44100 doubles to 88200, still below
    // 96000, so a second stage gives 176400, while 48000 doubles to exactly 96000 and still gets a
    // second stage, ending at 192000. Raising stops at six stages even when the minimum stays out
    // of reach, as 8000 x 64 = 512000 does against 1.0e6. A rate of 0 could never pass a minimum
    // by doubling, so its row expects no stages at all.
    const Case cases[] = {
        { "ratio 0 above the minimum rate",   0, linear, 20000, 48000,   0, 1,  0, 48000 },
        { "ratio 1 linear phase",             1, linear, 20000, 48000,   1, 2,  48, 96000 },
        { "ratio 2 polyphase",                2, poly,   20000, 48000,   2, 4,  5, 192000 },
        { "ratio 2 linear phase",             2, linear, 20000, 48000,   2, 4,  54, 192000 },
        { "ratio 3 linear phase",             3, linear, 20000, 48000,   3, 8,  56, 384000 },
        { "ratio 4 linear phase",             4, linear, 20000, 48000,   4, 16, 58, 768000 },
        { "22050 is above 20000: no raise",   0, linear, 20000, 22050,   0, 1,  0, 22050 },
        { "11025 raised to x2",               0, linear, 20000, 11025,   1, 2,  48, 22050 },
        { "11025 raised to x2, polyphase",    0, poly,   20000, 11025,   1, 2,  3, 22050 },
        { "44100 to 96000: x4",               0, linear, 96000, 44100,   2, 4,  54, 176400 },
        { "44100 to 96000: polyphase x4",     0, poly,   96000, 44100,   2, 4,  5, 176400 },
        { "48000 to 96000 counts one more",   0, linear, 96000, 48000,   2, 4,  54, 192000 },
        { "48000 to 96000, polyphase",        0, poly,   96000, 48000,   2, 4,  5, 192000 },
        { "a larger ratio stays",             3, poly,   96000, 44100,   3, 8,  6, 352800 },
        { "minimum rate capped at x64",       0, linear, 1.0e6, 8000,    6, 64, 58, 512000 },
        { "minimum rate capped, polyphase",   0, poly,   1.0e6, 8000,    6, 64, 7, 512000 },
        { "unknown rate: no raise",           0, poly,   96000, 0,       0, 1,  0, 0 },
        { "ratio beyond 6 is 6",              9, poly,   20000, 48000,   6, 64, 7, 3072000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto s = OverSamplingSettings::compute (c.ratio, c.mode, c.minRate, c.rate);
        EXPECT_EQ (s.mode, c.mode);
        EXPECT_EQ (s.stages, c.stages);
        EXPECT_EQ (s.factor, c.factor);
        EXPECT_EQ (s.getLatencySamples(), c.latency);
        // Exact comparison holds here because the rates are whole numbers multiplied by powers of
        // two, which a double represents without rounding.
        EXPECT_EQ (s.getOversampledRate(), c.oversampledRate);

        EXPECT_EQ (s.factor, 1 << s.stages);        // what the doubling stages can produce
    }
}
