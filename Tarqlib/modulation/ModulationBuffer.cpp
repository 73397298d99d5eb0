// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationBuffer.h"

#include <algorithm>
#include <utility>

namespace tarq::modulation
{

// Manages one growing array of doubles seen through a window, so that a block can be rendered in
// pieces and then read as a whole. For each piece, setWindowStart() comes first and setSize()
// second; showWholeBlock() afterwards exposes the gapless run recorded in writtenEnd.
void ModulationBuffer::setSize (int n)
{
    n = std::max (0, n);
    const int needed = windowStart + n;

    if (capacity < needed)
    {
        std::unique_ptr<double[]> grown (new double[(size_t) needed]);
        // Carries earlier pieces over; the rest of the new array is uninitialised until written.
        std::copy (storage.get(), storage.get() + std::min (writtenEnd, capacity), grown.get());
        storage = std::move (grown);
        capacity = needed;
    }

    data = storage != nullptr ? storage.get() + windowStart : nullptr;
    numSamples = n;
    lastIndex = (float) (numSamples - 1);

    // Pieces 0 to 64 and 64 to 96 give 96; a piece starting at 100 would leave a gap and is not
    // counted.
    if (windowStart <= writtenEnd)
        writtenEnd = std::max (writtenEnd, needed);
}

void ModulationBuffer::release() noexcept
{
    numSamples = 0;
    lastIndex = -1.0f;
}

void ModulationBuffer::setWindowStart (int start) noexcept
{
    windowStart = std::clamp (start, 0, capacity);

    if (windowStart == 0)
        writtenEnd = 0;

    data = storage != nullptr ? storage.get() + windowStart : nullptr;
    release();
}

void ModulationBuffer::showWholeBlock (int n) noexcept
{
    windowStart = 0;
    data = storage.get();
    numSamples = std::clamp (n, 0, writtenEnd);
    lastIndex = (float) (numSamples - 1);
}

void ModulationBuffer::swapWith (ModulationBuffer& other) noexcept
{
    std::swap (lastIndex, other.lastIndex);
    std::swap (numSamples, other.numSamples);
    // The pointers stay valid because the heap storage moves with them.
    std::swap (data, other.data);
    std::swap (capacity, other.capacity);
    std::swap (storage, other.storage);
    std::swap (windowStart, other.windowStart);
    std::swap (writtenEnd, other.writtenEnd);
}

void ModulationBuffer::fill (double value) noexcept
{
    std::fill (data, data + numSamples, value);
}

} // namespace tarq::modulation
