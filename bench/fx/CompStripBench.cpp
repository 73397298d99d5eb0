// SPDX-License-Identifier: GPL-3.0-or-later
// The strip compressor kernel (computeGains, then applyGains, reducing) and the whole compressor
// strip (defaults; then the compressor on and reducing, with the EQ section on), for 64- and
// 512-frame stereo blocks at 44.1 kHz. In the same run a plain copy of the same frames is timed,
// and every run reports "vsCopy", its time per block over the copy's.

#include "Tarqlib/fx/CompStrip.h"
#include "Tarqlib/fx/StripComp.h"

#include "support/EffectBlocks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace
{
    constexpr double rate = 44100.0;

    void report (benchmark::State& state, double seconds, int blockSize)
    {
        const double perBlock = seconds / (double) state.iterations();
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["nsPerFrame"] = perBlock / blockSize * 1.0e9;
        state.counters["vsCopy"] = perBlock / tarq::bench::copySecondsPerBlock (blockSize);
    }

    void stripCompKernel (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        tarq::fx::StripComp compressor;
        compressor.setSampleRate (rate);
        compressor.threshold.setValue (-24.0);
        compressor.ratio.setValue (0.75);
        const auto signal = tarq::bench::makeEffectInput (blockSize);
        tarq::routing::SSE2Buffer block (blockSize), gains (blockSize);
        double seconds = 0.0;

        for (auto _ : state)
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            const auto start = std::chrono::steady_clock::now();
            compressor.computeGains (block, gains);
            compressor.applyGains (block, gains);
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        report (state, seconds, blockSize);
    }

    void compressorStrip (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        tarq::fx::CompStrip strip;

        if (state.range (1) != 0)
        {
            strip.compressorState.setValue (1.0);
            strip.eqState.setValue (1.0);
            strip.getCompressor().threshold.setValue (-24.0);
            strip.getCompressor().ratio.setValue (0.75);
            strip.getBand (3).getGainParameter().setValue (0.4);
        }

        strip.prepareToPlay (rate, blockSize);
        const auto signal = tarq::bench::makeEffectInput (blockSize);
        tarq::routing::SSE2Buffer block (blockSize);
        double seconds = 0.0;

        for (auto _ : state)
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            const auto start = std::chrono::steady_clock::now();
            strip.processStereoBlock (block);
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        report (state, seconds, blockSize);
        state.counters["skipped"] = strip.getSkippedBlockCount();
    }
}

BENCHMARK (stripCompKernel)->Arg (64)->Arg (512);
BENCHMARK (compressorStrip)->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
