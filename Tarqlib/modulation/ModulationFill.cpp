// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationFill.h"

#include "ModulationConnection.h"
#include "ModulationSource.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/LockRanks.h"

#include <algorithm>
#include <atomic>

namespace tarq::modulation
{

namespace
{
    std::atomic<int> skippedFills { 0 };

    /** d / maximum depth for the scaling rule; a target without a depth range scales by 0. */
    double scaleShare (double depth, const ModulationTarget& target) noexcept
    {
        const double maximum = target.getDepthMaximum();
        return maximum != 0.0 ? depth / maximum : 0.0;
    }

    void apply (double* v, int numSamples, const ModulationConnection& connection, bool additive,
                const ModulationTarget& target) noexcept
    {
        const auto& output = *connection.getOutput();
        const int available = std::min (numSamples, output.getNumSamples());
        const double* x = output.getData();
        const double d = connection.getDepth();

        if (additive)
        {
            for (int j = 0; j < available; ++j)
                v[j] += d * x[j];

            for (int j = available; j < numSamples; ++j)
                v[j] += d * x[available - 1];
        }
        else
        {
            const double keep = 1.0 - scaleShare (d, target);

            for (int j = 0; j < available; ++j)
                v[j] = v[j] * x[j] * d + keep * v[j];

            for (int j = available; j < numSamples; ++j)
                v[j] = v[j] * x[available - 1] * d + keep * v[j];
        }
    }
}

namespace
{
    /** apply() on a block that holds the base everywhere, written in one pass. */
    void applyToBase (double* v, int numSamples, double base, const ModulationConnection& connection, bool additive,
                      const ModulationTarget& target) noexcept
    {
        const auto& output = *connection.getOutput();
        const int available = std::min (numSamples, output.getNumSamples());
        const double* x = output.getData();
        const double d = connection.getDepth();

        if (additive)
        {
            for (int j = 0; j < available; ++j)
                v[j] = base + d * x[j];

            for (int j = available; j < numSamples; ++j)
                v[j] = base + d * x[available - 1];
        }
        else
        {
            const double keep = 1.0 - scaleShare (d, target);

            for (int j = 0; j < available; ++j)
                v[j] = base * x[j] * d + keep * base;

            for (int j = available; j < numSamples; ++j)
                v[j] = base * x[available - 1] * d + keep * base;
        }
    }
}

void ModulationFill::fillValues (ModulationTarget& target, double* v, int numSamples, double offset, double factor) noexcept
{
    if (v == nullptr || numSamples <= 0)
        return;

    const double audio = target.getAudioValue();
    fillFromBase (target, v, numSamples, target.isAdditiveBase() ? offset + audio : factor * audio);
}

int ModulationFill::fillFromBase (ModulationTarget& target, double* v, int numSamples, double base,
                                  bool* anySourceFinished, bool fillUnmodulated) noexcept
{
    if (v == nullptr || numSamples <= 0)
        return 0;

    // A connection that is being changed right now: the target is its plain value this block.
    const core::ScopedRankedTryLock sl (target.getLock(), core::LockRank::modulationTarget);

    if (! sl.isLocked())
    {
        std::fill (v, fillUnmodulated ? v + numSamples : v + 1, base);
        skippedFills.fetch_add (1, std::memory_order_relaxed);
        return 0;
    }

    const auto& connections = target.getSampleConnections();
    const bool additive = target.isAdditiveModulation();
    int applied = 0;

    for (int i = connections.size(); --i >= 0;)
    {
        const auto* connection = connections.getUnchecked (i);

        if (anySourceFinished != nullptr)
            if (auto* source = connection->getSource(); source != nullptr && source->isFinished())
                *anySourceFinished = true;

        if (! connection->hasValues())
            continue;

        // The first connection writes the base and itself in one pass: the same numbers as
        // filling the base first, with one pass over the block less.
        if (applied == 0)
            applyToBase (v, numSamples, base, *connection, additive, target);
        else
            apply (v, numSamples, *connection, additive, target);

        ++applied;
    }

    if (applied == 0)
        std::fill (v, fillUnmodulated ? v + numSamples : v + 1, base);

    return applied;
}

int ModulationFill::getSkippedFillCount() noexcept
{
    return skippedFills.load (std::memory_order_relaxed);
}

int ModulationFill::fillTargetValues (ModulationTarget& target, int numSamples, double offset, double factor) noexcept
{
    auto& values = target.getValues();
    values.setSize (std::min (numSamples, values.getCapacity()));
    fillValues (target, values.getData(), values.getNumSamples(), offset, factor);
    return values.getNumSamples();
}

double ModulationFill::getVoiceConstantValue (ModulationTarget& target, double base) noexcept
{
    const core::ScopedRankedTryLock sl (target.getLock(), core::LockRank::modulationTarget);

    if (! sl.isLocked())
    {
        skippedFills.fetch_add (1, std::memory_order_relaxed);
        return base;
    }

    const auto& connections = target.getVoiceConstantConnections();
    const bool additive = target.isAdditiveModulation();
    double v = base;

    for (int i = connections.size(); --i >= 0;)
    {
        const auto* connection = connections.getUnchecked (i);
        const double d = connection->getDepth();
        const double x = connection->getVoiceConstantValue();
        v = additive ? v + d * x : d * x * v + (1.0 - scaleShare (d, target)) * v;
    }

    return v;
}

} // namespace tarq::modulation
