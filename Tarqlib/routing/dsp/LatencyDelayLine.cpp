// SPDX-License-Identifier: GPL-3.0-or-later
#include "LatencyDelayLine.h"

#include "SSE2Math.h"

#include <algorithm>
#include <utility>

namespace tarq::routing
{

void LatencyDelayLine::setLength (int lengthInFrames)
{
    ring.setSize (std::max (0, lengthInFrames));
    ring.clear();
    position = 0;
}

void LatencyDelayLine::process (SSE2Buffer& block, int numFrames) noexcept
{
    const int length = ring.getSize();

    if (length <= 0)
        return;

    const int n = std::min (numFrames, block.getSize());
    auto* frames = block.getFrames();
    auto* delayed = ring.getFrames();
    const bool finiteInput = sse2::isFinite (frames, n);

    for (int i = 0; i < n; ++i)
    {
        std::swap (frames[i], delayed[position]);

        if (++position == length)
            position = 0;
    }

    // A NaN or an infinity that went in would come out in the blocks after this one: the line
    // forgets what it holds instead.
    if (! finiteInput)
        ring.clear();
}

void LatencyDelayLine::swapWith (LatencyDelayLine& other) noexcept
{
    ring.swapWith (other.ring);
    std::swap (position, other.position);
}

} // namespace tarq::routing
