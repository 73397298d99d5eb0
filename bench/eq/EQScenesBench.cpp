// SPDX-License-Identifier: GPL-3.0-or-later
// The whole EQ effect "Ommatavel" through processStereoBlock in a chain, with the 8 bells of the
// scene benchmark (60 Hz to 12 kHz, alternating +3 and -3 dB, Q 1), stereo at 44.1 kHz, on
// 10 s of noise, in minimum phase and in linear phase (order 12, every hop on the calling
// thread), at 16-, 64- and 512-frame blocks. Beside it in the same run: the scene alone on the
// same frames ("vsScene") and LSP's equaliser in IIR (minimum phase) or FIR (linear phase) mode
// hosted through lilv ("vsLSP"). "nsPerFrame" is the calling thread's CPU time per frame;
// "latency" is the effect's, beside LSP's.

#include "support/Lv2Host.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace
{
    using tarq::routing::SSE2Buffer;

    constexpr double rate = 44100.0;
    constexpr int numFrames = 10 * (int) rate;
    constexpr double bellHz[] = { 60.0, 150.0, 400.0, 1000.0, 2500.0, 5000.0, 8000.0, 12000.0 };
    const juce::String peerUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo";

    double bellDb (int i)           { return i % 2 == 0 ? 3.0 : -3.0; }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    struct Signal
    {
        Signal() : left ((size_t) numFrames), right ((size_t) numFrames), frames (numFrames + 64)
        {
            juce::Random random (2024);

            for (int i = 0; i < numFrames; ++i)
            {
                left[(size_t) i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
                right[(size_t) i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
                frames[i] = { (double) right[(size_t) i], (double) left[(size_t) i] };
            }
        }

        std::vector<float> left, right;
        SSE2Buffer frames;
    };

    const Signal& signal()
    {
        static const Signal s;
        return s;
    }

    void addBells (tarq::eq::EQScene& scene, bool linear)
    {
        for (int i = 0; i < 8; ++i)
        {
            auto* item = scene.addItemFromXml (nullptr, nullptr, 0);
            auto& b = *dynamic_cast<tarq::eq::EQSceneBand*> (item);
            b.getTypeParameter().setValue (tarq::eq::peak);
            b.getFrequencyParameter().setValue (b.getFrequencyParameter().frequencyToValue (bellHz[i]));
            b.getGainParameter().setValue (bellDb (i) / b.getGainRangeDb());
            b.setBandPassDetector (false);
            b.getLinearPhaseParameter().setValue (linear ? 1.0 : 0.0);
        }
    }

    /** ns per frame of a block function over the signal. */
    template <class Process>
    double runBlocks (int blockSize, Process&& process)
    {
        const auto& s = signal();
        SSE2Buffer block (blockSize);
        const double start = threadSeconds();

        for (int first = 0; first < numFrames; first += blockSize)
        {
            const int n = std::min (blockSize, numFrames - first);
            block.setSizeWithinCapacity (n);
            std::copy (s.frames.getFrames() + first, s.frames.getFrames() + first + n, block.getFrames());
            process (block);
            benchmark::DoNotOptimize (block.getFrames());
        }

        return (threadSeconds() - start) / numFrames * 1.0e9;
    }

    struct PeerResult
    {
        bool available = false;
        juce::String whyNot;
        double nsPerFrame = 0.0;
        int latency = 0;
    };

    const PeerResult& lsp (int mode, int blockSize)
    {
        static std::map<std::pair<int, int>, PeerResult> results;
        auto& r = results[{ mode, blockSize }];

        if (r.available || r.whyNot.isNotEmpty())
            return r;

        auto plugin = tarq::bench::Lv2Plugin::load (peerUri, rate, blockSize, r.whyNot);

        if (plugin == nullptr)
            return r;

        plugin->setControl ("mode", (float) mode);
        plugin->setControl ("fft", 0.0f);

        for (int i = 0; i < 8; ++i)
        {
            const auto n = juce::String (i);
            plugin->setControl ("ft_" + n, 1.0f);
            plugin->setControl ("f_" + n, (float) bellHz[i]);
            plugin->setControl ("g_" + n, bellDb (i) > 0.0 ? 1.413f : 0.708f);
            plugin->setControl ("q_" + n, 1.0f);
        }

        const auto& s = signal();
        std::vector<float> outLeft ((size_t) blockSize), outRight ((size_t) blockSize);
        float* outputs[] = { outLeft.data(), outRight.data() };

        auto run = [&]
        {
            const double start = threadSeconds();

            for (int first = 0; first < numFrames; first += blockSize)
            {
                const int n = std::min (blockSize, numFrames - first);
                const float* inputs[] = { s.left.data() + first, s.right.data() + first };
                plugin->process (inputs, outputs, n);
                benchmark::DoNotOptimize (outLeft.data());
            }

            return (threadSeconds() - start) / numFrames * 1.0e9;
        };

        run();
        r.nsPerFrame = std::min (run(), run());
        r.latency = (int) plugin->getControlOutput ("out_latency");
        r.available = true;
        return r;
    }

    void wholeEffect (benchmark::State& state)
    {
        const bool linear = state.range (0) != 0;
        const int blockSize = (int) state.range (1);

        tarq::fx::MonoPhonicMultiFXChain chain;
        auto* eq = dynamic_cast<tarq::eq::EQScenes*> (chain.addElement (std::make_unique<tarq::eq::EQScenes>()));
        eq->getSpectralTransformer().getOrderParameter().setValue (12.0);
        eq->getScene().setComputeOnCallingThread (true);
        addBells (eq->getScene(), linear);
        chain.prepareToPlay (rate, blockSize);

        tarq::eq::EQScene alone;
        alone.setComputeOnCallingThread (true);
        alone.setLinearPhaseOrder (12);
        addBells (alone, linear);
        alone.prepareToPlay (rate, blockSize);

        runBlocks (blockSize, [eq] (SSE2Buffer& b) { eq->processStereoBlock (b); });
        double ns = 0.0;

        for (auto _ : state)
            ns = runBlocks (blockSize, [eq] (SSE2Buffer& b) { eq->processStereoBlock (b); });

        runBlocks (blockSize, [&alone] (SSE2Buffer& b) { alone.process (b); });
        const double sceneNs = runBlocks (blockSize, [&alone] (SSE2Buffer& b) { alone.process (b); });

        state.counters["nsPerFrame"] = ns;
        state.counters["sceneNsPerFrame"] = sceneNs;
        state.counters["vsScene"] = ns / sceneNs;
        state.counters["latency"] = eq->getLatencySamples();

        const auto& peer = lsp (linear ? 1 : 0, blockSize);

        if (peer.available)
        {
            state.counters["lspNsPerFrame"] = peer.nsPerFrame;
            state.counters["vsLSP"] = ns / peer.nsPerFrame;
            state.counters["lspLatency"] = peer.latency;
        }
        else
        {
            state.SetLabel ("no peer: " + peer.whyNot.toStdString());
        }
    }
}

BENCHMARK (wholeEffect)->ArgsProduct ({ { 0, 1 }, { 16, 64, 512 } })->Unit (benchmark::kMillisecond)->Iterations (3);
