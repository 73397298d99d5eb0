// SPDX-License-Identifier: GPL-3.0-or-later
// One source driving 64 targets through connections for a block: the source writes its curve,
// steps its connections, and every target's per-sample values are filled with its depth (and,
// in the smoothed runs, each connection's one-pole curve). Beside each, a plain loop computes
// the same values from the same curve.

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"

#include "support/CurveSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr int numTargets = 64;

    using tarq::bench::CurveSource;

    double depthOf (int target)        { return 0.25 + 0.75 * target / numTargets; }

    std::vector<double> makeCurve (int numSamples)
    {
        std::vector<double> curve ((size_t) numSamples);

        for (int j = 0; j < numSamples; ++j)
            curve[(size_t) j] = std::sin (2.0 * juce::MathConstants<double>::pi * j / 97.0);

        return curve;
    }

    struct Setup
    {
        Setup (int blockSize, double speed)
        {
            info.setConnectionList (&connections);
            source.prepareToPlay (44100, blockSize);
            connections.prepareToPlay (44100, blockSize);

            for (int i = 0; i < numTargets; ++i)
            {
                auto* target = targets.add (new tarq::core::SimpleParameter ("p" + juce::String (i), 0, 1, 0.5));
                target->assign (info);
                auto* c = target->connectTo (&source, 0, nullptr);
                c->getDepthParameter().setValue (depthOf (i));
                c->getSpeedParameter().setValue (speed);
                buffers.emplace_back ((size_t) blockSize);
            }
        }

        ~Setup()
        {
            for (auto* target : targets)
                target->removeAllConnections (nullptr);
        }

        tarq::modulation::ModulationList connections;
        tarq::modulation::ModulationInfo info;
        CurveSource source;
        juce::OwnedArray<tarq::core::SimpleParameter> targets;
        std::vector<std::vector<double>> buffers;
    };

    void connectionsDriveTargets (benchmark::State& state, double speed)
    {
        const auto numSamples = (int) state.range (0);
        Setup setup (numSamples, speed);
        const auto curve = makeCurve (numSamples);

        for (auto _ : state)
        {
            setup.source.render (curve, numSamples);

            for (int i = 0; i < numTargets; ++i)
                tarq::modulation::ModulationFill::fillValues (*setup.targets.getUnchecked (i), setup.buffers[(size_t) i].data(), numSamples);

            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * numTargets * numSamples);
    }

    void plainLoopComputesTheSame (benchmark::State& state, double speed)
    {
        const auto numSamples = (int) state.range (0);
        const auto curve = makeCurve (numSamples);
        const double k = 44100.0 / 44100.0 * speed;
        std::vector<double> source ((size_t) numSamples);
        std::vector<std::vector<double>> buffers ((size_t) numTargets, std::vector<double> ((size_t) numSamples));
        std::vector<double> states ((size_t) numTargets, 0.0);

        for (auto _ : state)
        {
            std::copy (curve.begin(), curve.end(), source.begin());

            for (int i = 0; i < numTargets; ++i)
            {
                const double base = 0.5;
                const double depth = (float) depthOf (i);
                auto* v = buffers[(size_t) i].data();

                if (speed > 0)
                {
                    double y = states[(size_t) i];

                    for (int j = 0; j < numSamples; ++j)
                    {
                        y = (1.0 - k) * y + k * source[(size_t) j];
                        v[j] = base + depth * y;
                    }

                    states[(size_t) i] = y;
                }
                else
                {
                    for (int j = 0; j < numSamples; ++j)
                        v[j] = base + depth * source[(size_t) j];
                }
            }

            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * numTargets * numSamples);
    }
}

BENCHMARK_CAPTURE (connectionsDriveTargets, depth, 0.0)->Arg (512);
BENCHMARK_CAPTURE (plainLoopComputesTheSame, depth, 0.0)->Arg (512);
BENCHMARK_CAPTURE (connectionsDriveTargets, depthAndSmoothing, 0.05)->Arg (512);
BENCHMARK_CAPTURE (plainLoopComputesTheSame, depthAndSmoothing, 0.05)->Arg (512);
