// SPDX-License-Identifier: GPL-3.0-or-later
// The bitcrusher: its grid at 1 and 24 bits, the shared factor table and its interpolation,
// depths beyond the range from modulation, and inputs far above full scale.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/Bitcrusher.h"
#include "Tarqlib/fx/dsp/BitDepthFactorMap.h"
#include "Tarqlib/fx/dsp/BitcrusherDsp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 44100.0;

    // Renders a copy, so the caller's input stays available for comparison. The bit depth has to
    // be set before the call, as the whole signal is rendered here.
    SSE2Buffer crushed (fx::Bitcrusher& crusher, const SSE2Buffer& input, int blockSize = 256)
    {
        crusher.prepareToPlay (rate, blockSize);
        auto frames = copyOf (input);
        processInBlocks (crusher, frames, blockSize);
        return frames;
    }

    // Each value goes to the left channel and its negative to the right. The braces list right
    // before left: 0.74 is stored as { -0.74, 0.74 } and read back as left = 0.74.
    SSE2Buffer framesOf (std::initializer_list<double> values)
    {
        SSE2Buffer frames ((int) values.size());
        int i = 0;

        for (auto v : values)
            frames[i++] = { -v, v };

        return frames;
    }
}

TEST (Bitcrusher, OneBitAndTwentyFourBits)
{
    fx::Bitcrusher crusher;
    EXPECT_EQ (crusher.getBitDepthParameter().getName(), "bitdepth");
    EXPECT_EQ (crusher.getBitDepthParameter().getDefaultValue(), 0.5);
    EXPECT_EQ (crusher.getBitDepthParameter().getStyleName(), "bitcrush");
    EXPECT_EQ (crusher.getStatePairCount(), 0);

    // Depth 0 means a factor of 2, a grid of 0.5: 0.74 * 2 = 1.48 truncates to 1 and gives 0.5,
    // while 0.49 * 2 = 0.98 truncates to 0.
    crusher.getBitDepthParameter().setValue (0.0);
    const auto out = crushed (crusher, framesOf ({ 0.74, -0.74, 0.49, -0.49, 1.0, 0.5, 0.999 }));
    const double expected[] = { 0.5, -0.5, 0.0, 0.0, 1.0, 0.5, 0.5 };

    for (int i = 0; i < out.getSize(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (out[i].left, expected[i]);
        EXPECT_EQ (out[i].right, -expected[i]);     // truncation toward zero is symmetric
    }

    crusher.getBitDepthParameter().setValue (1.0);
    const auto noise = makeNoise (4096);
    const auto fine = crushed (crusher, noise);
    // At 24 bits one step is 2^-24, and truncation loses less than a step. The second check makes
    // sure that the noise was quantised at all.
    EXPECT_LT (maxDifference (fine, noise), std::pow (2.0, -24.0));
    EXPECT_GT (maxDifference (fine, noise), 0.0);
}

TEST (Bitcrusher, OneSharedTableOfInterpolatedFactors)
{
    fx::Bitcrusher first;
    // Read between the two constructions, so a second build would show as a change from 1 to 2.
    const int builds = fx::BitDepthFactorMap::getNumBuilds();
    fx::Bitcrusher second;

    EXPECT_EQ (builds, 1);
    EXPECT_EQ (fx::BitDepthFactorMap::getNumBuilds(), 1);
    EXPECT_EQ (&first.getFactorMap(), &second.getFactorMap());

    const auto& map = first.getFactorMap();
    EXPECT_EQ (map.getEntry (0), 2.0);
    EXPECT_EQ (map.getEntry (5119), 16777216.0);

    // The exponent runs evenly from 1 to 24 over 5120 entries: entry 2560 is 2^(1 + 23 * 2560 /
    // 5119), about 2^12.5. Tolerances scale with the entry because the factors span 2 to 16777216.
    for (int i : { 0, 1, 100, 2559, 2560, 4000, 5118, 5119 })
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (map.getEntry (i), std::pow (2.0, 1.0 + 23.0 * i / 5119.0), map.getEntry (i) * 1.0e-14);
        EXPECT_NEAR (map.getFactor (i / 5119.0), map.getEntry (i), map.getEntry (i) * 1.0e-9);
    }

    // Half-way between two entries: the mean of both.
    EXPECT_NEAR (map.getFactor (100.5 / 5119.0), 0.5 * (map.getEntry (100) + map.getEntry (101)), 1.0e-9);

    // Through the element, a depth of i / 5119 quantises with the factor of entry i.
    for (int i : { 0, 700, 2560, 5119 })
    {
        SCOPED_TRACE (i);
        fx::Bitcrusher crusher;
        crusher.getBitDepthParameter().setValue (i / 5119.0);
        const auto noise = makeNoise (512, 0.9, i);
        const auto out = crushed (crusher, noise);
        const double f = map.getEntry (i);

        // A rounding difference in the factor can push a product across a whole number, which
        // moves the result by a full step; hence a tolerance just over 1 / f.
        for (int k = 0; k < out.getSize(); ++k)
            ASSERT_NEAR (out[k].left, std::trunc (noise[k].left * f) / f, 1.0001 / f) << k;
    }
}

TEST (Bitcrusher, DepthsBeyondTheRangeBehaveAsTheEnds)
{
    // Modulation adds -0.5 to a depth of 0, or +0.5 to a depth of 1.
    const auto noise = makeNoise (256, 0.8, 7);

    struct Case { double base, offset; };

    for (auto c : { Case { 0.0, -0.5 }, Case { 1.0, 0.5 } })
    {
        SCOPED_TRACE (c.offset);
        fx::Bitcrusher modulated, plain;
        plain.getBitDepthParameter().setValue (c.base);
        modulated.getBitDepthParameter().setValue (c.base);
        ElementModulation modulation (modulated, rate, 256);
        modulation.connect (modulated.getBitDepthParameter(), 1.0);

        // The offsets are rendered before the block that uses them. A depth of 0 - 0.5 = -0.5 must
        // then give exactly the output of a plain 0.
        modulated.prepareToPlay (rate, 256);
        modulation.render (std::vector<double> (256, c.offset));
        auto frames = copyOf (noise);
        modulated.processStereoBlock (frames);

        EXPECT_EQ (maxDifference (frames, crushed (plain, noise)), 0.0);
    }
}

TEST (Bitcrusher, InputsFarAboveFullScaleKeepTheirLevel)
{
    fx::Bitcrusher crusher;
    // With a factor of 2^24, 1000.0 becomes about 1.7e10, more than a 32-bit integer holds. 1e15
    // only has to stay above 1e11, infinities must come out finite, and NaN as 0.
    crusher.getBitDepthParameter().setValue (1.0);
    const auto out = crushed (crusher, framesOf ({ 1000.0, -1000.0, 1.0e15, std::numeric_limits<double>::infinity(),
                                                   -std::numeric_limits<double>::infinity(), std::nan ("") }));

    EXPECT_NEAR (out[0].left, 1000.0, std::pow (2.0, -24.0));
    EXPECT_NEAR (out[1].left, -1000.0, std::pow (2.0, -24.0));
    EXPECT_GT (out[2].left, 1.0e11);
    EXPECT_TRUE (allFinite (out));
    EXPECT_EQ (out[5].left, 0.0);
    EXPECT_EQ (fx::bitcrusher::quantise (0.3, 2.0), 0.0);
}
