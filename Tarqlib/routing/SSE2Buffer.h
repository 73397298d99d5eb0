// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::routing
{

/** One stereo frame. The right (second) channel comes first, so that a frame loaded into a SIMD
    register of two doubles has the right channel in its low half; every conversion keeps this. */
struct alignas (16) SSE2Frame
{
    double right = 0.0;
    double left = 0.0;
};

static_assert (sizeof (SSE2Frame) == 16 && alignof (SSE2Frame) == 16, "a frame is one SIMD register");

/** Interleaved stereo frames of two doubles in 16-byte-aligned storage, the form in which effects
    and the oversampler work. Storage only grows: a smaller size keeps it.

    Threading: setSize() and reserve() allocate when the capacity is too small, so owners size
    their buffers in preparation; with enough capacity every call is real-time safe.
*/
class SSE2Buffer
{
public:
    SSE2Buffer() = default;

    /** A buffer of n zeroed frames. */
    explicit SSE2Buffer (int numFrames);

    /** Moving hands over the storage, as swapWith() does. */
    SSE2Buffer (SSE2Buffer&& other) noexcept                { swapWith (other); }
    SSE2Buffer& operator= (SSE2Buffer&& other) noexcept     { swapWith (other); return *this; }

    /** Sets the frame count. When the capacity is too small the storage is replaced (the old
        frames are lost, the new ones are zero); otherwise only the count changes. */
    void setSize (int numFrames);

    /** Sets the frame count only when it fits the capacity; answers whether it did. [audio thread] */
    bool setSizeWithinCapacity (int numFrames) noexcept;

    /** Grows the capacity to at least n frames, keeping the frames in use. */
    void reserve (int numFrames);

    /** Exchanges frame count, capacity and storage, so a stage can hand on its output without
        copying. [audio thread] */
    void swapWith (SSE2Buffer& other) noexcept;

    int getSize() const noexcept                            { return size; }
    int getCapacity() const noexcept                        { return capacity; }

    SSE2Frame* getFrames() noexcept                         { return frames.get(); }
    const SSE2Frame* getFrames() const noexcept             { return frames.get(); }

    SSE2Frame& operator[] (int index) noexcept              { return frames[(size_t) index]; }
    const SSE2Frame& operator[] (int index) const noexcept  { return frames[(size_t) index]; }

    /** Zeroes the frames in use. [audio thread] */
    void clear() noexcept;

    /** Sets the size to n and builds the frames from a pair of float channels: the first (left)
        channel goes into each frame's second double. A mono source passes the same channel twice.
        Allocates only when the capacity is too small. */
    void copyFromChannels (const float* left, const float* right, int numFrames);

    /** Splits the first n frames (at most the size) into a pair of float channels. [audio thread] */
    void copyToChannels (float* left, float* right, int numFrames) const noexcept;

    /** Adds the first n frames (at most the size) into a pair of float channels. [audio thread] */
    void addToChannels (float* left, float* right, int numFrames) const noexcept;

private:
    int size = 0;
    int capacity = 0;
    std::unique_ptr<SSE2Frame[]> frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSE2Buffer)
};

} // namespace tarq::routing
