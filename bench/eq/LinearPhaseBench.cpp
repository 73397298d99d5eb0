// SPDX-License-Identifier: GPL-3.0-or-later
// The linear-phase filter beside LSP's linear-phase equaliser (para_equalizer_x16_stereo in
// FIR mode, hosted through lilv) in one run, on the same signal (60 s of stereo noise at
// 44.1 kHz) with the same curve: 8 bells at 60, 150, 400, 1000, 2500, 5000, 8000 and
// 12000 Hz, alternating +3 and -3 dB, Q 1. Only the block loop is timed, at blocks of 512 and
// 64 frames; ours and the peer take turns, 8 rounds of 5 s of the signal each (medians of the
// rounds and of the rounds' ratios).
//
// Our filter runs at order 12 and at the default order 13, in two modes:
//  - every hop on the calling thread: "nsPerFrame" is the single-thread figure;
//  - with its workers, fed at 16 times real time as a host would feed it (a block every
//    1/16 of its duration; an unpaced loop would outrun any worker): "nsPerFrame" is the CPU
//    time of the whole process per frame (so that a second thread cannot hide cost; the
//    benchmark's own pacing left out) and "audioNsPerFrame" the calling thread's own inside
//    process(); "lateHops" counts the hops it had to compute itself. Their "vsLSP" is taken
//    against the peer fed the same way and timed the same way ("lspNsPerFrame").
// Each line reports "lspNsPerFrame", "vsLSP" (our time over the peer's), "latency" and
// "latencyOk" (1 when ours is at most the peer's). When the peer is not installed, the peer's
// figures are left out with a label and ours still run.

#include "EightBellsPeer.h"

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"
#include "Tarqlib/eq/SpectralTransformer.h"

#include "support/Interleaved.h"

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

    /** Each round feeds 5 s of the signal; ours and the peer take turns, 8 rounds each. */
    constexpr int roundFrames = 5 * (int) rate, numRounds = 8;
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
    /** Feeds a block function the signal block by block, for a round of `roundFrames`, paced or
        as fast as it goes. Answers the round's cost: with pacing, the whole process's CPU time
        less the calling thread's own outside the calls (the pacing), so that the work of every
        other thread counts; without, the calling thread's. The block position goes on from
        round to round. */
    struct Feeder
    {
        Feeder (int size, bool pacedFeed) : blockSize (size), paced (pacedFeed) {}

        template <class Process>
        double round (Process&& process)
        {
            const double processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
            const double threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            double inside = 0.0;
            auto deadline = std::chrono::steady_clock::now();
            const auto blockPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (blockSize / rate / speedUp));

            for (int done = 0; done < roundFrames; done += blockSize)
            {
                if (position + blockSize > numFrames)
                    position = 0;

                const double before = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                process (position, blockSize);
                inside += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - before;
                position += blockSize;

                if (paced)
                {
                    deadline += blockPeriod;
                    std::this_thread::sleep_until (deadline);
                }
            }

            const double threadTotal = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart;
            const double processTotal = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
            audioSeconds.push_back (inside);
            return paced ? processTotal - threadTotal + inside : threadTotal;
        }

        const int blockSize;
        const bool paced;
        int position = 0;
        std::vector<double> audioSeconds;      // the calling thread's inside the calls, per round
    };

    /** The peer hosted with the 8 bells in FIR mode, or null with the reason. */
    struct Peer
    {
        explicit Peer (int blockSize)
            : plugin (tarq::bench::loadEightBellsPeer (1, blockSize, whyNot)),
              outLeft ((size_t) blockSize), outRight ((size_t) blockSize) {}

        void process (int start, int n) noexcept
        {
            const auto& s = signal();
            const float* inputs[] = { s.left.data() + start, s.right.data() + start };
            float* outputs[] = { outLeft.data(), outRight.data() };
            plugin->process (inputs, outputs, n);
            benchmark::DoNotOptimize (outLeft.data());
        }

        juce::String whyNot;
        std::unique_ptr<tarq::bench::Lv2Plugin> plugin;
        std::vector<float> outLeft, outRight;
    };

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
        Feeder ourFeed (blockSize, withWorkers), peerFeed (blockSize, withWorkers);
        Peer lsp (blockSize);

        auto ourBlock = [&] (int start, int n)
        {
            block.setSize (n);
            std::copy (s.frames.getFrames() + start, s.frames.getFrames() + start + n, block.getFrames());
            t.process (block);
            benchmark::DoNotOptimize (block.getFrames());
        };

        // A second of each to settle settings, plans and filters.
        Feeder settle (blockSize, false);
        settle.round (ourBlock);

        if (lsp.plugin != nullptr)
            settle.round ([&lsp] (int start, int n) { lsp.process (start, n); });

        tarq::bench::Interleaved turns;
        const int o = turns.add ("ours", [&] { return ourFeed.round (ourBlock); });
        const int p = lsp.plugin == nullptr ? -1 : turns.add ("lsp", [&] { return peerFeed.round ([&lsp] (int start, int n) { lsp.process (start, n); }); });

        for (auto _ : state)
            turns.run (numRounds);

        const double frames = (double) roundFrames;
        const double nsPerFrame = turns.seconds (o) / frames * 1.0e9;
        state.SetItemsProcessed ((int64_t) (frames * turns.getNumRounds()));
        state.counters["nsPerFrame"] = nsPerFrame;
        state.counters["latency"] = t.getLatencySamples();

        if (withWorkers)
        {
            state.counters["audioNsPerFrame"] = tarq::bench::median (ourFeed.audioSeconds) / frames * 1.0e9;
            state.counters["lateHops"] = t.getLateHopCount();
        }

        if (p >= 0)
        {
            const int peerLatency = (int) lsp.plugin->getControlOutput ("out_latency");
            state.counters["lspNsPerFrame"] = turns.seconds (p) / frames * 1.0e9;
            state.counters["vsLSP"] = turns.ratio (o, p);
            state.counters["lspLatency"] = peerLatency;
            state.counters["latencyOk"] = t.getLatencySamples() <= peerLatency ? 1.0 : 0.0;
        }
        else
        {
            state.SetLabel ("no peer: " + lsp.whyNot.toStdString());
        }

        t.setSource (nullptr);
    }

    void oursOnTheCallingThread (benchmark::State& state)  { ours (state, false); }
    void oursWithWorkers (benchmark::State& state)         { ours (state, true); }
}

BENCHMARK (oursOnTheCallingThread)->Args ({ 12, 512 })->Args ({ 12, 64 })->Args ({ 13, 512 })->Args ({ 13, 64 })->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (oursWithWorkers)->Args ({ 12, 512 })->Args ({ 12, 64 })->Args ({ 13, 512 })->Args ({ 13, 64 })->Unit (benchmark::kMillisecond)
    ->UseRealTime()->Iterations (1);
