// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterFill.h"

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/modulation/ModulationTarget.h"

#include <algorithm>

namespace tarq::fx::parameterfill
{

// Fills a run of per-sample parameter values in two stages: first the target's plain value
// everywhere, then the contribution of each connection on top, in place. Because the base is
// written before the lock is tried, a failed try still leaves usable values in v.
void fillValuesFrom (modulation::ModulationTarget& target, double* v, int numSamples, int sourceOffset,
                     double offset, double factor) noexcept
{
    if (v == nullptr || numSamples <= 0)
        return;

    const double audio = target.getAudioValue();
    std::fill (v, v + numSamples, target.isAdditiveBase() ? offset + audio : factor * audio);

    // As in ModulationFill: a target whose connections are being changed is its plain value.
    const core::ScopedRankedTryLock sl (target.getLock(), core::LockRank::modulationTarget);

    if (! sl.isLocked())
        return;

    const auto& connections = target.getSampleConnections();
    const bool additive = target.isAdditiveModulation();
    const double maximum = target.getDepthMaximum();

    for (int i = connections.size(); --i >= 0;)
    {
        const auto* connection = connections.getUnchecked (i);

        if (! connection->hasValues())
            continue;

        const auto& output = *connection->getOutput();
        const int total = output.getNumSamples();

        if (total <= 0)
            continue;

        const double* x = output.getData();
        const double d = connection->getDepth();
        // Scaling multiplies v by keep + d * s. With a maximum of 1 and a depth of 0.25, a source
        // of 0 gives 0.75 v and a source of 1 gives v again. A maximum of 0 would divide by zero,
        // so keep is 1 then.
        const double keep = 1.0 - (maximum != 0.0 ? d / maximum : 0.0);

        for (int j = 0; j < numSamples; ++j)
        {
            const double s = x[std::min (sourceOffset + j, total - 1)];
            v[j] = additive ? v[j] + d * s : v[j] * s * d + keep * v[j];
        }
    }
}

} // namespace tarq::fx::parameterfill
