// SPDX-License-Identifier: GPL-3.0-or-later
// The stereo analyser: push() per frame at 16, 64 and 512 frames beside a plain copy of the
// same frames into a ring of the same size ("vsCopy"), and getSpectra() at orders 14 and 16 in
// microseconds per call beside the wrapper's transform and rescale alone ("vsTransform").

#include "Tarqlib/eq/StereoAnalyzer.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace
{
    using tarq::routing::SSE2Buffer;

    // The seed is fixed, so each call with the same n gives the same frames, with both lanes in
    // [-0.5, 0.5).
    SSE2Buffer noise (int n)
    {
        SSE2Buffer b (n);
        juce::Random random (7);

        for (int i = 0; i < n; ++i)
            b[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

        return b;
    }

    /** The plain copy of a block into a ring with a wrapping index. */
    double plainCopyNs (int blockSize)
    {
        // Results are kept per block size for the life of the process, so the copy loop runs once
        // for each size and later calls return the same number.
        static std::map<int, double> results;

        if (auto found = results.find (blockSize); found != results.end())
            return found->second;

        const auto input = noise (blockSize);
        SSE2Buffer ring (tarq::eq::StereoAnalyzer::ringSize);
        int writeIndex = 0;
        const int blocks = 200000;
        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                ring[writeIndex] = input[i];
                // The mask wraps the index without a branch, which works only while ringSize is a
                // power of two.
                writeIndex = (writeIndex + 1) & (tarq::eq::StereoAnalyzer::ringSize - 1);
            }

            // Makes the ring's contents count as used, so the compiler can't drop the copies as
            // dead stores.
            benchmark::DoNotOptimize (ring.getFrames());
        }

        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // Seconds over all frames, in nanoseconds: at 16 frames a block the loop copies 3,200,000
        // frames, so 3.2 ms would give 1 ns per frame.
        return results[blockSize] = seconds / ((double) blocks * blockSize) * 1.0e9;
    }

    double secondsOf (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // Times push() alone, with a renderer attached but never asked for spectra.
    void push (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        tarq::eq::AnalyserSettings settings;
        tarq::eq::StereoAnalyzer analyser (&settings);
        tarq::eq::StereoAnalyzerRenderer renderer (&settings);
        renderer.setAnalyzer (&analyser);
        const auto input = noise (blockSize);
        const int blocks = 200000;
        double ns = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < blocks; ++b)
            {
                analyser.push (input);
                benchmark::ClobberMemory();
            }

            // Overwritten in each iteration, so the counters report the last one, not a mean.
            ns = secondsOf (start) / ((double) blocks * blockSize) * 1.0e9;
        }

        state.counters["nsPerFrame"] = ns;
        state.counters["copyNsPerFrame"] = plainCopyNs (blockSize);
        // The second call finds the result stored by the line above, so both counters rest on one
        // measurement.
        state.counters["vsCopy"] = ns / plainCopyNs (blockSize);
    }

    void spectra (benchmark::State& state)
    {
        const int order = (int) state.range (0);
        // Order 14 gives 16,384 frames and order 16 gives 65,536.
        const int n = 1 << order;
        tarq::eq::AnalyserSettings settings;
        settings.getOrderParameter().setValue (order);
        tarq::eq::StereoAnalyzer analyser (&settings);
        tarq::eq::StereoAnalyzerRenderer renderer (&settings);
        renderer.setAnalyzer (&analyser);
        const auto input = noise (n);
        analyser.push (input);
        renderer.getSpectra();     // plans and blocks made once
        const int calls = order >= 16 ? 50 : 200;
        double us = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int i = 0; i < calls; ++i)
            {
                // One new frame before each call, so that getSpectra() doesn't meet an unchanged
                // ring; the cost of this push is part of the time per call.
                analyser.push (input.getFrames(), 1);
                benchmark::DoNotOptimize (renderer.getSpectra().getReadPointer (0));
            }

            us = secondsOf (start) / calls * 1.0e6;
        }

        // The transform and rescale alone, on the same frames.
        tarq::eq::FFTBuffer frames (n), coefficients (n);
        std::copy (input.getFrames(), input.getFrames() + n, frames.getFrames());
        auto& wrapper = *tarq::eq::FFTWrapper::getInstance();
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < calls; ++i)
        {
            wrapper.doFft (order, coefficients.getFrames(), frames.getFrames());
            // Works in place on the coefficients just written, so the transform has to run again
            // before each rescale or the scaling would pile up.
            wrapper.rescale (order, coefficients.getFrames());
            benchmark::DoNotOptimize (coefficients.getFrames());
        }

        const double transformUs = secondsOf (start) / calls * 1.0e6;
        state.counters["usPerCall"] = us;
        state.counters["transformUs"] = transformUs;
        // What lies above 1 is the time getSpectra() and the one-frame push take beyond the bare
        // transform and rescale.
        state.counters["vsTransform"] = us / transformUs;
    }
}

BENCHMARK (push)->Arg (16)->Arg (64)->Arg (512)->Iterations (3)->Unit (benchmark::kMillisecond);
// The argument is the order, read through state.range (0); each of the 3 iterations makes 200
// calls at order 14 and 50 at order 16.
BENCHMARK (spectra)->Arg (14)->Arg (16)->Iterations (3)->Unit (benchmark::kMillisecond);
