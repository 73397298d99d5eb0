// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tarq::bench
{

/** A modulation source fed by hand: each block copies a prepared curve into its values and
    steps its connections, as a rendering source does. */
class CurveSource : public modulation::ModulationSource
{
public:
    std::unique_ptr<modulation::ModulationConnection> createConnection (modulation::ModulationTarget& target, int) override
    {
        return std::make_unique<modulation::ModulationConnection> (*this, target);
    }

    /** The block contract: write the values, then step the connections. */
    void render (const std::vector<double>& curve, int numSamples) noexcept
    {
        auto& v = getValues();
        v.setSize (std::min (numSamples, v.getCapacity()));
        std::copy (curve.begin(), curve.begin() + v.getNumSamples(), v.getData());
        processConnections (numSamples);
    }
};

} // namespace tarq::bench
