// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/BiquadDesign.h"

#include "Tarqlib/routing/SSE2Buffer.h"
#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <cmath>

namespace tarq::eq
{

/** The direct-form-I biquad on stereo frames: both lanes of a frame in one pair of packed
    operations, y = ((b0 x + b1 x1) + (b2 x2 - a2 y2)) - a1 y1, summed so that the previous
    output enters last (one multiply and one subtraction per frame on the feedback path). A
    section whose numerator equals its denominator (b0 = 1, b1 = a1, b2 = a2) with equal input
    and output histories gives y = x exactly, so such a block is passed and only the histories
    move.

    The history lives in the caller's pairs (x[n-1], x[n-2] and y[n-1], y[n-2]); a runner loads
    it into registers, steps frame by frame and stores it back, so block users and owners that
    redesign per sample share one loop body. [audio thread], allocates nothing.
*/
class BiquadRunner
{
public:
    using Pair = routing::sse2::Pair;

    /** Loads the history from inputHistory[0..1] (x1, x2) and outputHistory[0..1] (y1, y2). */
    BiquadRunner (routing::SSE2Frame* inputHistory, routing::SSE2Frame* outputHistory) noexcept
        : inputs (inputHistory), outputs (outputHistory),
          x1 (routing::sse2::load (inputHistory[0])), x2 (routing::sse2::load (inputHistory[1])),
          y1 (routing::sse2::load (outputHistory[0])), y2 (routing::sse2::load (outputHistory[1]))
    {
    }

    /** One frame through the section. */
    Pair step (Pair x, const BiquadCoefficients& c) noexcept
    {
        using namespace routing::sse2;
        const Pair y = sub (add (add (mul (splat (c.b0), x), mul (splat (c.b1), x1)), sub (mul (splat (c.b2), x2), mul (splat (c.a2), y2))),
                            mul (splat (c.a1), y1));
        x2 = x1; x1 = x;
        y2 = y1; y1 = y;
        return y;
    }

    /** The frames through the section, in place; the coefficients are read once. */
    void process (routing::SSE2Frame* frames, int numFrames, const BiquadCoefficients& c) noexcept
    {
        using namespace routing::sse2;
        if (numFrames <= 0)
            return;

        if (isIdentity (c) && historiesMatch())
        {
            // A unity section with equal histories gives y = x exactly: only the histories move.
            x2 = y2 = numFrames > 1 ? load (frames[numFrames - 2]) : x1;
            x1 = y1 = load (frames[numFrames - 1]);
            return;
        }

        const Pair b0 = splat (c.b0), b1 = splat (c.b1), b2 = splat (c.b2), a1 = splat (c.a1), a2 = splat (c.a2);

        // Locals, not members: the frames may alias the members as far as the compiler knows.
        Pair lx1 = x1, lx2 = x2, ly1 = y1, ly2 = y2;

        for (int i = 0; i < numFrames; ++i)
        {
            const Pair x = load (frames[i]);
            const Pair y = sub (add (add (mul (b0, x), mul (b1, lx1)), sub (mul (b2, lx2), mul (a2, ly2))), mul (a1, ly1));
            lx2 = lx1; lx1 = x;
            ly2 = ly1; ly1 = y;
            routing::sse2::store (frames[i], y);
        }

        x1 = lx1; x2 = lx2; y1 = ly1; y2 = ly2;
    }

    /** Whether the output history equals the input history, as after silence or unity. */
    bool historiesMatch() const noexcept
    {
        routing::SSE2Frame a[2], b[2];
        routing::sse2::store (a[0], x1); routing::sse2::store (a[1], x2);
        routing::sse2::store (b[0], y1); routing::sse2::store (b[1], y2);
        return a[0].left == b[0].left && a[0].right == b[0].right && a[1].left == b[1].left && a[1].right == b[1].right;
    }

    /** Whether the section passes its input unchanged (numerator = denominator). */
    static bool isIdentity (const BiquadCoefficients& c) noexcept
    {
        return c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2;
    }

    /** Writes the history back; a history that is no longer finite (a NaN or infinite input)
        is cleared instead, so that the next block sounds again. */
    void store() noexcept
    {
        routing::sse2::store (inputs[0], x1);
        routing::sse2::store (inputs[1], x2);
        routing::sse2::store (outputs[0], y1);
        routing::sse2::store (outputs[1], y2);

        if (! isFiniteHistory())
            for (auto* f : { inputs, inputs + 1, outputs, outputs + 1 })
                *f = {};
    }

private:
    bool isFiniteHistory() const noexcept
    {
        for (auto* f : { inputs, inputs + 1, outputs, outputs + 1 })
            if (! std::isfinite (f->left) || ! std::isfinite (f->right))
                return false;

        return true;
    }

    routing::SSE2Frame* inputs;
    routing::SSE2Frame* outputs;
    Pair x1, x2, y1, y2;
};

} // namespace tarq::eq
