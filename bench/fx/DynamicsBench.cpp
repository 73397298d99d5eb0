// SPDX-License-Identifier: GPL-3.0-or-later
// The compressor (threshold 12 dB, reducing) and the limiter (defaults, fed peaks 6 dB above
// its threshold) through their element render path, for 64- and 512-frame stereo blocks at
// 44.1 kHz. Items are frames; "nsPerFrame" is the time per frame.

#include "Tarqlib/fx/BLORF.h"
#include "Tarqlib/fx/CompressorH.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
    constexpr double rate = 44100.0;

    /** A loud two-tone signal (peak about 2, 6 dB over a 0 dB threshold); its storage is padded
        so that it never sits a multiple of 4 KiB from the block it is copied into. */
    tarq::routing::SSE2Buffer makeSignal (int numFrames)
    {
        tarq::routing::SSE2Buffer b (numFrames + 8);
        b.setSize (numFrames);

        for (int i = 0; i < numFrames; ++i)
            b[i] = { 1.2 * std::cos (0.031 * i) + 0.8 * std::sin (0.21 * i), 1.3 * std::sin (0.05 * i) + 0.7 * std::cos (0.17 * i) };

        return b;
    }

    void run (benchmark::State& state, tarq::fx::MultiFXChainElement& e)
    {
        const auto blockSize = (int) state.range (0);
        e.prepareToPlay (rate, blockSize);
        const auto signal = makeSignal (blockSize);
        tarq::routing::SSE2Buffer block (blockSize);
        double seconds = 0.0;

        for (auto _ : state)
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            const auto start = std::chrono::steady_clock::now();
            e.processStereoBlock (block);
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["nsPerFrame"] = seconds / (double) state.iterations() / blockSize * 1.0e9;
        state.counters["skipped"] = e.getSkippedBlockCount();
    }

    void compressorReducing (benchmark::State& state)
    {
        tarq::fx::CompressorH compressor;
        compressor.threshold.setValue (12.0);
        run (state, compressor);
    }

    void limiterDefaults (benchmark::State& state)
    {
        tarq::fx::BLORF limiter;
        run (state, limiter);
    }
}

BENCHMARK (compressorReducing)->Arg (64)->Arg (512);
BENCHMARK (limiterDefaults)->Arg (64)->Arg (512);
