// SPDX-License-Identifier: GPL-3.0-or-later
// Every effect through the same rough treatment: a block of bad samples (NaN, infinities) must
// not silence it for good, and every parameter at its extremes, at every rate from 22.05 to
// 192 kHz, with and without the element's own oversampling, must keep the output finite (and,
// for effects that promise it, bounded); once prepared, rendering allocates nothing. One row
// per effect, with the settings that make it work.

#include "FxTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/eq/EQBand.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/fx/BLORF.h"
#include "Tarqlib/fx/Bitcrusher.h"
#include "Tarqlib/fx/CompStrip.h"
#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/fx/SampleReducer.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/fx/SVFFilter.h"
#include "Tarqlib/fx/StereoDelay.h"
#include "Tarqlib/fx/Transient.h"
#include "Tarqlib/fx/UVorn.h"
#include "Tarqlib/fx/ZephStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    struct EffectRow
    {
        const char* name;
        std::function<std::unique_ptr<fx::MultiFXChainElement>()> make;
        /** Seconds after which a sine is back at its level once the bad block has passed
            (look-ahead, followers). */
        double settleSeconds = 0.05;
        /** The largest output magnitude allowed at the extremes; 0 asks only for finite output. */
        double bound = 0.0;
        /** Seconds for which the bad samples may still come out (a delay line plays them once). */
        double memorySeconds = 0.0;
        /** Seconds of signal per setting at the extremes (at the base rate; a quarter of it
            oversampled). */
        double extremeSeconds = 1.0;
    };

    template <class E>
    std::function<std::unique_ptr<fx::MultiFXChainElement>()> maker()
    {
        return [] { return std::unique_ptr<fx::MultiFXChainElement> (std::make_unique<E>()); };
    }

    /** The effect with some of its parameters set, by name. */
    template <class E>
    std::function<std::unique_ptr<fx::MultiFXChainElement>()> maker (std::vector<std::pair<const char*, double>> values)
    {
        return [values]
        {
            auto e = std::make_unique<E>();

            for (auto [name, value] : values)
                for (auto* p : e->getParameters())
                    if (p->getName() == name)
                        p->setValue (value);

            return std::unique_ptr<fx::MultiFXChainElement> (std::move (e));
        };
    }

    const std::vector<EffectRow>& effectRows()
    {
        static const std::vector<EffectRow> rows {
            { "EQBand", maker<eq::EQBand>() },
            { "SVF", maker<fx::SVFFilter> ({ { "cutoff", 1.0 } }), 0.05, 0.0, 0.0, 0.5 },
            // Bounds leave room for the ringing of the oversampler's filters on a full-scale input.
            { "StereoDelay", maker<fx::StereoDelay> ({ { "left", 0.5 }, { "right", 0.3 } }), 0.3, 1.5, 1.0 },
            { "Bitcrusher", maker<fx::Bitcrusher> ({ { "bitdepth", 0.3 } }), 0.05, 1.5 },
            { "SampleReducer", maker<fx::SampleReducer> ({ { "rate", 11025.0 } }), 0.05, 1.5 },
            { "Snibsnib", maker<fx::CompressorH>(), 0.25, 0.0, 0.0, 0.2 },
            { "BLORF", maker<fx::BLORF>(), 0.25, 20.0, 0.0, 0.2 },
            { "u-vorn", maker<fx::UVorn> ({ { "threshold", -6.0 } }), 0.05, 20.0, 0.0, 0.2 },
            { "Pelumar", maker<fx::ZephStrip>(), 0.25, 0.0, 0.0, 0.2 },
            { "GR-U-M-E", maker<fx::CompStrip>(), 0.05, 0.0, 0.0, 0.2 },
            { "Ommatavel", maker<eq::EQScenes>(), 0.05, 0.0, 0.0, 0.2 },
            { "SaturationSoft", maker<fx::Saturation> ({ { "type", 1.0 }, { "mix", 1.0 } }), 0.05, 10.0 },
            { "SaturationAgressive", maker<fx::Saturation> ({ { "type", 2.0 }, { "mix", 1.0 } }), 0.05, 10.0 },
            { "SaturationFull", maker<fx::Saturation> ({ { "type", 3.0 }, { "mix", 1.0 } }), 0.05, 3.0 },
            // At most about x6.4 on an attack and +24 dB of sustain.
            { "Transient", maker<fx::Transient> ({ { "attack", 1.0 }, { "sustain", 1.0 } }), 0.05, 110.0 },
        };
        return rows;
    }

    constexpr int blockFrames = 256;

    /** Renders seconds of a signal through the element in blocks; frame i of the whole run is
        signal (i). Answers the output. */
    std::vector<routing::SSE2Frame> render (fx::MultiFXChainElement& e, double rate, double seconds,
                                            const std::function<routing::SSE2Frame (int)>& signal, int startFrame = 0)
    {
        const int total = (int) (rate * seconds);
        std::vector<routing::SSE2Frame> out ((size_t) total);
        SSE2Buffer block (blockFrames);

        for (int start = 0; start < total; start += blockFrames)
        {
            const int n = std::min (blockFrames, total - start);
            block.setSize (n);

            for (int i = 0; i < n; ++i)
                block[i] = signal (startFrame + start + i);

            e.processStereoBlock (block);

            for (int i = 0; i < n; ++i)
                out[(size_t) (start + i)] = block[i];
        }

        return out;
    }

    std::function<routing::SSE2Frame (int)> sine (double rate, double hz, double amplitude)
    {
        return [=] (int i)
        {
            const double v = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
            return routing::SSE2Frame { v, v };
        };
    }

    double rmsOfTail (const std::vector<routing::SSE2Frame>& frames, size_t tail)
    {
        double sum = 0.0;

        for (size_t i = frames.size() - tail; i < frames.size(); ++i)
            sum += frames[i].left * frames[i].left + frames[i].right * frames[i].right;

        return std::sqrt (sum / (2.0 * (double) tail));
    }

    bool allFinite (const std::vector<routing::SSE2Frame>& frames)
    {
        for (auto& f : frames)
            if (! std::isfinite (f.left) || ! std::isfinite (f.right))
                return false;

        return true;
    }

    class EffectTable : public ::testing::TestWithParam<EffectRow> {};

    void PrintTo (const EffectRow& row, std::ostream* os)
    {
        *os << row.name;
    }
}

TEST_P (EffectTable, BadInputDoesNotSilenceTheEffect)
{
    const auto& row = GetParam();
    constexpr double rate = 48000.0;
    const auto tone = sine (rate, 1000.0, 0.25);

    auto reference = row.make();
    reference->prepareToPlay (rate, blockFrames);
    const auto expected = render (*reference, rate, row.settleSeconds + 0.1, tone);

    auto e = row.make();
    e->prepareToPlay (rate, blockFrames);

    SSE2Buffer bad (blockFrames);
    for (int i = 0; i < blockFrames; ++i)
        bad[i] = { 0.5, -0.5 };
    bad[10] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    bad[11] = { -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    e->processStereoBlock (bad);

    // Silence to let the bad block leave whatever delays it sits in, then the tone.
    render (*e, rate, std::max (0.05, row.memorySeconds), [] (int) { return routing::SSE2Frame {}; });
    const auto recovered = render (*e, rate, row.settleSeconds + 0.1, tone);

    EXPECT_TRUE (allFinite (recovered));

    const size_t tail = (size_t) (0.05 * rate);
    const double levelDb = juce::Decibels::gainToDecibels (rmsOfTail (recovered, tail), -400.0);
    const double expectedDb = juce::Decibels::gainToDecibels (rmsOfTail (expected, tail), -400.0);
    EXPECT_NEAR (levelDb, expectedDb, 0.1);
}

TEST_P (EffectTable, ExtremesKeepTheOutputFinite)
{
    const auto& row = GetParam();

    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        // A full-scale sine with noise on it, made once per rate.
        juce::Random random (7);
        SSE2Buffer input ((int) rate);

        for (int i = 0; i < input.getSize(); ++i)
        {
            const double s = std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / rate);
            input[i] = { juce::jlimit (-1.0, 1.0, 0.8 * s + 0.4 * (random.nextDouble() - 0.5)),
                         juce::jlimit (-1.0, 1.0, 0.8 * s - 0.4 * (random.nextDouble() - 0.5)) };
        }

        for (int ratio : { 0, 1 })
        {
            const int numParameters = row.make()->getParameters().size();
            const int frames = (int) (row.extremeSeconds * (ratio == 0 ? rate : rate / 4));

            // One parameter at a time at each end, then all of them at each end.
            for (int setting = 0; setting < 2 * numParameters + 2; ++setting)
            {
                auto e = row.make();
                const auto parameters = e->getParameters();
                const bool atMaximum = (setting % 2) == 1;
                const int only = setting < 2 * numParameters ? setting / 2 : -1;

                for (int k = 0; k < parameters.size(); ++k)
                    if (only < 0 || k == only)
                        parameters[k]->setValue (atMaximum ? parameters[k]->getMaximum() : parameters[k]->getMinimum());

                e->getRealtimeOversampler().setRatio (ratio);
                e->prepareToPlay (rate, blockFrames);

                SSE2Buffer block (blockFrames);
                double worst = 0.0;
                bool finite = true;

                for (int start = 0; start < frames && finite; start += blockFrames)
                {
                    const int n = std::min (blockFrames, frames - start);
                    block.setSize (n);
                    std::copy (input.getFrames() + start, input.getFrames() + start + n, block.getFrames());
                    e->processStereoBlock (block);

                    for (int i = 0; i < n; ++i)
                    {
                        finite = finite && std::isfinite (block[i].left) && std::isfinite (block[i].right);
                        worst = std::max ({ worst, std::abs (block[i].left), std::abs (block[i].right) });
                    }
                }

                const bool ok = finite && (row.bound <= 0.0 || worst <= row.bound);
                EXPECT_TRUE (ok) << row.name << " at " << rate << " Hz, ratio " << ratio << ", "
                                 << (only < 0 ? juce::String ("every parameter") : parameters[only]->getName())
                                 << (atMaximum ? " at its maximum" : " at its minimum") << ", peak " << worst;

                if (! ok)
                    return;
            }
        }
    }
}

TEST_P (EffectTable, RenderingAllocatesNothing)
{
    const auto& row = GetParam();
    auto e = row.make();
    e->prepareToPlay (48000.0, blockFrames);
    auto block = makeNoise (blockFrames, 0.5);

    const ScopedAllocationCounter allocations;

    for (int i = 0; i < 8; ++i)
    {
        block.setSize (i % 2 == 0 ? blockFrames : 17);
        e->processStereoBlock (block);
    }

    EXPECT_EQ (allocations.getCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (Effects, EffectTable, ::testing::ValuesIn (effectRows()),
                          [] (const ::testing::TestParamInfo<EffectRow>& info)
                          {
                              return juce::String (info.param.name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });
