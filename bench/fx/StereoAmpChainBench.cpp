// SPDX-License-Identifier: GPL-3.0-or-later
// A chain of 8 stereo amps with all four parameters of every amp modulated per sample by one
// source, rendered through the chain's full path (try-lock, per-element locks, per-sample fill,
// mid/side, balance and volume), beside a plain loop doing the same arithmetic on the same
// signal and curve. Both run for 64- and 512-frame blocks; items are frames, and the chain's
// runs also report "vsPlain", its time per block divided by the plain loop's, measured in the
// same run.

#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/StereoAmp.h"

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"

#include "support/CurveSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr int numAmps = 8;
    constexpr double rate = 48000.0;

    // The settings of amp a: a little below unity, slightly panned, mid and side near 1, so the
    // signal stays in range through eight stages. Depths are small for the same reason.
    constexpr double volumeDb = -0.5;
    double panOf (int a)            { return 0.05 * (a % 3 - 1); }
    constexpr double share = 0.95;
    constexpr double volumeDepth = 0.2, panDepth = 0.1, shareDepth = 0.05;

    using tarq::bench::CurveSource;

    /** A slow curve between 0 and 1, as an LFO gives. */
    std::vector<double> makeCurve (int numSamples)
    {
        std::vector<double> curve ((size_t) numSamples);

        for (int j = 0; j < numSamples; ++j)
            curve[(size_t) j] = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * j / 301.0);

        return curve;
    }

    tarq::routing::SSE2Buffer makeSignal (int numFrames)
    {
        tarq::routing::SSE2Buffer b (numFrames);

        for (int i = 0; i < numFrames; ++i)
            b[i] = { 0.5 * std::cos (0.031 * i), 0.7 * std::sin (0.05 * i) };

        return b;
    }

    struct ChainSetup
    {
        explicit ChainSetup (int blockSize)
        {
            info.setConnectionList (&connections);
            chain.assign (info);

            for (int a = 0; a < numAmps; ++a)
            {
                auto* amp = dynamic_cast<tarq::fx::StereoAmp*> (chain.addElement (std::make_unique<tarq::fx::StereoAmp>()));
                amp->getVolumeParameter().setValue (volumeDb);
                amp->getPanParameter().setValue (panOf (a));
                amp->getMidParameter().setValue (share);
                amp->getSideParameter().setValue (share);
                connect (amp->getVolumeParameter(), volumeDepth);
                connect (amp->getPanParameter(), panDepth);
                connect (amp->getMidParameter(), shareDepth);
                connect (amp->getSideParameter(), shareDepth);
            }

            source.prepareToPlay (rate, blockSize);
            connections.prepareToPlay (rate, blockSize);
            chain.prepareToPlay (rate, blockSize);
            block.setSize (blockSize);
        }

        ~ChainSetup()
        {
            for (auto* amp : chain.getTypedItems())
                for (auto* p : amp->getParameters())
                    p->removeAllConnections (nullptr);
        }

        void connect (tarq::core::Parameter& p, double depth)
        {
            if (auto* c = p.connectTo (&source, 0, nullptr))
                c->getDepthParameter().setValue (depth);
        }

        void renderBlock (const std::vector<double>& curve, const tarq::routing::SSE2Buffer& signal) noexcept
        {
            std::copy (signal.getFrames(), signal.getFrames() + signal.getSize(), block.getFrames());
            source.render (curve, signal.getSize());
            chain.processStereoBlock (block);
        }

        tarq::modulation::ModulationList connections;
        tarq::modulation::ModulationInfo info;
        CurveSource source;
        tarq::fx::MonoPhonicMultiFXChain chain;
        tarq::routing::SSE2Buffer block;
    };

    /** The same arithmetic without the framework: per amp, four value rows from base and curve,
        then the amp on every frame. */
    struct PlainLoop
    {
        explicit PlainLoop (int blockSize)
            : volume ((size_t) blockSize), pan ((size_t) blockSize), mid ((size_t) blockSize), side ((size_t) blockSize),
              block (blockSize)
        {
        }

        void renderBlock (const std::vector<double>& curve, const tarq::routing::SSE2Buffer& signal) noexcept
        {
            const int n = signal.getSize();
            std::copy (signal.getFrames(), signal.getFrames() + n, block.getFrames());
            const double gain = std::pow (10.0, volumeDb / 20.0);
            const double keep = 1.0 - volumeDepth;

            for (int a = 0; a < numAmps; ++a)
            {
                for (int k = 0; k < n; ++k)
                {
                    const double s = curve[(size_t) k];
                    volume[(size_t) k] = gain * s * volumeDepth + keep * gain;
                    pan[(size_t) k] = panOf (a) + panDepth * s;
                    mid[(size_t) k] = share + shareDepth * s;
                    side[(size_t) k] = share + shareDepth * s;
                }

                auto* f = block.getFrames();

                for (int k = 0; k < n; ++k)
                {
                    const double m = (f[k].left + f[k].right) * mid[(size_t) k];
                    const double sd = (f[k].left - f[k].right) * side[(size_t) k];
                    const double half = volume[(size_t) k] * 0.5;
                    const double gL = std::clamp ((double) (float) (1.0 - pan[(size_t) k]), 0.0, 2.0) * half;
                    const double gR = std::clamp ((double) (float) (1.0 + pan[(size_t) k]), 0.0, 2.0) * half;
                    f[k].left = gL * (m + sd);
                    f[k].right = gR * (m - sd);
                }
            }
        }

        std::vector<double> volume, pan, mid, side;
        tarq::routing::SSE2Buffer block;
    };

    /** Seconds per block of the plain loop at this size, measured here so that the chain's run
        can report its ratio. */
    double plainSecondsPerBlock (int blockSize, const std::vector<double>& curve, const tarq::routing::SSE2Buffer& signal)
    {
        PlainLoop plain (blockSize);
        const int repeats = std::max (200, 400000 / blockSize);
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < repeats; ++i)
        {
            plain.renderBlock (curve, signal);
            benchmark::DoNotOptimize (plain.block.getFrames());
            benchmark::ClobberMemory();
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats;
    }

    void chainOfEightModulatedAmps (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        ChainSetup setup (blockSize);
        const auto curve = makeCurve (blockSize);
        const auto signal = makeSignal (blockSize);
        const double plainSeconds = plainSecondsPerBlock (blockSize, curve, signal);
        double chainSeconds = 0.0;

        // The peer must compute what the chain computes.
        PlainLoop plain (blockSize);
        plain.renderBlock (curve, signal);
        setup.renderBlock (curve, signal);

        for (int i = 0; i < blockSize; ++i)
        {
            if (std::abs (plain.block[i].left - setup.block[i].left) > 1.0e-6
                || std::abs (plain.block[i].right - setup.block[i].right) > 1.0e-6)
            {
                state.SkipWithError ("the plain loop and the chain differ");
                return;
            }
        }

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            setup.renderBlock (curve, signal);
            benchmark::DoNotOptimize (setup.block.getFrames());
            benchmark::ClobberMemory();
            chainSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["vsPlain"] = chainSeconds / (double) state.iterations() / plainSeconds;
        state.counters["skipped"] = setup.chain.getSkippedBlockCount();
    }

    void plainLoopOfTheSameArithmetic (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        PlainLoop plain (blockSize);
        const auto curve = makeCurve (blockSize);
        const auto signal = makeSignal (blockSize);

        for (auto _ : state)
        {
            plain.renderBlock (curve, signal);
            benchmark::DoNotOptimize (plain.block.getFrames());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (chainOfEightModulatedAmps)->Arg (64)->Arg (512);
BENCHMARK (plainLoopOfTheSameArithmetic)->Arg (64)->Arg (512);
