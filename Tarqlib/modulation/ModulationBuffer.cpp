// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationBuffer.h"

#include <algorithm>
#include <utility>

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

void ModulationBuffer::swapWith (ModulationBuffer& other) noexcept
{
    std::swap (lastIndex, other.lastIndex);
    std::swap (numSamples, other.numSamples);
    std::swap (data, other.data);
    std::swap (capacity, other.capacity);
    std::swap (storage, other.storage);
}

void ModulationBuffer::fill (double value) noexcept
{
    std::fill (data, data + numSamples, value);
}

} // namespace tarq::modulation
