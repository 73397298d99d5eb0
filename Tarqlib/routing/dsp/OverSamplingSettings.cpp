// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverSamplingSettings.h"

#include "HalfBandFir.h"
#include "HalfBandStage.h"

#include "Tarqlib/routing/RoutingConfig.h"

#include <algorithm>
#include <cmath>

namespace tarq::routing
{

OverSamplingSettings OverSamplingSettings::compute (int ratio, int newMode, double minRateHz, double rate) noexcept
{
    OverSamplingSettings s;
    s.mode = newMode == polyphase ? polyphase : linearPhase;
    s.sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 0.0;
    s.stages = std::clamp (ratio, 0, config::maxOverSamplingStages);
    s.factor = 1 << s.stages;

    if (s.sampleRate > 0.0 && std::isfinite (minRateHz) && s.sampleRate < minRateHz)
    {
        const double quotient = std::min (minRateHz / s.sampleRate, (double) config::maxOverSamplingFactor);
        int needed = std::min ((int) quotient + 1, config::maxOverSamplingFactor);
        int power = 1;

        while (power < needed)
            power *= 2;

        if (s.factor < power)
        {
            s.factor = power;
            s.stages = (int) std::lround (std::log2 ((double) power));
        }
    }

    return s;
}

int OverSamplingSettings::getLatencySamples() const noexcept
{
    if (stages <= 0)
        return 0;

    // Each direction is padded to whole base frames (so that an owner that only downsamples
    // knows its delay too).
    if (mode == linearPhase)
        return 2 * (int) ((HalfBandFir::getOneWayFramesAtTopRate (stages) + factor - 1) / factor);

    // Stage k runs at 2^k times the base rate, so its round trip counts 2^-k base frames.
    double delay = 0.0;

    for (int k = 0; k < stages; ++k)
        delay += HalfBandStage::getRoundTripDelayFrames() / (double) (1 << k);

    return (int) std::lround (delay);
}

int OverSamplingSettings::getPaddingFrames() const noexcept
{
    if (stages <= 0 || mode != linearPhase)
        return 0;

    return (int) ((long) (getLatencySamples() / 2) * factor - HalfBandFir::getOneWayFramesAtTopRate (stages));
}

bool OverSamplingSettings::operator== (const OverSamplingSettings& o) const noexcept
{
    return mode == o.mode && stages == o.stages && factor == o.factor && sampleRate == o.sampleRate;
}

} // namespace tarq::routing
