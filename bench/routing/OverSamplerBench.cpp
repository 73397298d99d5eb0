// SPDX-License-Identifier: GPL-3.0-or-later
// The oversampler's up-and-down round trip at 2x to 16x in both filter families, beside
// juce::dsp::Oversampling (double precision, stereo) with its half-band IIR and FIR filters at
// the same factors. Counters: frames/s at the host rate, the latency each one reports and the
// delay actually measured (where an impulse peaks after the round trip), in host-rate frames.

#include "Tarqlib/routing/dsp/OverSamplingEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace tarq::routing;

namespace
{
    constexpr int blockFrames = 512;
    constexpr double hostRate = 48000.0;

    // The ratio is an exponent: 1 asks for 2x and 4 for 16x. Each call gives a new engine, so a
    // delay measurement does not inherit filter state from a timed run.
    std::unique_ptr<OverSamplingEngine> makeEngine (int mode, int ratio)
    {
        auto e = std::make_unique<OverSamplingEngine>();
        e->prepare (OverSamplingSettings::compute (ratio, mode, 20000.0, hostRate));
        return e;
    }

    // Compares magnitudes, so a negative peak counts as well. On a tie the earlier index wins, and
    // an empty vector gives 0.
    int peakOf (const std::vector<double>& x)
    {
        int peak = 0;

        for (int i = 1; i < (int) x.size(); ++i)
            if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) peak]))
                peak = i;

        return peak;
    }

    int measureOwnDelay (int mode, int ratio)
    {
        auto e = makeEngine (mode, ratio);
        SSE2Buffer in (blockFrames), up, out;
        // With the impulse at frame 0, the index of the peak in the output is itself the delay in
        // host-rate frames. Only a peak within this one 512-frame block can be found.
        in[0] = { 1.0, 1.0 };
        e->upsample (in, up);
        e->downsample (up, out);

        std::vector<double> left ((size_t) out.getSize());
        // Both channels carry the same impulse, so reading the left one is enough.
        for (int i = 0; i < out.getSize(); ++i)
            left[(size_t) i] = out[i].left;

        return peakOf (left);
    }

    void ownRoundTrip (benchmark::State& state)
    {
        const int mode = (int) state.range (0);
        const int ratio = (int) state.range (1);
        auto e = makeEngine (mode, ratio);
        const int factor = e->getSettings().factor;

        SSE2Buffer in (blockFrames), up, out;
        // Reserving room up front, 8192 frames at 16x, is meant to keep buffer growth out of the
        // timed loop.
        up.reserve (blockFrames * factor);
        out.reserve (blockFrames);
        // The fixed seed makes each configuration process the same noise.
        juce::Random random (1);

        for (int i = 0; i < blockFrames; ++i)
            in[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

        for (auto _ : state)
        {
            e->upsample (in, up);
            e->downsample (up, out);
            benchmark::DoNotOptimize (out.getFrames());
            benchmark::ClobberMemory();
        }

        state.SetLabel (juce::String (mode == OverSamplingSettings::polyphase ? "own polyphase x" : "own linear phase x")
                          .toStdString() + std::to_string (factor));
        state.counters["frames/s"] = benchmark::Counter ((double) state.iterations() * blockFrames, benchmark::Counter::kIsRate);
        state.counters["latency"] = e->getSettings().getLatencySamples();
        // Runs after the timed loop and on its own engine, so it affects neither the timing nor
        // the filters that were timed.
        state.counters["measuredDelay"] = measureOwnDelay (mode, ratio);
    }

    using JuceOversampling = juce::dsp::Oversampling<double>;

    std::unique_ptr<JuceOversampling> makeJuce (int filterType, int ratio)
    {
        // The arguments are 2 channels, the exponent of the factor, the filter type, maximum
        // quality on and integer latency off. The reported latency can therefore be fractional,
        // while the measured delay is a whole frame.
        auto o = std::make_unique<JuceOversampling> (2, (size_t) ratio, (JuceOversampling::FilterType) filterType, true, false);
        o->initProcessing (blockFrames);
        return o;
    }

    int measureJuceDelay (int filterType, int ratio)
    {
        auto o = makeJuce (filterType, ratio);
        juce::AudioBuffer<double> buffer (2, blockFrames);
        buffer.clear();
        buffer.setSample (0, 0, 1.0);
        buffer.setSample (1, 0, 1.0);
        // The block refers to the buffer's own memory, so processSamplesDown replaces the impulse
        // with the round trip's result, and the peak is then searched in that same buffer.
        juce::dsp::AudioBlock<double> block (buffer);
        o->processSamplesUp (block);
        o->processSamplesDown (block);

        std::vector<double> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockFrames);
        return peakOf (left);
    }

    void juceRoundTrip (benchmark::State& state)
    {
        // Maps the shared family argument to JUCE's filter type, so that equal arguments in the
        // two benchmarks select corresponding families.
        const int filterType = (int) state.range (0) == OverSamplingSettings::polyphase
                                 ? JuceOversampling::filterHalfBandPolyphaseIIR
                                 : JuceOversampling::filterHalfBandFIREquiripple;
        const int ratio = (int) state.range (1);
        auto o = makeJuce (filterType, ratio);

        juce::AudioBuffer<double> buffer (2, blockFrames);
        juce::Random random (1);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockFrames; ++i)
                buffer.setSample (ch, i, random.nextDouble() - 0.5);

        juce::dsp::AudioBlock<double> block (buffer);

        for (auto _ : state)
        {
            // The returned block refers to the oversampler's internal storage, so nothing is
            // copied out before the way back down.
            auto up = o->processSamplesUp (block);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            o->processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        // The factor is worked out from the exponent: ratio 3 gives 1 << 3 = 8.
        state.SetLabel (std::string (filterType == JuceOversampling::filterHalfBandPolyphaseIIR ? "juce IIR x" : "juce FIR x")
                        + std::to_string (1 << ratio));
        state.counters["frames/s"] = benchmark::Counter ((double) state.iterations() * blockFrames, benchmark::Counter::kIsRate);
        state.counters["latency"] = o->getLatencyInSamples();
        state.counters["measuredDelay"] = measureJuceDelay (filterType, ratio);
    }

    // Arguments: family (0 polyphase / half-band IIR, 1 linear phase / FIR), then the ratio
    // (factor 2^ratio).
    void families (benchmark::internal::Benchmark* b)
    {
        // Registers eight runs, 2x, 4x, 8x and 16x for the first family and then for the second.
        // Using one list for both benchmarks makes their rows line up.
        for (int mode : { OverSamplingSettings::polyphase, OverSamplingSettings::linearPhase })
            for (int ratio = 1; ratio <= 4; ++ratio)
                b->Args ({ mode, ratio });
    }
}

BENCHMARK (ownRoundTrip)->Apply (families)->Unit (benchmark::kMicrosecond);
BENCHMARK (juceRoundTrip)->Apply (families)->Unit (benchmark::kMicrosecond);

