// SPDX-License-Identifier: GPL-3.0-or-later
#include "FFTBuffer.h"

#include <fftw3.h>

#include <algorithm>
#include <new>
#include <utility>

namespace tarq::eq
{

// Manages one FFTW-allocated block of frames, of which the first size are in use and capacity
// exist, so size never exceeds capacity. Growth and destruction go through release(), and moves
// leave the source empty, so one object at a time frees a block.
FFTBuffer::FFTBuffer (int numFrames)
{
    setSize (numFrames);
}

FFTBuffer::~FFTBuffer()
{
    release();
}

FFTBuffer::FFTBuffer (FFTBuffer&& other) noexcept
    : frames (std::exchange (other.frames, nullptr)),
      size (std::exchange (other.size, 0)),
      capacity (std::exchange (other.capacity, 0))
{
}

FFTBuffer& FFTBuffer::operator= (FFTBuffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        frames = std::exchange (other.frames, nullptr);
        size = std::exchange (other.size, 0);
        capacity = std::exchange (other.capacity, 0);
    }

    return *this;
}

void FFTBuffer::setSize (int numFrames)
{
    numFrames = std::max (0, numFrames);

    if (numFrames > capacity)
    {
        // Freed before the new request, so the old frames are lost; if allocation throws, the
        // buffer is left empty but consistent.
        release();
        auto* storage = fftw_malloc (sizeof (routing::SSE2Frame) * (size_t) numFrames);

        if (storage == nullptr)
            throw std::bad_alloc();

        frames = static_cast<routing::SSE2Frame*> (storage);
        std::fill (frames, frames + numFrames, routing::SSE2Frame());
        capacity = numFrames;
    }

    size = numFrames;
}

void FFTBuffer::release()
{
    if (frames != nullptr)
        fftw_free (frames);

    frames = nullptr;
    size = 0;
    capacity = 0;
}

void FFTBuffer::reset (int numFrames)
{
    if (numFrames <= 0)
    {
        release();
        return;
    }

    setSize (numFrames);
    // setSize() zeroes new storage only: going from 1024 frames to 256 reuses the block with its
    // old samples.
    clear();
}

void FFTBuffer::clear() noexcept
{
    std::fill (frames, frames + size, routing::SSE2Frame());
}

} // namespace tarq::eq
