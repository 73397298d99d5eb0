// SPDX-License-Identifier: GPL-3.0-or-later
// 16 LFOs and 16 envelopes, each driving 8 targets, for a block: the instrument's lists render
// the sources (table steps every millisecond, ramps in between), step their connections, and
// every target's per-sample values are filled with its depth. Beside it, a plain loop computes
// the same waves and the same target values.

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/EnvelopeList.h"
#include "Tarqlib/modulation/LFO.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/modulation/ModulationList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    // The count applies to each kind of source, so a run has 32 sources and, at 8 targets each,
    // 256 target buffers.
    constexpr int numSources = 16;
    constexpr int targetsPerSource = 8;
    constexpr double rate = 44100.0;
    constexpr double bpm = 120.0;

    // Depths rise evenly from 0.25 for target 0 to 0.90625 for target 7 (0.25 + 0.75 * 7 / 8).
    // Both benchmarks take their depths from here, so the target values stay comparable.
    double depthOf (int target)        { return 0.25 + 0.75 * (target % targetsPerSource) / targetsPerSource; }

    struct Setup
    {
        explicit Setup (int blockSize)
        {
            // The connection list goes into info first, because the envelope list and then each
            // target are assigned from it.
            info.setConnectionList (&connections);
            envelopes.getInfo().assign (info);

            for (int s = 0; s < numSources; ++s)
            {
                auto* lfo = dynamic_cast<tarq::modulation::LFO*> (lfos.createSource (0, nullptr, nullptr));
                // Tempo values cycle through 1, 2, 3 and 4. The plain loop repeats this with its 1
                // + s % 4 factor, so a change here has to be made there too.
                lfo->getTempoParameter().setValue (1.0 + s % 4);
                auto* envelope = dynamic_cast<tarq::modulation::FlexibleEnvelope*> (envelopes.createSource (0, nullptr, nullptr));

                // Attack, decay and a sustain loop: long enough to keep running for the whole run.
                auto& loop = envelope->getLoop();
                loop.addNode (0.0f, 0.2f, false, nullptr);
                loop.addNode (0.4f, 0.5f, false, nullptr);
                loop.addNode (0.2f, 0.8f, false, nullptr);
                envelope->getSegment (1)->setSustainStart (true);
                envelope->getSegment (3)->setSustainEnd (true);

                // The casts give both pointers one type; without them the braced list could not be
                // deduced. Targets are laid out per pair: for s = 1, indices 16 to 23 belong to
                // the LFO and 24 to 31 to the envelope.
                for (auto* source : { static_cast<tarq::modulation::ModulationSource*> (lfo),
                                      static_cast<tarq::modulation::ModulationSource*> (envelope) })
                {
                    for (int t = 0; t < targetsPerSource; ++t)
                    {
                        auto* target = targets.add (new tarq::core::SimpleParameter ("p", 0, 1, 0.5));
                        target->assign (info);
                        target->connectTo (source, 0, nullptr)->getDepthParameter().setValue (depthOf (t));
                        // One buffer is added per target in the same pass, so buffers[i] belongs
                        // to targets[i]. The render loop relies on that shared index.
                        buffers.emplace_back ((size_t) blockSize);
                    }
                }
            }

            // Preparation comes after the sources and connections exist, and the envelopes are
            // started last, once they know the rate and block size.
            lfos.prepareToPlay (rate, blockSize);
            envelopes.prepareToPlay (rate, blockSize);
            connections.prepareToPlay (rate, blockSize);
            envelopes.noteOn();
        }

        // Connections are taken off while the sources and the connection list are still alive,
        // because the body of a destructor runs before any member is destroyed.
        ~Setup()
        {
            for (auto* target : targets)
                target->removeAllConnections (nullptr);
        }

        // Members are destroyed in reverse order, so the targets go before the source lists, and
        // the connection list and info outlast both. Keep that in mind when reordering.
        tarq::modulation::ModulationList connections;
        tarq::modulation::ModulationInfo info;
        tarq::modulation::LFOList lfos;
        tarq::modulation::EnvelopeList envelopes;
        juce::OwnedArray<tarq::core::SimpleParameter> targets;
        std::vector<std::vector<double>> buffers;
    };

    void sourcesDriveTargets (benchmark::State& state, bool fillTargets)
    {
        const auto numSamples = (int) state.range (0);
        Setup setup (numSamples);
        // The song position in beats. A block of 512 samples at 120 bpm moves it by 512 * 120 /
        // (44100 * 60), about 0.0232.
        double position = 0.0;

        for (auto _ : state)
        {
            // Both lists have their buffers prepared before either renders, and the sources are
            // rendered before the targets are filled from them.
            setup.lfos.prepareSourceBuffers (numSamples);
            setup.envelopes.prepareSourceBuffers (numSamples);
            setup.lfos.renderLFOs (numSamples, { bpm, position });
            setup.envelopes.renderEnvelopes (numSamples);

            // The flag sits in the loop condition, so with fillTargets false no target is filled
            // and only the source rendering is timed.
            for (int i = 0; fillTargets && i < setup.targets.size(); ++i)
                tarq::modulation::ModulationFill::fillValues (*setup.targets.getUnchecked (i), setup.buffers[(size_t) i].data(), numSamples);

            position += numSamples * bpm / (rate * 60.0);
            benchmark::ClobberMemory();
        }

        // A 512-sample block counts as 2 * 16 * 8 * 512 = 131072 items. The count is the same when
        // the targets are not filled, which keeps the rates of the two variants on one scale.
        state.SetItemsProcessed (state.iterations() * 2 * numSources * targetsPerSource * numSamples);
    }

    /** The same work written out: per source a wave from table steps every millisecond with
        ramps between, then each of its targets filled from it. */
    void plainLoopComputesTheSame (benchmark::State& state, bool fillTargets)
    {
        const auto numSamples = (int) state.range (0);
        // 44.1 is truncated, so a step lasts 44 samples.
        const int stepLength = (int) (rate / 1000.0);
        // Must stay a power of two, because lookup wraps its index with tableSize - 1 as a bit
        // mask.
        constexpr int tableSize = 512;
        std::vector<double> table (tableSize);

        for (int i = 0; i < tableSize; ++i)
            table[(size_t) i] = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * i / tableSize);

        // Interpolates linearly between neighbouring entries and wraps at the end. For u = 511.5
        // the index is 511, its neighbour is 512 & 511 = 0, and each contributes half.
        auto lookup = [&table] (double u)
        {
            const double k = std::floor (u);
            const auto index = (int) ((long long) k & (tableSize - 1));
            const double f = u - k;
            return (1.0 - f) * table[(size_t) index] + f * table[(size_t) ((index + 1) & (tableSize - 1))];
        };

        // State of one source that carries over from block to block: the current value, its change
        // per sample, the samples done in the current step, and the position x along the wave.
        struct Run { float value = 0, ramp = 0; int counter = 0; float x = 0; };
        std::vector<Run> runs ((size_t) 2 * numSources);
        std::vector<double> wave ((size_t) numSamples);
        std::vector<std::vector<double>> buffers ((size_t) 2 * numSources * targetsPerSource, std::vector<double> ((size_t) numSamples));

        for (auto _ : state)
        {
            for (int s = 0; s < 2 * numSources; ++s)
            {
                auto& r = runs[(size_t) s];
                const bool isLFO = s < numSources;
                // Progress of x per sample. At 120 bpm a beat is 22050 samples, so an LFO with
                // factor 1 goes through the table once in that time, and an envelope's x takes
                // equally long to reach 1.
                const float increment = isLFO ? (float) (bpm / (rate * 60.0) * (1 + s % 4)) : 1.0f / 22050.0f;

                // A block may end exactly on a step, leaving the counter at 44, which becomes 0
                // here. Otherwise the step goes on: 512 samples are 11 steps and 28 samples, so
                // the next block starts a new step after 16.
                r.counter %= stepLength;

                for (int j = 0; j < numSamples; ++j)
                {
                    if (r.counter == stepLength)
                        r.counter = 0;

                    if (r.counter == 0)
                    {
                        if (isLFO)
                        {
                            // The value is taken afresh from the table at each step, so rounding
                            // errors from adding the ramp do not build up. The ramp then aims at
                            // the wave's value one step later.
                            r.value = (float) (2.0 * lookup (tableSize * r.x) - 1.0);
                            const auto next = (float) (2.0 * lookup (tableSize * (r.x + increment * stepLength)) - 1.0);
                            r.ramp = (next - r.value) / (float) stepLength;
                        }
                        else
                        {
                            // Capping x at 1 holds the envelope at its end: the target stays 1 and
                            // the ramp shrinks to about zero.
                            const float x = juce::jmin (1.0f, r.x + increment * (float) stepLength);
                            // With the constant 0.5 the denominator is -(x - 1) + x = 1, so the
                            // target equals x and the curve is a straight line. Unlike the LFO,
                            // the envelope ramps from its current value, without a jump.
                            const float target = x / ((1.0f - 1.0f / 0.5f) * (x - 1.0f) + x);
                            r.ramp = (target - r.value) / (float) stepLength;
                        }
                    }

                    // Stored before the ramp is added, so the first sample of a step holds the
                    // step's starting value.
                    wave[(size_t) j] = r.value;
                    r.value += r.ramp;
                    ++r.counter;
                    r.x += increment;
                }

                for (int t = 0; fillTargets && t < targetsPerSource; ++t)
                {
                    // Targets of source s occupy eight consecutive buffers from s * 8, with the 16
                    // LFOs first and the envelopes after them.
                    auto* v = buffers[(size_t) (s * targetsPerSource + t)].data();
                    const double depth = (float) depthOf (t);

                    for (int j = 0; j < numSamples; ++j)
                        v[j] = 0.5 + depth * wave[(size_t) j];
                }
            }

            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * 2 * numSources * targetsPerSource * numSamples);
    }
}

// The last macro argument is fillTargets, and Arg gives the block size that state.range (0)
// returns.
BENCHMARK_CAPTURE (sourcesDriveTargets, sourcesAndTargets, true)->Arg (512);
BENCHMARK_CAPTURE (plainLoopComputesTheSame, sourcesAndTargets, true)->Arg (512);
BENCHMARK_CAPTURE (sourcesDriveTargets, sourcesOnly, false)->Arg (512);
BENCHMARK_CAPTURE (plainLoopComputesTheSame, sourcesOnly, false)->Arg (512);
