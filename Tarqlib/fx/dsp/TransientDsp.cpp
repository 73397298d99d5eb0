// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransientDsp.h"

#include "StateGuard.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx::transient
{

Coefficients makeCoefficients (double sampleRate) noexcept
{
    const double fs = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    return { std::exp (-30.0 / fs), std::exp (-1250.0 / fs), std::exp (-3.0 / fs) };
}

void process (routing::SSE2Frame* frames, int numFrames, double attack, double sustain,
              const Coefficients& c, routing::SSE2Frame* statePairs) noexcept
{
    double medium = statePairs[0].right, fast = statePairs[1].right, slow = statePairs[2].right;
    const double kL = c.medium, kF = c.fast, kS = c.slow;
    const bool shaping = attack != 0.0 || sustain != 0.0;
    const double maxSustainLog = std::log (maxSustainGain);

    for (int k = 0; k < numFrames; ++k)
    {
        auto& frame = frames[k];
        const double w = std::max (std::abs (frame.right), std::abs (frame.left)) + 1.0e-200;
        medium = (1.0 - kL) * w + kL * medium;
        fast = (1.0 - kF) * w + kF * fast;
        slow = (1.0 - kS) * w + kS * slow;

        if (! shaping)
            continue;

        // ln (sqrt (F / L)) and ln (sqrt (S / L)), each ratio floored at 1.
        const double attackLog = attack != 0.0 ? 0.5 * std::log (std::max (fast / medium, 1.0)) : 0.0;
        const double sustainLog = sustain != 0.0 ? 0.5 * std::log (std::max (slow / medium, 1.0)) : 0.0;
        const double gain = std::exp (attack * attackLog + std::min (2.0 * sustain * sustainLog, maxSustainLog));
        frame.right *= gain;
        frame.left *= gain;
    }

    statePairs[0] = { medium, medium };
    statePairs[1] = { fast, fast };
    statePairs[2] = { slow, slow };
    stateguard::resetIfNotFinite (statePairs, numStatePairs);
}

} // namespace tarq::fx::transient
