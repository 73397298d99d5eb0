// SPDX-License-Identifier: GPL-3.0-or-later
// One peak band (1 kHz, +6 dB, Q 1.41) at 44.1 kHz on stereo blocks of 64 and 512 frames:
// through the element's full render path (try-locks, parameter fill, oversampler stage at
// factor 1, dry/wet step), through the bare process() kernel, and, as the peer, JUCE's
// double-precision IIR filter on two channels with the same coefficients. Items are frames;
// every run reports "vsJuce", its time per block divided by the peer's, measured in the same run.

#include "Tarqlib/eq/EQBand.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;

    /** The input, copied into the working block before every run. Its storage is a little
        longer than the block's, so that the two do not sit a multiple of 4 KiB apart: the
        copy's loads would then wait for the stores of the block before (4K aliasing), which
        doubles every figure at 512 frames without saying anything about the filters. */
    tarq::routing::SSE2Buffer makeSignal (int numFrames)
    {
        tarq::routing::SSE2Buffer b (numFrames + 8);
        b.setSize (numFrames);

        for (int i = 0; i < numFrames; ++i)
            b[i] = { 0.5 * std::cos (0.031 * i), 0.7 * std::sin (0.05 * i) };

        return b;
    }

    void setPeak (tarq::eq::EQBand& band)
    {
        band.prepareToPlay (rate, 512);
        band.getFrequencyParameter().setValue (band.getFrequencyParameter().frequencyToValue (1000.0));
        band.getGainParameter().setValue (6.0 / 15.0);
        band.getWidthParameter().setValue (-0.15);
    }

    /** The peer: two JUCE IIR filters with the band's coefficients, on planar channels. */
    struct JucePeer
    {
        explicit JucePeer (const tarq::eq::BiquadCoefficients& c, int blockSize)
            : buffer (2, blockSize)
        {
            auto coefficients = new juce::dsp::IIR::Coefficients<double> (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2);

            for (auto& f : filters)
            {
                f.coefficients = coefficients;
                f.reset();
            }
        }

        void renderBlock (const tarq::routing::SSE2Buffer& signal) noexcept
        {
            const int n = signal.getSize();
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            for (int i = 0; i < n; ++i)
            {
                left[i] = signal[i].left;
                right[i] = signal[i].right;
            }

            juce::dsp::AudioBlock<double> block (buffer);

            for (int ch = 0; ch < 2; ++ch)
            {
                auto channel = block.getSingleChannelBlock ((size_t) ch);
                filters[ch].process (juce::dsp::ProcessContextReplacing<double> (channel));
            }
        }

        juce::dsp::IIR::Filter<double> filters[2];
        juce::AudioBuffer<double> buffer;
    };

    double secondsPerBlock (const std::function<void()>& renderBlock, int blockSize)
    {
        const int repeats = std::max (400, 800000 / blockSize);
        renderBlock();
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < repeats; ++i)
        {
            renderBlock();
            benchmark::ClobberMemory();
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats;
    }

    double peerSecondsPerBlock (const tarq::eq::BiquadCoefficients& c, int blockSize)
    {
        JucePeer peer (c, blockSize);
        const auto signal = makeSignal (blockSize);
        return secondsPerBlock ([&] { peer.renderBlock (signal); }, blockSize);
    }

    void timeRuns (benchmark::State& state, const std::function<void()>& renderBlock, int blockSize, double peerSeconds)
    {
        double seconds = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            renderBlock();
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["nsPerFrame"] = seconds / (double) state.iterations() / blockSize * 1.0e9;
        state.counters["vsJuce"] = seconds / (double) state.iterations() / peerSeconds;
    }

    void peakBandThroughTheRenderPath (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        tarq::eq::EQBand band;
        setPeak (band);
        const auto signal = makeSignal (blockSize);
        tarq::routing::SSE2Buffer block (blockSize);
        const double peer = peerSecondsPerBlock (band.getCoefficients(), blockSize);

        timeRuns (state, [&]
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            band.processStereoBlock (block);
        }, blockSize, peer);

        state.counters["skipped"] = band.getSkippedBlockCount();
    }

    void peakBandKernel (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        tarq::eq::EQBand band;
        setPeak (band);
        const auto signal = makeSignal (blockSize);
        tarq::routing::SSE2Buffer block (blockSize);
        tarq::fx::MultiFXChainElement::StatePair pairs[5] {};
        const double peer = peerSecondsPerBlock (band.getCoefficients(), blockSize);

        timeRuns (state, [&]
        {
            std::copy (signal.getFrames(), signal.getFrames() + blockSize, block.getFrames());
            band.process (block, pairs);
        }, blockSize, peer);
    }

    void juceIirOnTwoChannels (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        tarq::eq::EQBand band;
        setPeak (band);
        JucePeer peer (band.getCoefficients(), blockSize);
        const auto signal = makeSignal (blockSize);
        const double peerSeconds = peerSecondsPerBlock (band.getCoefficients(), blockSize);

        timeRuns (state, [&] { peer.renderBlock (signal); }, blockSize, peerSeconds);
    }
}

BENCHMARK (peakBandThroughTheRenderPath)->Arg (64)->Arg (512);
BENCHMARK (peakBandKernel)->Arg (64)->Arg (512);
BENCHMARK (juceIirOnTwoChannels)->Arg (64)->Arg (512);
