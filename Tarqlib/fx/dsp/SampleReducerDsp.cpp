// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReducerDsp.h"

#include "StateGuard.h"

#include <cmath>

namespace tarq::fx::samplereducer
{

// Lowers the effective sample rate by repeating a captured frame until the accumulated ratio
// reaches a whole step; a ratio of 0.25 captures every fourth frame.
void process (routing::SSE2Frame* frames, int numFrames, double ratio, routing::SSE2Frame& held,
              routing::SSE2Frame& phase) noexcept
{
    if (! std::isfinite (ratio) || ratio < 0.0)
        ratio = 0.0;

    stateguard::resetIfNotFinite (&phase, 1);
    auto h = held;
    double p = phase.right;

    for (int k = 0; k < numFrames; ++k)
    {
        p += ratio;

        if (p >= 1.0)
        {
            h = frames[k];
            // Dropping the whole part, not just 1, keeps the phase below 1 for ratios of 2 and
            // more: 2.5 leaves 0.5.
            p -= std::trunc (p);
        }

        frames[k] = h;
    }

    stateguard::resetIfNotFinite (&h, 1);
    held = h;
    phase = { p, p };
}

} // namespace tarq::fx::samplereducer
