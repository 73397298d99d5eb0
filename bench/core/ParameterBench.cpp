// SPDX-License-Identifier: GPL-3.0-or-later
// What the audio thread pays for a parameter's value: one read of its audio copy, and one block
// of per-sample values filled from it (as a consumer starts the target's modulation buffer),
// each beside the same work on a plain std::atomic<float>.

#include "Tarqlib/core/SimpleParameter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace
{
    void parameterAudioValueRead (benchmark::State& state)
    {
        tarq::core::SimpleParameter p ("gain", 0, 1, 0.5);

        for (auto _ : state)
            benchmark::DoNotOptimize (p.getAudioValue());

        state.SetItemsProcessed (state.iterations());
    }

    void plainAtomicRead (benchmark::State& state)
    {
        std::atomic<float> value { 0.5f };

        for (auto _ : state)
            benchmark::DoNotOptimize (value.load (std::memory_order_relaxed));

        state.SetItemsProcessed (state.iterations());
    }

    void parameterBlockFill (benchmark::State& state)
    {
        tarq::core::SimpleParameter p ("gain", 0, 1, 0.5);
        auto& values = p.getValues();
        const auto numSamples = (int) state.range (0);
        values.setSize (numSamples);

        for (auto _ : state)
        {
            values.setSize (numSamples);
            values.fill ((double) p.getAudioValue());
            benchmark::DoNotOptimize (values.getData());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * numSamples);
    }

    void plainAtomicBlockFill (benchmark::State& state)
    {
        std::atomic<float> value { 0.5f };
        const auto numSamples = (size_t) state.range (0);
        std::vector<double> values (numSamples);

        for (auto _ : state)
        {
            const auto base = (double) value.load (std::memory_order_relaxed);

            for (auto& v : values)
                v = base;

            benchmark::DoNotOptimize (values.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * (int64_t) numSamples);
    }
}

BENCHMARK (parameterAudioValueRead);
BENCHMARK (plainAtomicRead);
BENCHMARK (parameterBlockFill)->Arg (512)->Arg (64);
BENCHMARK (plainAtomicBlockFill)->Arg (512)->Arg (64);
