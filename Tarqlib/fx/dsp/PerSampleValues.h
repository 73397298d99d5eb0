// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

namespace tarq::fx
{

/** One parameter's values for the block an effect processes: one value per frame at the input
    rate, read by the frames of the (possibly oversampled) block, factor frames per value.

    With a factor above 1 the block holds factor x numValues frames; a frame reads the value of
    the input frame it was made from (frame / factor), and never one past the last value, so an
    effect cannot overrun the values filled for the block whatever length it asks for.
    [audio thread]
*/
struct PerSampleValues
{
    const double* values = nullptr;
    int numValues = 0;
    int factor = 1;

    /** The value for a frame of the processed block. Needs at least one value. */
    double operator[] (int processedFrame) const noexcept
    {
        return values[std::clamp (processedFrame / factor, 0, numValues - 1)];
    }

    /** The value for frame i of the input-rate block. */
    double atInputFrame (int i) const noexcept
    {
        return values[std::clamp (i, 0, numValues - 1)];
    }
};

} // namespace tarq::fx
