// SPDX-License-Identifier: GPL-3.0-or-later
// The scene's plain bands running their filters together, frame by frame: the frames and every
// band's state afterwards are the same, bit for bit, as when each band runs its whole block in
// turn, for runs of 1 to 16 bands of every biquad type with gliding, dynamic, excluded, unity,
// Butterworth and single-channel bands between them, at block sizes 1 to more than prepared, and
// the render allocates nothing.

#include "EqTestHelpers.h"
#include "support/RealTimeCounters.h"

#include "Tarqlib/eq/EQScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 2205.0;         // short glides: they settle within the render
    constexpr int preparedBlock = 256;
    constexpr int changeAt = 350;           // the gliding bands get their new gain here
    constexpr int glideFrames = 1900;       // long enough for the glides to settle
    constexpr int steadyFrames = 1300;

    enum Kind { plain, glides, dynamic, excluded, leftOnly, mid };

    struct BandSpec
    {
        int type;
        double hz, gainDb, width;
        Kind kind = plain;
    };

    struct Rig
    {
        Rig (const std::vector<BandSpec>& specs, bool fuse)
        {
            scene.setFusesPlainBands (fuse);

            // At this low rate the saturators would run oversampled: they are not what is compared.
            scene.getInputSaturator().setMuted (true);
            scene.getOutputSaturator().setMuted (true);

            for (auto& spec : specs)
            {
                auto& band = addSceneBand (scene);
                setBand (band, spec.type, spec.hz, spec.gainDb, spec.width);

                if (spec.kind == dynamic)
                {
                    band.getRatioParameter().setValue (0.5);
                    band.getDynamics()->getDetectorParameters()[0]->setValue (-30.0);
                }
                else if (spec.kind == leftOnly)
                {
                    band.getChannelParameter().setValue (eq::leftChannel);
                }
                else if (spec.kind == mid)
                {
                    band.getChannelParameter().setValue (eq::midChannel);
                }

                bands.push_back (&band);
            }

            scene.prepareToPlay (rate, preparedBlock);

            for (size_t i = 0; i < specs.size(); ++i)
                if (specs[i].kind == excluded)
                    bands[i]->markExcluded();
        }

        void changeGlidingBands (const std::vector<BandSpec>& specs)
        {
            for (size_t i = 0; i < specs.size(); ++i)
                if (specs[i].kind == glides)
                    setBand (*bands[i], specs[i].type, specs[i].hz * 1.3, -specs[i].gainDb, specs[i].width + 0.3);
        }

        eq::EQScene scene;
        std::vector<eq::EQSceneBand*> bands;
    };

    /** Noise with a burst of NaN frames at nanAt (none when negative). */
    SSE2Buffer makeInput (int totalFrames, int nanAt)
    {
        SSE2Buffer input (totalFrames);
        juce::Random random (7);

        for (int i = 0; i < totalFrames; ++i)
            input[i] = { 0.5 * (random.nextDouble() * 2.0 - 1.0), 0.5 * (random.nextDouble() * 2.0 - 1.0) };

        if (nanAt >= 0)
            for (int i = nanAt; i < nanAt + 3; ++i)
                input[i] = { std::numeric_limits<double>::quiet_NaN(), 0.25 };

        return input;
    }

    /** The input through the rig in blocks of blockSize; counts the render's allocations. */
    SSE2Buffer render (Rig& rig, const std::vector<BandSpec>& specs, const SSE2Buffer& input, int blockSize, long& allocations)
    {
        const int totalFrames = input.getSize();
        SSE2Buffer output (totalFrames), block (blockSize);

        for (int start = 0; start < totalFrames; start += blockSize)
        {
            if (start <= changeAt && changeAt < start + blockSize)
                rig.changeGlidingBands (specs);

            const int n = std::min (blockSize, totalFrames - start);
            block.setSizeWithinCapacity (n);
            std::memcpy (block.getFrames(), input.getFrames() + start, (size_t) n * sizeof (routing::SSE2Frame));

            {
                ScopedAllocationCounter counter;
                rig.scene.process (block);
                allocations += counter.getCount();
            }

            std::memcpy (output.getFrames() + start, block.getFrames(), (size_t) n * sizeof (routing::SSE2Frame));
        }

        return output;
    }

    bool sameBytes (const void* a, const void* b, size_t size)     { return std::memcmp (a, b, size) == 0; }

    /** Bands of every biquad type that a run can hold, in turn, all on both channels. */
    std::vector<BandSpec> plainBands (int count)
    {
        const BandSpec kinds[] = {
            { eq::peak, 60.0, 4.0, 0.0 },       { eq::lowShelf, 100.0, -3.0, 0.2 }, { eq::highShelf, 600.0, 5.0, 0.0 },
            { eq::bandPass, 250.0, 0.0, 0.4 },  { eq::lowPass, 700.0, 0.0, 0.0 },   { eq::highPass, 30.0, 0.0, 0.1 },
            { eq::notch, 350.0, 0.0, 0.5 },     { eq::gainOnly, 150.0, -2.0, 0.0 }, { eq::peak, 450.0, -6.0, 0.7 },
        };

        std::vector<BandSpec> bands;

        for (int i = 0; i < count; ++i)
        {
            auto b = kinds[i % (int) std::size (kinds)];
            b.hz *= 1.0 + 0.05 * (i / (int) std::size (kinds));
            bands.push_back (b);
        }

        return bands;
    }
}

TEST (EQSceneFusedBands, RendersTheSameFramesAndStatesAsBandByBand)
{
    struct Case { const char* name; std::vector<BandSpec> bands; int frames = steadyFrames; int nanAt = -1; };
    std::vector<Case> cases = {
        { "one plain band", plainBands (1) },
        { "two plain bands", plainBands (2) },
        { "three plain bands", plainBands (3) },
        { "eight plain bands", plainBands (8) },
        { "sixteen plain bands", plainBands (16) },
        { "eight plain bands with NaN input", plainBands (8), steadyFrames, 600 },
    };

    {
        auto mixed = plainBands (12);
        mixed[1].kind = glides;
        mixed[3].kind = dynamic;
        mixed[4].kind = excluded;
        mixed[6].kind = glides;
        mixed[7].kind = leftOnly;
        mixed[9].kind = mid;
        cases.push_back ({ "gliding, dynamic, excluded and single-channel bands between plain ones", mixed, glideFrames });

        auto others = plainBands (7);
        others.insert (others.begin() + 2, { eq::peak, 250.0, 0.0, 0.0 });        // unity
        others.insert (others.begin() + 5, { eq::highPass18, 40.0, 0.0, 0.0 });  // Butterworth
        others.push_back ({ eq::lowPass6, 750.0, 0.0, 0.0 });
        others[0].kind = glides;
        cases.push_back ({ "unity and Butterworth bands between plain ones, a glide first", others, glideFrames });
    }

    for (auto& c : cases)
    {
        for (int blockSize : { 1, 7, 16, 512 })      // 512: longer than prepared, in passes
        {
            SCOPED_TRACE (juce::String (c.name) + ", blocks of " + juce::String (blockSize));
            const auto input = makeInput (c.frames, c.nanAt);
            Rig fused (c.bands, true), oneByOne (c.bands, false);
            long allocations = 0;
            const auto a = render (fused, c.bands, input, blockSize, allocations);
            const auto b = render (oneByOne, c.bands, input, blockSize, allocations);

            EXPECT_TRUE (sameBytes (a.getFrames(), b.getFrames(), (size_t) c.frames * sizeof (routing::SSE2Frame)));
            EXPECT_EQ (allocations, 0);

            for (size_t i = 0; i < c.bands.size(); ++i)
            {
                SCOPED_TRACE ((int) i);
                const auto& x = fused.bands[i]->getFilterState();
                const auto& y = oneByOne.bands[i]->getFilterState();
                EXPECT_TRUE (sameBytes (x.filter.storage, y.filter.storage, sizeof (x.filter.storage)));
                EXPECT_TRUE (sameBytes (&x.glided, &y.glided, sizeof (x.glided)));

                const double designX[] = { x.filter.A, x.filter.w0, x.filter.qFactor };
                const double designY[] = { y.filter.A, y.filter.w0, y.filter.qFactor };
                EXPECT_TRUE (sameBytes (designX, designY, sizeof (designX)));

                if (c.bands[i].kind == dynamic)
                {
                    EXPECT_TRUE (sameBytes (&fused.bands[i]->getDynamics()->envelope, &oneByOne.bands[i]->getDynamics()->envelope,
                                            sizeof (routing::SSE2Frame)));
                    EXPECT_EQ (fused.bands[i]->getDynamicProportion(), oneByOne.bands[i]->getDynamicProportion());
                }

                // The gliding bands settled within the render, so their last blocks ran fused.
                if (c.bands[i].kind == glides)
                {
                    eq::BandDesign design;
                    ASSERT_TRUE (fused.bands[i]->readDesign (design));
                    EXPECT_EQ (x.filter.A, design.A);
                }
            }
        }
    }
}
