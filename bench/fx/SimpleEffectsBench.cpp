// SPDX-License-Identifier: GPL-3.0-or-later
// The simple effects through their element render path (try-locks, parameter fill, process)
// on 64- and 512-frame stereo blocks at 44.1 kHz: the stereo delay at 0.3 / 0.5, the
// bitcrusher with its depth modulated per sample, the sample reducer at 11025 Hz, saturation in
// each of its three modes and the transient shaper at attack 0.5 and sustain 0.5. Every run
// copies the signal into its block first; the floor is a plain loop that only does that copy
// over the same frames, measured in the same run, and each effect reports "vsCopy", its time
// per block divided by the floor's. Items are frames.

#include "Tarqlib/fx/Bitcrusher.h"
#include "Tarqlib/fx/SampleReducer.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/fx/StereoDelay.h"
#include "Tarqlib/fx/Transient.h"

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/modulation/ModulationList.h"

#include "support/CurveSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;

    using tarq::routing::SSE2Buffer;
    using ElementPtr = std::unique_ptr<tarq::fx::MultiFXChainElement>;

    /** The input frames, placed so that their address is half a page away from the block
        they are copied into (modulo 4096 bytes). A copy whose source and destination sit a
        few bytes apart modulo a page runs several times slower on x86 (its loads seem to
        depend on its earlier stores), and where the allocator happens to put two buffers
        would otherwise decide the floor. */
    class Signal
    {
    public:
        Signal (int numFrames, const SSE2Buffer& destination)
            : storage (numFrames + 256), size (numFrames)
        {
            const auto dst = (std::uintptr_t) destination.getFrames();
            const auto src = (std::uintptr_t) storage.getFrames();
            const auto offsetBytes = (dst - src - 2048) % 4096;
            first = storage.getFrames() + offsetBytes / sizeof (tarq::routing::SSE2Frame);

            for (int i = 0; i < numFrames; ++i)
                first[i] = { 0.5 * std::cos (0.031 * i) + 0.1 * std::sin (0.9 * i), 0.7 * std::sin (0.05 * i) };
        }

        const tarq::routing::SSE2Frame* getFrames() const noexcept  { return first; }
        int getSize() const noexcept                                { return size; }

    private:
        SSE2Buffer storage;
        tarq::routing::SSE2Frame* first = nullptr;
        int size = 0;
    };

    /** An element with its settings, prepared for the block size, and the modulation context
        that feeds it when it is modulated. */
    struct EffectSetup
    {
        EffectSetup (std::function<ElementPtr()> make, int blockSize, bool modulated)
            : element (make()), block (blockSize), curve ((size_t) blockSize)
        {
            for (int j = 0; j < blockSize; ++j)
                curve[(size_t) j] = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * j / 301.0);

            if (modulated)
            {
                info.setConnectionList (&connections);
                element->assign (info);

                for (auto* p : element->getParameters())
                    if (auto* c = p->connectTo (&source, 0, nullptr))
                        c->getDepthParameter().setValue (0.4);

                source.prepareToPlay (rate, blockSize);
                connections.prepareToPlay (rate, blockSize);
                isModulated = true;
            }

            element->prepareToPlay (rate, blockSize);
        }

        ~EffectSetup()
        {
            for (auto* p : element->getParameters())
                p->removeAllConnections (nullptr);
        }

        void renderBlock (const Signal& signal) noexcept
        {
            std::copy (signal.getFrames(), signal.getFrames() + signal.getSize(), block.getFrames());

            if (isModulated)
                source.render (curve, signal.getSize());

            element->processStereoBlock (block);
        }

        tarq::modulation::ModulationList connections;
        tarq::modulation::ModulationInfo info;
        tarq::bench::CurveSource source;
        ElementPtr element;
        SSE2Buffer block;
        std::vector<double> curve;
        bool isModulated = false;
    };

    template <class E>
    std::function<ElementPtr()> makeWith (std::vector<std::pair<const char*, double>> values)
    {
        return [values]
        {
            ElementPtr e = std::make_unique<E>();

            for (auto [name, value] : values)
                for (auto* p : e->getParameters())
                    if (p->getName() == name)
                        p->setValue (value);

            return e;
        };
    }

    /** The floor: the copy that every effect run does first, and nothing else. */
    void copyBlock (const Signal& signal, SSE2Buffer& block) noexcept
    {
        std::copy (signal.getFrames(), signal.getFrames() + signal.getSize(), block.getFrames());
    }

    /** The floor's seconds per block, copying into the effect's own block (the same addresses,
        so the same cache behaviour): the best of several timed runs, so that a busy moment does
        not make the floor look slow. */
    double copySecondsPerBlock (const Signal& signal, SSE2Buffer& block)
    {
        const int repeats = std::max (2000, 4000000 / signal.getSize());
        double best = 1.0e30;

        for (int trial = 0; trial < 7; ++trial)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int i = 0; i < repeats; ++i)
            {
                copyBlock (signal, block);
                benchmark::DoNotOptimize (block.getFrames());
                benchmark::ClobberMemory();
            }

            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats);
        }

        return best;
    }

    void runEffect (benchmark::State& state, const std::function<ElementPtr()>& make, bool modulated)
    {
        const auto blockSize = (int) state.range (0);
        EffectSetup setup (make, blockSize, modulated);
        const Signal signal (blockSize, setup.block);
        const double floorSeconds = copySecondsPerBlock (signal, setup.block);
        double seconds = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            setup.renderBlock (signal);
            benchmark::DoNotOptimize (setup.block.getFrames());
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["nsPerFrame"] = seconds / (double) state.iterations() / blockSize * 1.0e9;
        state.counters["vsCopy"] = seconds / (double) state.iterations() / floorSeconds;
        state.counters["skipped"] = setup.element->getSkippedBlockCount();
    }

    void stereoDelay (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::StereoDelay> ({ { "left", 0.3 }, { "right", 0.5 } }), false);
    }

    void bitcrusherModulated (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::Bitcrusher> ({ { "bitdepth", 0.3 } }), true);
    }

    void sampleReducer (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::SampleReducer> ({ { "rate", 11025.0 } }), false);
    }

    void saturationSoft (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::Saturation> ({ { "type", 1.0 }, { "mix", 0.8 } }), false);
    }

    void saturationAgressive (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::Saturation> ({ { "type", 2.0 }, { "mix", 0.8 } }), false);
    }

    void saturationFull (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::Saturation> ({ { "type", 3.0 }, { "mix", 0.8 } }), false);
    }

    void transient (benchmark::State& state)
    {
        runEffect (state, makeWith<tarq::fx::Transient> ({ { "attack", 0.5 }, { "sustain", 0.5 } }), false);
    }

    void plainCopyLoop (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        SSE2Buffer block (blockSize);
        const Signal signal (blockSize, block);

        for (auto _ : state)
        {
            copyBlock (signal, block);
            benchmark::DoNotOptimize (block.getFrames());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (stereoDelay)->Arg (64)->Arg (512);
BENCHMARK (bitcrusherModulated)->Arg (64)->Arg (512);
BENCHMARK (sampleReducer)->Arg (64)->Arg (512);
BENCHMARK (saturationSoft)->Arg (64)->Arg (512);
BENCHMARK (saturationAgressive)->Arg (64)->Arg (512);
BENCHMARK (saturationFull)->Arg (64)->Arg (512);
BENCHMARK (transient)->Arg (64)->Arg (512);
BENCHMARK (plainCopyLoop)->Arg (64)->Arg (512);
