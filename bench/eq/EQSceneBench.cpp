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
// "nsPerFrame" is the calling thread's CPU time of the block loop per stereo frame. What is
// compared takes turns in one process (the whole signal each round; medians of the rounds and of
// the rounds' ratios). A missing peer skips its ratio with a label and ours still run.

#include "EightBellsPeer.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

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
    /** The natural floor: 8 direct-form-I biquads in a plain loop, per lane, in doubles, with
        the bands' coefficients. */
    struct PlainBells
    {
        explicit PlainBells (int size) : blockSize (size), block (size)
        {
            Scene bells (blockSize, [] (Scene&) {});

            for (auto* b : bells.bands)
            {
                const auto& c = b->getCoefficients();
                sections.push_back ({ c.b0, c.b1, c.b2, c.a1, c.a2 });
            }
        }

        /** Seconds of the calling thread over the whole signal. */
        double run()
        {
            const auto& s = signal();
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

            return threadSeconds() - start;
        }

        struct Section { double b0, b1, b2, a1, a2; double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {}; };
        const int blockSize;
        std::vector<Section> sections;
        SSE2Buffer block;
    };

    /** The peer with the 8 bells, run over the whole signal (or its first frames). */
    struct LspBells : tarq::bench::EightBellsPeerRun
    {
        using EightBellsPeerRun::EightBellsPeerRun;
        double run (int frames = numFrames)     { return EightBellsPeerRun::run (signal(), frames); }
    };

    constexpr int numRounds = 7;

    //==============================================================================
    /** Ours (bands fused), ours band by band, the plain loop and the peer in IIR mode, in
        turns over the whole signal. */
    void minimumPhase (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        Scene bells (blockSize, [] (Scene&) {});
        Scene oneByOne (blockSize, [] (Scene& s) { s.scene.setFusesPlainBands (false); });
        PlainBells plain (blockSize);
        LspBells lsp (0, blockSize);

        runScene (bells.scene, blockSize, (int) rate);
        runScene (oneByOne.scene, blockSize, (int) rate);

        if (lsp.plugin != nullptr)
            lsp.run ((int) rate);

        const double seconds = (double) numFrames * 1.0e-9;
        tarq::bench::Interleaved turns;
        const int o = turns.add ("ours", [&] { return runScene (bells.scene, blockSize) * seconds; });
        const int b = turns.add ("bandByBand", [&] { return runScene (oneByOne.scene, blockSize) * seconds; });
        const int p = turns.add ("plain", [&] { return plain.run(); });
        const int l = lsp.plugin == nullptr ? -1 : turns.add ("lsp", [&] { return lsp.run(); });

        for (auto _ : state)
            turns.run (numRounds);

        const auto ns = [&] (int i) { return turns.seconds (i) / numFrames * 1.0e9; };
        state.counters["nsPerFrame"] = ns (o);
        state.counters["bandByBandNsPerFrame"] = ns (b);
        state.counters["vsBandByBand"] = turns.ratio (o, b);
        state.counters["plainNsPerFrame"] = ns (p);
        state.counters["vsPlain"] = turns.ratio (o, p);

        if (l >= 0)
        {
            state.counters["lspNsPerFrame"] = ns (l);
            state.counters["vsLSP"] = turns.ratio (o, l);
        }
        else
        {
            state.SetLabel ("no peer: " + lsp.whyNot.toStdString());
        }
    }

    /** Every gain changed, then the convergence timed; in turns with the static scene over
        as many frames. */
    void gliding (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        Scene bells (blockSize, [] (Scene&) {});
        Scene still (blockSize, [] (Scene&) {});
        const int convergence = 18500;     // frames until the smoothed design is the band's at 44.1 kHz
        const double seconds = convergence * 1.0e-9;
        int runs = 0;
        runScene (still.scene, blockSize, (int) rate);

        tarq::bench::Interleaved turns;
        const int g = turns.add ("gliding", [&]
        {
            for (int i = 0; i < 8; ++i)
                bells.bands[(size_t) i]->getGainParameter().setValue ((runs % 2 == 0 ? -1.0 : 1.0) * bellDb (i) / 15.0);

            ++runs;
            return runScene (bells.scene, blockSize, convergence) * seconds;
        });
        const int f = turns.add ("static", [&] { return runScene (still.scene, blockSize, convergence) * seconds; });

        for (auto _ : state)
            turns.run (20);

        state.counters["nsPerFrame"] = turns.seconds (g) / seconds;
        state.counters["vsStatic"] = turns.ratio (g, f);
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

        Scene still (blockSize, [] (Scene&) {});
        runScene (bells.scene, blockSize, (int) rate);
        runScene (still.scene, blockSize, (int) rate);
        const double seconds = (double) numFrames * 1.0e-9;
        tarq::bench::Interleaved turns;
        const int d = turns.add ("dynamic", [&] { return runScene (bells.scene, blockSize) * seconds; });
        const int f = turns.add ("static", [&] { return runScene (still.scene, blockSize) * seconds; });

        for (auto _ : state)
            turns.run (numRounds);

        state.counters["nsPerFrame"] = turns.seconds (d) / seconds;
        state.counters["vsStatic"] = turns.ratio (d, f);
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
        LspBells lsp (1, blockSize);

        runScene (bells.scene, blockSize, (int) rate);

        if (lsp.plugin != nullptr)
            lsp.run ((int) rate);

        const double seconds = (double) numFrames * 1.0e-9;
        tarq::bench::Interleaved turns;
        const int o = turns.add ("ours", [&] { return runScene (bells.scene, blockSize) * seconds; });
        const int l = lsp.plugin == nullptr ? -1 : turns.add ("lsp", [&] { return lsp.run(); });

        for (auto _ : state)
            turns.run (3);

        const int latency = bells.scene.getLatencySamples();
        state.counters["nsPerFrame"] = turns.seconds (o) / numFrames * 1.0e9;
        state.counters["latency"] = latency;

        if (l >= 0)
        {
            const int lspLatency = (int) lsp.plugin->getControlOutput ("out_latency");
            state.counters["lspNsPerFrame"] = turns.seconds (l) / numFrames * 1.0e9;
            state.counters["vsLSP"] = turns.ratio (o, l);
            state.counters["lspLatency"] = lspLatency;
            state.counters["latencyOk"] = latency <= lspLatency ? 1.0 : 0.0;
        }
        else
        {
            state.SetLabel ("no peer: " + lsp.whyNot.toStdString());
        }
    }
}

BENCHMARK (minimumPhase)->Arg (16)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (gliding)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (dynamics)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (linearPhase)->Args ({ 12, 512 })->Args ({ 12, 64 })->Args ({ 13, 512 })->Unit (benchmark::kMillisecond)->Iterations (1);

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
