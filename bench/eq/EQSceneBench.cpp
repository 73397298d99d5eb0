// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ scene with 8 bells (60 Hz to 12 kHz, alternating +3 and -3 dB, Q 1), stereo at
// 44.1 kHz, on 10 s of noise, beside its peers in the same run:
//  - minimum phase at 16, 64 and 512 frames, beside a plain loop of 8 direct-form-I biquads
//    with the band's coefficients ("vsPlain"), beside the same scene running its bands one
//    after another over each block ("vsBandByBand") and beside LSP's equaliser in IIR mode
//    hosted through lilv ("vsLSP");
//  - the same while all 8 bands glide, timed over the convergence after a change of every
//    gain ("vsStatic": over the static scene at that block size);
//  - dynamics: all 8 bands dynamic (ratio 0.5, own detector, band-pass detector on) and one
//    dynamic band among 7 static ("vsStatic");
//  - all 8 in linear phase (one group, one spectral filter) at orders 12 and 13, every hop on
//    the calling thread, with "latency" beside LSP's FIR mode ("vsLSP", "latencyOk": 1 when
//    ours is at most LSP's).
// "nsPerFrame" is the calling thread's CPU time of the block loop per stereo frame. A missing peer skips its ratio
// with a label and ours still run.

#include "EightBellsPeer.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace
{
    using tarq::routing::SSE2Buffer;

    using tarq::bench::bellDb;
    using tarq::bench::bellHz;
    using tarq::bench::threadSeconds;

    constexpr double rate = tarq::bench::bellsRate;
    constexpr int signalSeconds = 10;
    constexpr int numFrames = signalSeconds * (int) rate;

    const tarq::bench::StereoNoise& signal()
    {
        static const tarq::bench::StereoNoise s (numFrames, 64);
        return s;
    }

    //==============================================================================
    /** A prepared scene with the 8 bells, set up by the caller's tweak. */
    struct Scene
    {
        template <class Tweak>
        Scene (int blockSize, Tweak&& tweak)
        {
            tarq::eq::FFTWrapper::getInstance()->setPlanningTimeLimit (0.5);
            scene.setComputeOnCallingThread (true);

            bands = tarq::bench::addEightBells (scene);

            tweak (*this);
            scene.prepareToPlay (rate, blockSize);
        }

        tarq::eq::EQScene scene;
        std::vector<tarq::eq::EQSceneBand*> bands;
    };

    /** ns per frame of the scene over the whole signal in blocks. */
    double runScene (tarq::eq::EQScene& scene, int blockSize, int frames = numFrames)
    {
        return tarq::bench::runFrameBlocks (signal(), blockSize, frames, [&scene] (SSE2Buffer& b) { scene.process (b); });
    }

    //==============================================================================
    /** The natural floor: 8 direct-form-I biquads in a plain loop, per lane, in doubles. */
    double plainLoop (int blockSize)
    {
        static std::map<int, double> results;

        if (auto found = results.find (blockSize); found != results.end())
            return found->second;

        Scene bells (blockSize, [] (Scene&) {});
        struct Section { double b0, b1, b2, a1, a2; double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {}; };
        std::vector<Section> sections;

        for (auto* b : bells.bands)
        {
            const auto& c = b->getCoefficients();
            sections.push_back ({ c.b0, c.b1, c.b2, c.a1, c.a2 });
        }

        const auto& s = signal();
        SSE2Buffer block (blockSize);
        double best = 1e9;

        for (int repeat = 0; repeat < 3; ++repeat)
        {
            const double start = threadSeconds();

            for (int first = 0; first < numFrames; first += blockSize)
            {
                const int n = std::min (blockSize, numFrames - first);
                std::copy (s.frames.getFrames() + first, s.frames.getFrames() + first + n, block.getFrames());

                for (auto& sec : sections)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        double* lanes[2] = { &block[i].right, &block[i].left };

                        for (int l = 0; l < 2; ++l)
                        {
                            const double x = *lanes[l];
                            const double y = sec.b0 * x + sec.b1 * sec.x1[l] + sec.b2 * sec.x2[l] - sec.a1 * sec.y1[l] - sec.a2 * sec.y2[l];
                            sec.x2[l] = sec.x1[l]; sec.x1[l] = x;
                            sec.y2[l] = sec.y1[l]; sec.y1[l] = y;
                            *lanes[l] = y;
                        }
                    }
                }

                benchmark::DoNotOptimize (block.getFrames());
            }

            best = std::min (best, (threadSeconds() - start) / numFrames * 1.0e9);
        }

        return results[blockSize] = best;
    }

    using tarq::bench::PeerResult;

    /** The peer in IIR (mode 0) or FIR (mode 1), measured once per mode and block size. */
    const PeerResult& lsp (int mode, int blockSize)
    {
        static std::map<std::pair<int, int>, PeerResult> results;

        if (auto found = results.find ({ mode, blockSize }); found != results.end())
            return found->second;

        return results[{ mode, blockSize }] = tarq::bench::measureEightBellsPeer (mode, blockSize, signal());
    }

    void peerRatio (benchmark::State& state, const char* name, double ours, const PeerResult& p)
    {
        if (p.available)
            state.counters[name] = ours / p.nsPerFrame;
        else
            state.SetLabel ("no peer: " + p.whyNot.toStdString());
    }

    double staticScene (int blockSize)
    {
        static std::map<int, double> results;

        if (auto found = results.find (blockSize); found != results.end())
            return found->second;

        Scene bells (blockSize, [] (Scene&) {});
        runScene (bells.scene, blockSize, (int) rate);
        return results[blockSize] = std::min (runScene (bells.scene, blockSize), runScene (bells.scene, blockSize));
    }

    //==============================================================================
    void minimumPhase (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        Scene bells (blockSize, [] (Scene&) {});
        double ns = 0.0;

        for (auto _ : state)
            ns = runScene (bells.scene, blockSize);

        // The same scene with every band running its whole block in turn.
        Scene oneByOne (blockSize, [] (Scene& s) { s.scene.setFusesPlainBands (false); });
        runScene (oneByOne.scene, blockSize, (int) rate);
        const double oneByOneNs = runScene (oneByOne.scene, blockSize);

        state.counters["nsPerFrame"] = ns;
        state.counters["bandByBandNsPerFrame"] = oneByOneNs;
        state.counters["vsBandByBand"] = ns / oneByOneNs;
        state.counters["vsPlain"] = ns / plainLoop (blockSize);
        state.counters["plainNsPerFrame"] = plainLoop (blockSize);
        peerRatio (state, "vsLSP", ns, lsp (0, blockSize));

        if (lsp (0, blockSize).available)
            state.counters["lspNsPerFrame"] = lsp (0, blockSize).nsPerFrame;
    }

    void gliding (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        Scene bells (blockSize, [] (Scene&) {});
        const int convergence = 18500;     // frames until the smoothed design is the band's at 44.1 kHz
        double total = 0.0;
        int runs = 0;

        for (auto _ : state)
        {
            for (int i = 0; i < 8; ++i)
                bells.bands[(size_t) i]->getGainParameter().setValue ((runs % 2 == 0 ? -1.0 : 1.0) * bellDb (i) / 15.0);

            total += runScene (bells.scene, blockSize, convergence);
            ++runs;
        }

        const double ns = total / runs;
        state.counters["nsPerFrame"] = ns;
        state.counters["vsStatic"] = ns / staticScene (blockSize);
    }

    void dynamics (benchmark::State& state)
    {
        const bool allDynamic = state.range (0) != 0;
        const int blockSize = 512;
        Scene bells (blockSize, [allDynamic] (Scene& s)
        {
            for (size_t i = 0; i < s.bands.size(); ++i)
            {
                if (! allDynamic && i != 3)
                    continue;

                s.bands[i]->getRatioParameter().setValue (0.5);
                s.bands[i]->setBandPassDetector (true);
                s.bands[i]->getDynamics()->getDetectorParameters()[0]->setValue (-20.0);
            }
        });

        double ns = 0.0;

        for (auto _ : state)
            ns = runScene (bells.scene, blockSize);

        state.counters["nsPerFrame"] = ns;
        state.counters["vsStatic"] = ns / staticScene (blockSize);
    }

    void linearPhase (benchmark::State& state)
    {
        const int order = (int) state.range (0);
        const int blockSize = (int) state.range (1);
        Scene bells (blockSize, [order] (Scene& s)
        {
            s.scene.setLinearPhaseOrder (order);

            for (auto* b : s.bands)
                b->getLinearPhaseParameter().setValue (1.0);
        });

        runScene (bells.scene, blockSize, (int) rate);
        double ns = 0.0;

        for (auto _ : state)
            ns = runScene (bells.scene, blockSize);

        const int latency = bells.scene.getLatencySamples();
        state.counters["nsPerFrame"] = ns;
        state.counters["latency"] = latency;
        const auto& p = lsp (1, blockSize);
        peerRatio (state, "vsLSP", ns, p);

        if (p.available)
        {
            state.counters["lspLatency"] = p.latency;
            state.counters["latencyOk"] = latency <= p.latency ? 1.0 : 0.0;
        }
    }
}

BENCHMARK (minimumPhase)->Arg (16)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (gliding)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (dynamics)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (linearPhase)->Args ({ 12, 512 })->Args ({ 12, 64 })->Args ({ 13, 512 })->Unit (benchmark::kMillisecond)->Iterations (3);

namespace
{
    /** The scene's own cost: no bands, only the saturators and the scene band. */
    void emptyScene (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        tarq::eq::EQScene scene;
        scene.prepareToPlay (rate, blockSize);
        double ns = 0.0;

        for (auto _ : state)
            ns = runScene (scene, blockSize);

        state.counters["nsPerFrame"] = ns;
    }
}

BENCHMARK (emptyScene)->Arg (16)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (3);
