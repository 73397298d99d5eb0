// SPDX-License-Identifier: GPL-3.0-or-later
// A mastering chain at 44.1 kHz stereo, timed from float channels to float channels (the frame
// conversion inside the timed loop), for 16-, 64- and 512-frame blocks: compressor, eight peak
// bands (Q 1, +-3 to +-6 dB, 60 Hz to 12 kHz) and limiter (threshold -3 dB) in one chain, fed a
// fixed-seed signal around -12 dBFS whose peaks reach the limiter.
//
// Peers in the same run, hosted through lilv and timed as black boxes: the LSP suite
// (compressor, 16-band parametric equalizer in IIR mode with the same eight bells, limiter) and
// the x42 suite (darc, two fil4 with four sections each, dpl). A peer that is not installed is
// skipped with a message. The chains take turns in one process, 9 rounds of a second of audio
// each, timed by the thread's CPU clock. Counters: nsPerFrame of each chain (medians of the
// rounds), "vsLSP" and "vsX42" (the medians of the rounds' ratios: the peer's time over ours).

#include "Lv2PeerChain.h"

#include "Tarqlib/eq/EQBand.h"
#include "Tarqlib/fx/BLORF.h"
#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"

#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <set>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int signalFrames = 1 << 16;

    struct Band { double hz, gainDb; };
    constexpr Band bands[] = { { 60.0, 4.0 }, { 120.0, -3.0 }, { 250.0, 5.0 }, { 500.0, -4.0 },
                               { 1000.0, 3.0 }, { 2500.0, -5.0 }, { 6000.0, 6.0 }, { 12000.0, -6.0 } };

    /** About -12 dBFS RMS: two tones and noise, with a loud burst every 4096 frames. */
    struct Signal
    {
        Signal()
        {
            juce::Random random (1234);
            const double twoPi = 2.0 * juce::MathConstants<double>::pi;

            for (int i = 0; i < signalFrames; ++i)
            {
                const double burst = (i % 4096) < 300 ? 3.2 : 1.0;
                const double tone = 0.2 * std::sin (twoPi * 110.0 * i / rate) + 0.12 * std::sin (twoPi * 1870.0 * i / rate);
                left[(size_t) i] = (float) (burst * (tone + 0.06 * (random.nextDouble() - 0.5)));
                right[(size_t) i] = (float) (burst * (0.9 * tone + 0.06 * (random.nextDouble() - 0.5)));
            }
        }

        std::vector<float> left = std::vector<float> (signalFrames), right = std::vector<float> (signalFrames);
    };

    const Signal& signal()
    {
        static const Signal s;
        return s;
    }

    /** Our chain, fed and read as float channels. */
    struct OurChain
    {
        explicit OurChain (int blockSize)
        {
            auto* compressor = dynamic_cast<tarq::fx::CompressorH*> (chain.addElement (std::make_unique<tarq::fx::CompressorH>()));
            compressor->threshold.setValue (12.0);

            for (auto b : bands)
            {
                auto* band = dynamic_cast<tarq::eq::EQBand*> (chain.addElement (std::make_unique<tarq::eq::EQBand>()));
                band->getTypeParameter().setValue (tarq::eq::peak);
                band->getWidthParameter().setValue (0.0);
                band->getGainParameter().setValue (b.gainDb / band->getGainRangeDb());
                pendingFrequencies.push_back ({ band, b.hz });
            }

            auto* limiter = dynamic_cast<tarq::fx::BLORF*> (chain.addElement (std::make_unique<tarq::fx::BLORF>()));
            limiter->threshold.setValue (-3.0);
            chain.prepareToPlay (rate, blockSize);

            for (auto& [band, hz] : pendingFrequencies)
                band->getFrequencyParameter().setValue (band->getFrequencyParameter().frequencyToValue (hz));

            chain.getBlockBuffer().reserve (blockSize);
        }

        void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
        {
            auto& block = chain.getBlockBuffer();
            block.setSizeWithinCapacity (n);
            auto* frames = block.getFrames();

            for (int i = 0; i < n; ++i)
                frames[i] = { (double) inRight[i], (double) inLeft[i] };

            chain.processStereoBlock (block);
            block.copyToChannels (outLeft, outRight, n);
        }

        tarq::fx::MonoPhonicMultiFXChain chain;
        std::vector<std::pair<tarq::eq::EQBand*, double>> pendingFrequencies;
    };

    std::vector<tarq::bench::Lv2PeerChain::Stage> lspStages()
    {
        tarq::bench::Lv2PeerChain::Stage eq { "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo", { { "mode", 0.0f } } };

        for (int i = 0; i < 16; ++i)
        {
            const auto k = std::to_string (i);
            eq.controls["ft_" + k] = i < 8 ? 1.0f : 0.0f;       // "Bell", else "Off"

            if (i < 8)
            {
                eq.controls["f_" + k] = (float) bands[i].hz;
                eq.controls["g_" + k] = (float) std::pow (10.0, bands[i].gainDb / 20.0);
                eq.controls["q_" + k] = 1.0f;
            }
        }

        return { { "http://lsp-plug.in/plugins/lv2/compressor_stereo", {} }, eq,
                 { "http://lsp-plug.in/plugins/lv2/limiter_stereo", { { "th", (float) std::pow (10.0, -3.0 / 20.0) } } } };
    }

    std::vector<tarq::bench::Lv2PeerChain::Stage> x42Stages()
    {
        auto filters = [] (int first)
        {
            tarq::bench::Lv2PeerChain::Stage s { "http://gareus.org/oss/lv2/fil4#stereo",
                                                 { { "LSsec", 0.0f }, { "HSsec", 0.0f }, { "HighPass", 0.0f }, { "LowPass", 0.0f } } };

            for (int i = 0; i < 4; ++i)
            {
                const auto k = std::to_string (i + 1);
                s.controls["sec" + k] = 1.0f;
                s.controls["freq" + k] = (float) bands[first + i].hz;
                s.controls["gain" + k] = (float) bands[first + i].gainDb;
                s.controls["q" + k] = 1.0f;
            }

            return s;
        };

        return { { "http://gareus.org/oss/lv2/darc#stereo", { { "threshold", -12.0f } } }, filters (0), filters (4),
                 { "http://gareus.org/oss/lv2/dpl#stereo", { { "threshold", -3.0f } } } };
    }

    using ProcessFunction = std::function<void (const float*, const float*, float*, float*, int)>;

    /** Walks a chain through the signal block by block, for about a second of audio a round. */
    struct Walker
    {
        Walker (ProcessFunction p, int size)
            : process (std::move (p)), blockSize (size), outLeft ((size_t) size), outRight ((size_t) size) {}

        void run (int blocks) noexcept
        {
            const auto& s = signal();

            for (int b = 0; b < blocks; ++b)
            {
                process (s.left.data() + position, s.right.data() + position, outLeft.data(), outRight.data(), blockSize);
                benchmark::DoNotOptimize (outLeft.data());
                position = position + 2 * blockSize <= signalFrames ? position + blockSize : 0;
            }
        }

        ProcessFunction process;
        const int blockSize;
        std::vector<float> outLeft, outRight;
        int position = 0;
    };

    /** A peer, or null (with a message, once) when it cannot run. */
    std::unique_ptr<tarq::bench::Lv2PeerChain> makePeer (const char* name, const std::vector<tarq::bench::Lv2PeerChain::Stage>& stages, int blockSize)
    {
        auto peer = std::make_unique<tarq::bench::Lv2PeerChain> (stages, rate, blockSize);

        if (! peer->isUsable())
        {
            static std::set<std::string> told;

            if (told.insert (name).second)
                std::cerr << "Skipping the " << name << " peer: " << peer->getProblem() << "\n";

            return nullptr;
        }

        return peer;
    }

    constexpr int numRounds = 9;

    void masteringChain (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const int blocksPerRound = (int) rate / blockSize;
        OurChain ours (blockSize);
        auto lsp = makePeer ("LSP", lspStages(), blockSize);
        auto x42 = makePeer ("x42", x42Stages(), blockSize);

        Walker ourWalk ([&ours] (const float* a, const float* b, float* c, float* d, int n) { ours.process (a, b, c, d, n); }, blockSize);
        std::unique_ptr<Walker> lspWalk, x42Walk;

        if (lsp != nullptr)
            lspWalk = std::make_unique<Walker> ([&lsp] (const float* a, const float* b, float* c, float* d, int n) { lsp->process (a, b, c, d, n); }, blockSize);

        if (x42 != nullptr)
            x42Walk = std::make_unique<Walker> ([&x42] (const float* a, const float* b, float* c, float* d, int n) { x42->process (a, b, c, d, n); }, blockSize);

        // Warm up: settled settings and filters, touched pages.
        tarq::bench::Interleaved turns;
        std::vector<Walker*> walkers { &ourWalk, lspWalk.get(), x42Walk.get() };
        int index[3] = { -1, -1, -1 };

        for (size_t i = 0; i < walkers.size(); ++i)
        {
            if (auto* w = walkers[i])
            {
                w->run (blocksPerRound / 4 + 1);
                index[i] = turns.addTimed (std::to_string (i), [w, blocksPerRound] { w->run (blocksPerRound); });
            }
        }

        for (auto _ : state)
            turns.run (numRounds);

        const double framesPerRound = (double) blocksPerRound * blockSize;
        state.SetItemsProcessed ((int64_t) (framesPerRound * turns.getNumRounds()));
        state.counters["nsPerFrame"] = turns.seconds (index[0]) / framesPerRound * 1.0e9;
        state.counters["skipped"] = ours.chain.getSkippedBlockCount();

        if (index[1] >= 0)
        {
            state.counters["lspNsPerFrame"] = turns.seconds (index[1]) / framesPerRound * 1.0e9;
            state.counters["vsLSP"] = turns.ratio (index[1], index[0]);
        }

        if (index[2] >= 0)
        {
            state.counters["x42NsPerFrame"] = turns.seconds (index[2]) / framesPerRound * 1.0e9;
            state.counters["vsX42"] = turns.ratio (index[2], index[0]);
        }
    }
}

BENCHMARK (masteringChain)->Arg (16)->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
