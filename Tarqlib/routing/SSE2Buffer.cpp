// SPDX-License-Identifier: GPL-3.0-or-later
#include "SSE2Buffer.h"

#include <algorithm>
#include <utility>

namespace tarq::routing
{

SSE2Buffer::SSE2Buffer (int numFrames)
{
    setSize (numFrames);
}

void SSE2Buffer::setSize (int numFrames)
{
    // A negative count becomes 0, so the size never drops below 0 and the cast to size_t below
    // cannot wrap.
    numFrames = std::max (0, numFrames);

    if (numFrames > capacity)
    {
        // The old block goes before the new one is allocated, so the two are not held at once;
        // reserve() must hold both because it copies.
        frames.reset();
        frames = std::make_unique<SSE2Frame[]> ((size_t) numFrames);
        capacity = numFrames;
    }

    // Within the capacity nothing is zeroed: going from 512 frames to 128 and back to 512 shows
    // the old frames again.
    size = numFrames;
}

bool SSE2Buffer::setSizeWithinCapacity (int numFrames) noexcept
{
    if (numFrames < 0 || numFrames > capacity)
        return false;

    size = numFrames;
    return true;
}

void SSE2Buffer::reserve (int numFrames)
{
    if (numFrames <= capacity)
        return;

    auto grown = std::make_unique<SSE2Frame[]> ((size_t) numFrames);
    // Only the frames in use move over; those between the size and the old capacity come back as
    // zeros.
    std::copy (frames.get(), frames.get() + size, grown.get());
    frames = std::move (grown);
    capacity = numFrames;
}

void SSE2Buffer::swapWith (SSE2Buffer& other) noexcept
{
    std::swap (size, other.size);
    std::swap (capacity, other.capacity);
    std::swap (frames, other.frames);
}

void SSE2Buffer::clear() noexcept
{
    std::fill (frames.get(), frames.get() + size, SSE2Frame());
}

void SSE2Buffer::copyFromChannels (const float* left, const float* right, int numFrames)
{
    setSize (numFrames);

    // Braces fill the frame in declaration order, so right has to be named first.
    for (int i = 0; i < size; ++i)
        frames[(size_t) i] = { (double) right[i], (double) left[i] };
}

void SSE2Buffer::copyToChannels (float* left, float* right, int numFrames) const noexcept
{
    // Channel samples past the size stay untouched, and a negative count skips the loop.
    numFrames = std::min (numFrames, size);

    for (int i = 0; i < numFrames; ++i)
    {
        left[i] = (float) frames[(size_t) i].left;
        right[i] = (float) frames[(size_t) i].right;
    }
}

void SSE2Buffer::addToChannels (float* left, float* right, int numFrames) const noexcept
{
    numFrames = std::min (numFrames, size);

    for (int i = 0; i < numFrames; ++i)
    {
        left[i] += (float) frames[(size_t) i].left;
        right[i] += (float) frames[(size_t) i].right;
    }
}

} // namespace tarq::routing
