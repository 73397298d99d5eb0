// SPDX-License-Identifier: GPL-3.0-or-later
// The state-variable filter (1 and 4 poles, cutoff modulated per sample by a curve), the clipper
// (each of its five curves, driven 12 dB over its threshold) and the channel strip (defaults,
// then reducing with revision 0) through their element render path, for 64- and 512-frame
// stereo blocks at 44.1 kHz. In the same run a plain copy of the same frames is timed, and every
// run reports "vsCopy", its time per block over the copy's.

#include "Tarqlib/fx/SVFFilter.h"
#include "Tarqlib/fx/UVorn.h"
#include "Tarqlib/fx/ZephStrip.h"

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationList.h"

#include "support/CurveSource.h"

#include "support/EffectBlocks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace
{
    constexpr double rate = 44100.0;

    /** Times the element's blocks; before each, the optional step (a modulation source's block). */
    void run (benchmark::State& state, tarq::fx::MultiFXChainElement& e, const std::function<void (int)>& beforeBlock = {})
    {
        const auto blockSize = (int) state.range (0);
        e.prepareToPlay (rate, blockSize);
        const auto signal = tarq::bench::makeEffectInput (blockSize);
        tarq::routing::SSE2Buffer block (blockSize);
        const double copy = tarq::bench::copySecondsPerBlock (blockSize);
        double seconds = 0.0;

        for (auto _ : state)
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            const auto start = std::chrono::steady_clock::now();

            if (beforeBlock != nullptr)
                beforeBlock (blockSize);

            e.processStereoBlock (block);
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        const double perBlock = seconds / (double) state.iterations();
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["nsPerFrame"] = perBlock / blockSize * 1.0e9;
        state.counters["vsCopy"] = perBlock / copy;
        state.counters["skipped"] = e.getSkippedBlockCount();
    }

    void svf (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        tarq::modulation::ModulationList connections;
        tarq::modulation::ModulationInfo info;
        tarq::bench::CurveSource source;
        info.setConnectionList (&connections);

        tarq::fx::SVFFilter filter;
        filter.assign (info);
        filter.poles.setValue ((double) state.range (1));
        filter.resonance.setValue (0.4);

        if (auto* c = filter.cutoff.connectTo (&source, 0, nullptr))
            c->getDepthParameter().setValue (0.3);

        source.prepareToPlay (rate, blockSize);
        connections.prepareToPlay (rate, blockSize);

        std::vector<double> curve ((size_t) blockSize);
        for (int k = 0; k < blockSize; ++k)
            curve[(size_t) k] = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * k / 301.0);

        run (state, filter, [&] (int n) { source.render (curve, n); });
        filter.cutoff.removeAllConnections (nullptr);
    }

    void clipper (benchmark::State& state)
    {
        tarq::fx::UVorn u;
        u.type.setValue ((double) state.range (1));
        u.threshold.setValue (-12.0);
        u.knee.setValue (0.3);
        run (state, u);
    }

    void channelStrip (benchmark::State& state)
    {
        tarq::fx::ZephStrip z;

        if (state.range (1) != 0)
        {
            z.threshold.setValue (-20.0);
            z.ratio.setValue (0.75);
            z.revision.setValue (0.0);
        }

        run (state, z);
    }

    void plainCopy (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const auto signal = tarq::bench::makeEffectInput (blockSize);
        tarq::routing::SSE2Buffer block (blockSize);

        for (auto _ : state)
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            benchmark::DoNotOptimize (block.getFrames());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (svf)->ArgsProduct ({ { 64, 512 }, { 1, 4 } });
BENCHMARK (clipper)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3, 4 } });
BENCHMARK (channelStrip)->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
BENCHMARK (plainCopy)->Arg (64)->Arg (512);
