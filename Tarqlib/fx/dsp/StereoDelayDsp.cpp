// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoDelayDsp.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx::stereodelay
{

int delayFrames (double value, double sampleRate, int capacity) noexcept
{
    if (! (value > 0.0) || ! (sampleRate > 0.0) || capacity <= 0)
        return 0;

    const double frames = std::trunc (std::min (value, 1.0) * std::min (value, 1.0) * sampleRate);
    return (int) std::min (frames, (double) capacity);
}

void process (routing::SSE2Frame* frames, int numFrames, double routing::SSE2Frame::* lane, Line& line,
              int length) noexcept
{
    if (length <= 0 || line.samples == nullptr)
        return;

    length = std::min (length, line.capacity);
    int i = line.index % length;

    // The stored index is one past the last frame written (it may equal the length), so a
    // different length next block reduces that position, not a wrapped one.
    for (int k = 0; k < numFrames; ++k)
    {
        if (i == length)
            i = 0;

        double& x = frames[k].*lane;
        const double y = line.samples[i];
        line.samples[i] = x;
        x = y;
        ++i;
    }

    line.index = i;
}

} // namespace tarq::fx::stereodelay
