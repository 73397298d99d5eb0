// SPDX-License-Identifier: GPL-3.0-or-later
// The whole EQ effect "Ommatavel" through processStereoBlock in a chain, with the 8 bells of the
// scene benchmark (60 Hz to 12 kHz, alternating +3 and -3 dB, Q 1), stereo at 44.1 kHz, on
// 10 s of noise, in minimum phase and in linear phase (order 12, every hop on the calling
// thread), at 16-, 64- and 512-frame blocks. Beside it in the same run: the scene alone on the
// same frames ("vsScene"), the scene running its bands one after another over each block
// ("sceneBandByBandNsPerFrame") and LSP's equaliser in IIR (minimum phase) or FIR (linear phase) mode
// hosted through lilv ("vsLSP"). "nsPerFrame" is the calling thread's CPU time per frame;
// "latency" is the effect's, beside LSP's.

#include "EightBellsPeer.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
    using tarq::routing::SSE2Buffer;

    using tarq::bench::bellDb;
    using tarq::bench::bellHz;

    constexpr double rate = tarq::bench::bellsRate;
    constexpr int numFrames = 10 * (int) rate;

    const tarq::bench::StereoNoise& signal()
    {
        static const tarq::bench::StereoNoise s (numFrames);
        return s;
    }

    void addBells (tarq::eq::EQScene& scene, bool linear)
    {
        for (auto* b : tarq::bench::addEightBells (scene))
            b->getLinearPhaseParameter().setValue (linear ? 1.0 : 0.0);
    }

    /** ns per frame of a block function over the signal. */
    template <class Process>
    double runBlocks (int blockSize, Process&& process)
    {
        return tarq::bench::runFrameBlocks (signal(), blockSize, numFrames, process);
    }

    const tarq::bench::PeerResult& lsp (int mode, int blockSize)
    {
        static std::map<std::pair<int, int>, tarq::bench::PeerResult> results;

        if (auto found = results.find ({ mode, blockSize }); found != results.end())
            return found->second;

        return results[{ mode, blockSize }] = tarq::bench::measureEightBellsPeer (mode, blockSize, signal());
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

        tarq::eq::EQScene oneByOne;
        oneByOne.setComputeOnCallingThread (true);
        oneByOne.setLinearPhaseOrder (12);
        oneByOne.setFusesPlainBands (false);
        addBells (oneByOne, linear);
        oneByOne.prepareToPlay (rate, blockSize);
        runBlocks (blockSize, [&oneByOne] (SSE2Buffer& b) { oneByOne.process (b); });
        const double oneByOneNs = runBlocks (blockSize, [&oneByOne] (SSE2Buffer& b) { oneByOne.process (b); });

        state.counters["nsPerFrame"] = ns;
        state.counters["sceneNsPerFrame"] = sceneNs;
        state.counters["sceneBandByBandNsPerFrame"] = oneByOneNs;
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
