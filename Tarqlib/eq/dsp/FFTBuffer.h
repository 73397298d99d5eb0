// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::eq
{

/** Stereo frames (right, left) in storage that FFTW allocates, so that its plans may use their
    SIMD code on them: every transform of the FFT wrapper that runs on the audio thread reads
    and writes these. Read as complex numbers, a frame is right + i left.

    Threading: setSize() allocates when the capacity is too small [message thread]; with enough
    capacity and for every other call, real-time safe. Storage only grows. */
class FFTBuffer
{
public:
    FFTBuffer() = default;

    /** n zeroed frames. */
    explicit FFTBuffer (int numFrames);
    ~FFTBuffer();

    FFTBuffer (FFTBuffer&& other) noexcept;
    FFTBuffer& operator= (FFTBuffer&& other) noexcept;

    /** Sets the frame count; new storage (zeroed) when the capacity is too small, which loses
        the frames. */
    void setSize (int numFrames);

    /** Frees the storage. [message thread] */
    void release();

    /** n zeroed frames, or no storage at all for 0. [message thread] */
    void reset (int numFrames);

    /** Zeroes the frames in use. */
    void clear() noexcept;

    int getSize() const noexcept                                    { return size; }
    int getCapacity() const noexcept                                { return capacity; }

    routing::SSE2Frame* getFrames() noexcept                        { return frames; }
    const routing::SSE2Frame* getFrames() const noexcept            { return frames; }

    routing::SSE2Frame& operator[] (int index) noexcept             { return frames[index]; }
    const routing::SSE2Frame& operator[] (int index) const noexcept { return frames[index]; }

private:
    routing::SSE2Frame* frames = nullptr;
    int size = 0;
    int capacity = 0;

    JUCE_DECLARE_NON_COPYABLE (FFTBuffer)
};

} // namespace tarq::eq
