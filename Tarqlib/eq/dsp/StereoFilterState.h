// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/BiquadKernel.h"

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::eq
{

/** The direct-form-I memory of one stereo biquad that an owner runs itself, with the design
    values the owner glides (A, w0 and the Q factor) and its smoothing pair (b, 1 - b).

    Slots 0 to 5 hold x[n], x[n-1], x[n-2], y[n], y[n-1], y[n-2], right lane first; all eight
    slots are zero at construction. Touched only by the owner's audio thread once prepared.
*/
struct StereoFilterState
{
    static constexpr int count = 8;
    static constexpr int capacity = 8;

    StereoFilterState() = default;

    routing::SSE2Frame& slot (int index) noexcept           { return storage[index]; }

    /** A runner over x[n-1], x[n-2] and y[n-1], y[n-2]; store() it after the frames. */
    BiquadRunner makeRunner() noexcept                      { return BiquadRunner (storage + 1, storage + 4); }

    /** Zeroes the eight slots; the design values stay. */
    void clearHistory() noexcept
    {
        for (auto& s : storage)
            s = {};
    }

    /** Sets the smoothing pair to (b, 1 - b). */
    void setSmoothing (double b) noexcept                   { smoothing = b; smoothingComplement = 1.0 - b; }

    double A = 0.0;
    double w0 = 0.0;
    double qFactor = 0.0;
    double smoothing = 0.0;
    double smoothingComplement = 1.0;

    alignas (16) routing::SSE2Frame storage[capacity] {};

    JUCE_DECLARE_NON_COPYABLE (StereoFilterState)
};

} // namespace tarq::eq
