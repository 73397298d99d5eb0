// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationTestDoubles.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/ModulationFill.h"

#include <cmath>
#include <vector>

namespace tarq::test
{

/** A prepared context with one LFO, an additive target ("cutoff", 0.25) and a scaling target
    ("volume", -6 dB), as an effect's parameters would be. */
struct ModulationRig
{
    explicit ModulationRig (double rate = 44100.0, int blockSize = 512)
    {
        cutoff.assign (context.info);
        volume.assign (context.info);
        lfo = context.lfos.add ("lfo1");
        prepare (rate, blockSize);
    }

    void prepare (double rate, int blockSize)
    {
        context.lfos.prepareToPlay (rate, blockSize);
        context.envelopes.prepareToPlay (rate, blockSize);
        context.connections.prepareToPlay (rate, blockSize);
        cutoff.getValues().setSize (blockSize);
        volume.getValues().setSize (blockSize);
    }

    /** The target's values for a block of n samples, as a consumer computes them. */
    static std::vector<double> fill (modulation::ModulationTarget& target, int n)
    {
        std::vector<double> v ((size_t) n);
        modulation::ModulationFill::fillValues (target, v.data(), n);
        return v;
    }

    TestConnection* connect (modulation::ModulationTarget& target, TestSource* source = nullptr)
    {
        return static_cast<TestConnection*> (target.connectTo (source != nullptr ? source : lfo, 0, nullptr));
    }

    TestContext context;
    core::SimpleParameter cutoff { "cutoff", 0, 1, 0.25 };
    core::DBParameter volume { "volume", -60, 12, -6 };
    TestSource* lfo = nullptr;
};

/** n samples of a sine of period 64 starting at sample start, peak 0.8. */
inline std::vector<double> sineBlock (int n, int start = 0)
{
    std::vector<double> v ((size_t) n);

    for (int j = 0; j < n; ++j)
        v[(size_t) j] = 0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * (j + start) / 64.0);

    return v;
}

} // namespace tarq::test
