// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitcrusherDsp.h"

#include <cmath>
#include <cstdint>

namespace tarq::fx::bitcrusher
{

// The factor must not be zero; those from the table are at least 2. With factor 2, 0.7 scales to
// 1.4, truncates to 1 and returns 0.5.
double quantise (double x, double factor) noexcept
{
    constexpr double limit = 4611686018427387904.0;     // 2^62: fits an int64 exactly
    const double scaled = x * factor;

    // Written so that NaN falls through to 0.
    const double held = std::abs (scaled) < limit ? scaled : (scaled > 0.0 ? limit : (scaled < 0.0 ? -limit : 0.0));
    return (double) (std::int64_t) held / factor;
}

void process (routing::SSE2Frame* frames, int numFrames, const PerSampleValues& depth,
              const BitDepthFactorMap& map) noexcept
{
    // Without depth values the frames stay unchanged.
    if (depth.numValues <= 0)
        return;

    for (int k = 0; k < numFrames; ++k)
    {
        // Looked up per frame, so depth can move within a block while both lanes share one grid.
        const double f = map.getFactor (depth[k]);
        auto& frame = frames[k];
        frame.right = quantise (frame.right, f);
        frame.left = quantise (frame.left, f);
    }
}

} // namespace tarq::fx::bitcrusher
