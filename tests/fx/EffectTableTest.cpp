// SPDX-License-Identifier: GPL-3.0-or-later
// One table over the effects, each row an effect with settings that make it work:
//  - bad input: a block holding NaN and infinite samples, then a sine: the output is finite
//    again once the effect's memory has passed, and the sine comes back at the level that a
//    fresh effect gives it, within 0.1 dB; rendering allocates nothing;
//  - extremes: every parameter at its minimum and at its maximum (one at a time and all
//    together), at every rate from 22.05 to 192 kHz, with and without the element's own
//    oversampling, on a full-scale sine plus noise: every output sample finite and bounded.

#include "FxTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/fx/Bitcrusher.h"
#include "Tarqlib/fx/SampleReducer.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/fx/StereoDelay.h"
#include "Tarqlib/fx/Transient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    using ElementPtr = std::unique_ptr<fx::MultiFXChainElement>;

    struct EffectRow
    {
        const char* name;
        std::function<ElementPtr()> make;   // the effect with the row's settings
        double memorySeconds;               // how long a bad sample may still come out
    };

    template <class E>
    ElementPtr makeWith (std::initializer_list<std::pair<const char*, double>> values)
    {
        auto e = std::make_unique<E>();

        for (auto [name, value] : values)
            for (auto* p : e->getParameters())
                if (p->getName() == name)
                    p->setValue (value);

        return e;
    }

    const EffectRow effectRows[] = {
        { "StereoDelay", [] { return makeWith<fx::StereoDelay> ({ { "left", 0.5 }, { "right", 0.3 } }); }, 1.0 },
        { "Bitcrusher", [] { return makeWith<fx::Bitcrusher> ({ { "bitdepth", 0.3 } }); }, 0.0 },
        { "SampleReducer", [] { return makeWith<fx::SampleReducer> ({ { "rate", 11025.0 } }); }, 0.0 },
        { "SaturationSoft", [] { return makeWith<fx::Saturation> ({ { "type", 1.0 }, { "mix", 1.0 } }); }, 0.0 },
        { "SaturationAgressive", [] { return makeWith<fx::Saturation> ({ { "type", 2.0 }, { "mix", 1.0 } }); }, 0.0 },
        { "SaturationFull", [] { return makeWith<fx::Saturation> ({ { "type", 3.0 }, { "mix", 1.0 } }); }, 0.0 },
        { "Transient", [] { return makeWith<fx::Transient> ({ { "attack", 1.0 }, { "sustain", 1.0 } }); }, 0.0 },
    };

    constexpr int blockSize = 512;

    /** A sine of the frequency, both channels, from frame start on. */
    void fillSine (SSE2Buffer& frames, double hz, double sampleRate, double amplitude, juce::int64 start)
    {
        for (int i = 0; i < frames.getSize(); ++i)
        {
            const double v = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) (start + i) / sampleRate);
            frames[i] = { v, v };
        }
    }

    /** Renders blocks of a 1 kHz sine after a first block (bad or silent) and answers the
        output; counts the allocations of the rendering. */
    SSE2Buffer renderAfter (fx::MultiFXChainElement& e, bool badFirstBlock, int numBlocks, long& allocations)
    {
        constexpr double rate = 44100.0;
        e.prepareToPlay (rate, blockSize);

        SSE2Buffer out (numBlocks * blockSize), block (blockSize);
        const ScopedAllocationCounter counter;

        for (int b = 0; b < numBlocks; ++b)
        {
            fillSine (block, 1000.0, rate, b == 0 ? 0.0 : 0.5, (juce::int64) b * blockSize);

            if (b == 0 && badFirstBlock)
            {
                constexpr double inf = std::numeric_limits<double>::infinity();
                const double nan = std::numeric_limits<double>::quiet_NaN();
                block[10] = { nan, nan };
                block[20] = { 0.0, inf };
                block[30] = { -inf, 0.0 };
                block[511] = { inf, nan };
            }

            e.processStereoBlock (block);
            std::copy (block.getFrames(), block.getFrames() + blockSize, out.getFrames() + b * blockSize);
        }

        allocations = counter.getCount();
        return out;
    }

    class EffectTable : public ::testing::TestWithParam<EffectRow> {};

    void PrintTo (const EffectRow& row, std::ostream* os)
    {
        *os << row.name;
    }

    std::string rowName (const ::testing::TestParamInfo<EffectRow>& info)
    {
        return info.param.name;
    }
}

TEST_P (EffectTable, BadInputIsForgotten)
{
    const auto& row = GetParam();
    constexpr double rate = 44100.0;
    const int memoryBlocks = 1 + (int) std::ceil (row.memorySeconds * rate / blockSize);
    const int measuredBlocks = (int) (0.5 * rate / blockSize);
    const int numBlocks = memoryBlocks + measuredBlocks;

    long freshAllocations = 0, badAllocations = 0;
    auto fresh = row.make();
    auto bad = row.make();
    const auto reference = renderAfter (*fresh, false, numBlocks, freshAllocations);
    const auto recovered = renderAfter (*bad, true, numBlocks, badAllocations);

    EXPECT_EQ (freshAllocations, 0);
    EXPECT_EQ (badAllocations, 0);

    const int from = memoryBlocks * blockSize;
    const int n = measuredBlocks * blockSize;
    SSE2Buffer tail (recovered.getSize() - from);
    std::copy (recovered.getFrames() + from, recovered.getFrames() + recovered.getSize(), tail.getFrames());
    ASSERT_TRUE (allFinite (tail));

    for (auto rms : { rmsOfLeft, rmsOfRight })
    {
        const double expected = rms (reference, from, n);
        ASSERT_GT (expected, 0.01);
        EXPECT_NEAR (toDecibels (rms (recovered, from, n) / expected), 0.0, 0.1);
    }
}

TEST_P (EffectTable, ExtremesStayFinite)
{
    const auto& row = GetParam();
    const int numParameters = row.make()->getParameters().size();

    // Variant v: -1 the row's settings; 0 .. 2P-1 one parameter at its minimum or maximum;
    // 2P all at their minimum; 2P + 1 all at their maximum.
    auto apply = [numParameters] (fx::MultiFXChainElement& e, int v)
    {
        const auto all = e.getParameters();

        for (int p = 0; p < numParameters; ++p)
        {
            auto* parameter = all[p];
            const bool one = v >= 0 && v < 2 * numParameters && v / 2 == p;
            const bool everyMinimum = v == 2 * numParameters, everyMaximum = v == 2 * numParameters + 1;

            if ((one && v % 2 == 0) || everyMinimum)
                parameter->setValue (parameter->getMinimum());
            else if ((one && v % 2 == 1) || everyMaximum)
                parameter->setValue (parameter->getMaximum());
        }
    };

    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        // A full-scale sine plus noise, a quarter of a second.
        auto input = makeNoise ((int) (rate / 4), 0.25, (juce::int64) rate);
        SSE2Buffer sine (input.getSize());
        fillSine (sine, 997.0, rate, 1.0, 0);

        for (int i = 0; i < input.getSize(); ++i)
            input[i] = { input[i].right + sine[i].right, input[i].left + sine[i].left };

        for (int ratio : { 0, 1 })
        {
            for (int v = -1; v < 2 * numParameters + 2; ++v)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, ratio " + juce::String (ratio) + ", variant " + juce::String (v));
                auto e = row.make();
                apply (*e, v);
                e->getRealtimeOversampler().setRatio (ratio);
                e->prepareToPlay (rate, blockSize);

                // The oversampled runs are shorter: the filters of the oversampler cost more
                // here than the effects themselves.
                SSE2Buffer frames (ratio == 0 ? input.getSize() : input.getSize() / 5);
                std::copy (input.getFrames(), input.getFrames() + frames.getSize(), frames.getFrames());
                processInBlocks (*e, frames, blockSize);

                double largest = 0.0;
                bool finite = true;

                for (int i = 0; i < frames.getSize() && finite; ++i)
                {
                    finite = std::isfinite (frames[i].left) && std::isfinite (frames[i].right);
                    largest = std::max ({ largest, std::abs (frames[i].left), std::abs (frames[i].right) });
                }

                ASSERT_TRUE (finite);
                ASSERT_LT (largest, 1.0e3);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Effects, EffectTable, ::testing::ValuesIn (effectRows), rowName);
