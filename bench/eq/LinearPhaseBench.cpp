// SPDX-License-Identifier: GPL-3.0-or-later
// The linear-phase filter beside LSP's linear-phase equaliser (para_equalizer_x16_stereo in
// FIR mode, hosted through lilv) in one run, on the same signal (60 s of stereo noise at
// 44.1 kHz) with the same curve: 8 bells at 60, 150, 400, 1000, 2500, 5000, 8000 and
// 12000 Hz, alternating +3 and -3 dB, Q 1. Only the block loop is timed, at blocks of 512 and
// 64 frames.
//
// Our filter runs at order 12 and at the default order 13, in two modes:
//  - every hop on the calling thread: "nsPerFrame" is the single-thread figure;
//  - with its workers, fed at 16 times real time as a host would feed it (a block every
//    1/16 of its duration; an unpaced loop would outrun any worker): "nsPerFrame" is the CPU
//    time of the whole process per frame (so that a second thread cannot hide cost; the
//    benchmark's own pacing left out) and "audioNsPerFrame" the calling thread's own inside
//    process(); "lateHops" counts the hops it had to compute itself. Their "vsLSP" is taken
//    against the peer fed the same way ("pacedNsPerFrame" on the peer's lines).
// Each of our lines reports "vsLSP" (our ns per frame over the peer's, same run, same block
// size), "latency" and "latencyOk" (1 when ours is at most the peer's). When the peer is not
// installed, its lines are skipped with a message and ours still run.

#include "EightBellsPeer.h"

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"
#include "Tarqlib/eq/SpectralTransformer.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <array>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using tarq::eq::SpectralTransformer;
    using tarq::bench::bellDb;
    using tarq::bench::bellHz;

    constexpr double rate = 44100.0;
    constexpr int seconds = 60;

    /** How much faster than real time the paced runs are fed. */
    constexpr double speedUp = 16.0;
    constexpr int numFrames = seconds * (int) rate;
    static_assert (rate == tarq::bench::bellsRate);

    /** The 60 s of noise, as channels for the peer and as frames for us. */
    struct Signal
    {
        Signal() : left ((size_t) numFrames), right ((size_t) numFrames), frames (numFrames)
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
        tarq::routing::SSE2Buffer frames;
    };

    const Signal& signal()
    {
        static const Signal s;
        return s;
    }

    /** The eight cookbook peaks, as one response. */
    struct EightBells : public SpectralTransformer::Source
    {
        EightBells()
        {
            for (int i = 0; i < 8; ++i)
            {
                auto& b = bands[(size_t) i];
                b.prepare (rate);
                b.getTypeParameter().setValue (tarq::eq::peak);
                b.getFrequencyParameter().setValue (b.getFrequencyParameter().frequencyToValue (bellHz[i]));
                b.getGainParameter().setValue (bellDb (i) / b.getGainRangeDb());
                b.getWidthParameter().setValue (0.0);
            }
        }

        void fillResponse (const SpectralTransformer::Response& response) override
        {
            fillFromGains (response, rate, [this] (double hz)
            {
                double g = 1.0;

                for (auto& b : bands)
                    g *= b.getMagnitude (hz);

                return SpectralTransformer::BinGains { g, g, 1.0, 1.0 };
            });
        }

        std::array<tarq::eq::BiquadPeakEQCoeffs, 8> bands;
    };

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    //==============================================================================
    struct PeerResult
    {
        bool available = false;
        juce::String whyNot;
        double nsPerFrame = 0.0;        // fed as fast as it goes
        double pacedNsPerFrame = 0.0;   // fed as the workers' runs are, CPU inside its run only
        int latency = 0;
    };

    /** The peer over the whole signal at a block size; measured once per size and kept, so
        every line of the run compares with the same figure. */
    const PeerResult& peer (int blockSize)
    {
        static std::map<int, PeerResult> results;
        auto& r = results[blockSize];

        if (r.available || r.whyNot.isNotEmpty())
            return r;

        auto plugin = tarq::bench::loadEightBellsPeer (1, blockSize, r.whyNot);     // FIR: linear phase

        if (plugin == nullptr)
            return r;

        const auto& s = signal();
        std::vector<float> outLeft ((size_t) blockSize), outRight ((size_t) blockSize);
        float* outputs[] = { outLeft.data(), outRight.data() };

        auto runBlocks = [&] (int frames, bool paced)
        {
            double inside = 0.0;
            auto deadline = std::chrono::steady_clock::now();

            for (int start = 0; start < frames; start += blockSize)
            {
                const int n = std::min (blockSize, frames - start);
                const float* inputs[] = { s.left.data() + start, s.right.data() + start };
                const double before = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                plugin->process (inputs, outputs, n);
                inside += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - before;
                benchmark::DoNotOptimize (outLeft.data());

                if (paced)
                {
                    deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                        std::chrono::duration<double> (blockSize / rate / speedUp));
                    std::this_thread::sleep_until (deadline);
                }
            }

            return inside / frames * 1.0e9;
        };

        runBlocks ((int) rate, false);     // a second to settle its settings and filters
        const double start = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        runBlocks (numFrames, false);
        r.nsPerFrame = (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - start) / numFrames * 1.0e9;
        r.pacedNsPerFrame = runBlocks (numFrames, true);
        r.latency = (int) plugin->getControlOutput ("out_latency");
        r.available = true;
        return r;
    }

    //==============================================================================
    tarq::eq::FFTWrapper& measuredWrapper()
    {
        static tarq::eq::FFTWrapper w;     // the product's planning: measured, time-limited
        return w;
    }

    void ours (benchmark::State& state, bool withWorkers)
    {
        const int order = (int) state.range (0);
        const int blockSize = (int) state.range (1);
        EightBells bells;
        SpectralTransformer t (&measuredWrapper());
        t.getOrderParameter().setValue (order);
        t.setBlockSize (blockSize);
        t.setSource (&bells);
        t.setComputeOnCallingThread (! withWorkers);
        t.setEnabled (true);

        const auto& s = signal();
        tarq::routing::SSE2Buffer block (blockSize);
        double processSeconds = 0.0, threadSeconds = 0.0;
        long frames = 0;
        const auto blockPeriod = std::chrono::duration<double> (blockSize / rate / speedUp);

        for (auto _ : state)
        {
            const double processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
            const double threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            double insideProcess = 0.0;
            auto deadline = std::chrono::steady_clock::now();

            for (int start = 0; start < numFrames; start += blockSize)
            {
                const int n = std::min (blockSize, numFrames - start);
                block.setSize (n);
                std::copy (s.frames.getFrames() + start, s.frames.getFrames() + start + n, block.getFrames());

                if (withWorkers)
                {
                    // Only the call counts for the calling thread, not the pacing around it.
                    const double before = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                    t.process (block);
                    insideProcess += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - before;
                    benchmark::DoNotOptimize (block.getFrames());
                    deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockPeriod);
                    std::this_thread::sleep_until (deadline);
                }
                else
                {
                    t.process (block);
                    benchmark::DoNotOptimize (block.getFrames());
                }
            }

            const double threadTotal = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart;
            const double processTotal = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;

            // The workers' time is the process's less the calling thread's; the calling thread
            // counts with its time inside process().
            threadSeconds += withWorkers ? insideProcess : threadTotal;
            processSeconds += withWorkers ? processTotal - threadTotal + insideProcess : threadTotal;
            frames += numFrames;
        }

        const double nsPerFrame = (withWorkers ? processSeconds : threadSeconds) / (double) frames * 1.0e9;
        state.SetItemsProcessed (frames);
        state.counters["nsPerFrame"] = nsPerFrame;
        state.counters["latency"] = t.getLatencySamples();

        if (withWorkers)
        {
            state.counters["audioNsPerFrame"] = threadSeconds / (double) frames * 1.0e9;
            state.counters["lateHops"] = t.getLateHopCount();
        }

        const auto& p = peer (blockSize);

        if (p.available)
        {
            // Paced runs compare with the peer paced the same way: both then start each block
            // with caches that other work has cooled.
            state.counters["vsLSP"] = nsPerFrame / (withWorkers ? p.pacedNsPerFrame : p.nsPerFrame);
            state.counters["latencyOk"] = t.getLatencySamples() <= p.latency ? 1.0 : 0.0;
        }
        else
        {
            state.SetLabel ("no peer: " + p.whyNot.toStdString());
        }

        t.setSource (nullptr);
    }

    void oursOnTheCallingThread (benchmark::State& state)  { ours (state, false); }
    void oursWithWorkers (benchmark::State& state)         { ours (state, true); }

    void lspLinearPhaseEqualiser (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        const auto& p = peer (blockSize);

        if (! p.available)
        {
            state.SkipWithError (("skipped: " + p.whyNot).toRawUTF8());
            return;
        }

        for (auto _ : state)
            benchmark::DoNotOptimize (p.nsPerFrame);

        state.counters["nsPerFrame"] = p.nsPerFrame;
        state.counters["pacedNsPerFrame"] = p.pacedNsPerFrame;
        state.counters["latency"] = p.latency;
    }
}

BENCHMARK (lspLinearPhaseEqualiser)->Arg (512)->Arg (64)->Iterations (1);
BENCHMARK (oursOnTheCallingThread)->Args ({ 12, 512 })->Args ({ 12, 64 })->Args ({ 13, 512 })->Args ({ 13, 64 })->Unit (benchmark::kMillisecond);
BENCHMARK (oursWithWorkers)->Args ({ 12, 512 })->Args ({ 12, 64 })->Args ({ 13, 512 })->Args ({ 13, 64 })->Unit (benchmark::kMillisecond)
    ->UseRealTime()->Iterations (1);
