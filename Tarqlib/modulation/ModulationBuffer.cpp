// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationBuffer.h"

#include <algorithm>

namespace tarq::modulation
{

void ModulationBuffer::setSize (int n)
{
    n = std::max (0, n);

    if (capacity < n)
    {
        storage.reset();
        storage.reset (new double[(size_t) n]);
        capacity = n;
    }

    data = storage.get();
    numSamples = std::min (capacity, n);
    lastIndex = (float) (numSamples - 1);
}

void ModulationBuffer::release() noexcept
{
    numSamples = 0;
    lastIndex = -1.0f;
}

void ModulationBuffer::fill (double value) noexcept
{
    std::fill (data, data + numSamples, value);
}

} // namespace tarq::modulation
