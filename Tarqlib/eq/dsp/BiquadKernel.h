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
        clearIfNotFinite (inputs, outputs);
    }

    /** Clears a history pair (x[n-1], x[n-2] and y[n-1], y[n-2]) that is no longer finite. */
    static void clearIfNotFinite (routing::SSE2Frame* inputHistory, routing::SSE2Frame* outputHistory) noexcept
    {
        for (auto* f : { inputHistory, inputHistory + 1, outputHistory, outputHistory + 1 })
        {
            if (! std::isfinite (f->left) || ! std::isfinite (f->right))
            {
                for (auto* g : { inputHistory, inputHistory + 1, outputHistory, outputHistory + 1 })
                    *g = {};

                return;
            }
        }
    }

private:
    routing::SSE2Frame* inputs;
    routing::SSE2Frame* outputs;
    Pair x1, x2, y1, y2;
};

//==============================================================================
/** One section of a cascade: its history (as a BiquadRunner's) and its coefficients. */
struct BiquadCascadeSection
{
    routing::SSE2Frame* inputHistory;    // x[n-1], x[n-2]
    routing::SSE2Frame* outputHistory;   // y[n-1], y[n-2]
    const BiquadCoefficients* coefficients;
};

namespace biquadcascade
{
    /** Count sections (1 to 3) frame by frame: each frame goes through all of them before the
        next one is read, so the sections' feedback chains overlap instead of following each
        other. Every section computes exactly what BiquadRunner::process() computes. */
    template <int count>
    inline void run (routing::SSE2Frame* frames, int numFrames, const BiquadCascadeSection* sections) noexcept
    {
        using namespace routing::sse2;
        using Pair = routing::sse2::Pair;

        Pair b0[count], b1[count], b2[count], a1[count], a2[count];
        Pair x1[count], x2[count], y1[count], y2[count];

        for (int k = 0; k < count; ++k)
        {
            const auto& c = *sections[k].coefficients;
            b0[k] = splat (c.b0); b1[k] = splat (c.b1); b2[k] = splat (c.b2); a1[k] = splat (c.a1); a2[k] = splat (c.a2);
            x1[k] = load (sections[k].inputHistory[0]);  x2[k] = load (sections[k].inputHistory[1]);
            y1[k] = load (sections[k].outputHistory[0]); y2[k] = load (sections[k].outputHistory[1]);
        }

        const auto section = [&] (int k, Pair x, Pair xOne, Pair xTwo, Pair yOne, Pair yTwo) noexcept
        {
            return sub (add (add (mul (b0[k], x), mul (b1[k], xOne)), sub (mul (b2[k], xTwo), mul (a2[k], yTwo))), mul (a1[k], yOne));
        };

        int i = 0;

        // Two frames a step, so that the histories move by naming rather than by copies.
        for (; i + 1 < numFrames; i += 2)
        {
            Pair xa = load (frames[i]), xb = load (frames[i + 1]);

            for (int k = 0; k < count; ++k)
            {
                const Pair ya = section (k, xa, x1[k], x2[k], y1[k], y2[k]);
                const Pair yb = section (k, xb, xa, x1[k], ya, y1[k]);
                x2[k] = xa; x1[k] = xb;
                y2[k] = ya; y1[k] = yb;
                xa = ya; xb = yb;
            }

            routing::sse2::store (frames[i], xa);
            routing::sse2::store (frames[i + 1], xb);
        }

        for (; i < numFrames; ++i)
        {
            Pair x = load (frames[i]);

            for (int k = 0; k < count; ++k)
            {
                const Pair y = section (k, x, x1[k], x2[k], y1[k], y2[k]);
                x2[k] = x1[k]; x1[k] = x;
                y2[k] = y1[k]; y1[k] = y;
                x = y;
            }

            routing::sse2::store (frames[i], x);
        }

        for (int k = 0; k < count; ++k)
        {
            routing::sse2::store (sections[k].inputHistory[0], x1[k]);  routing::sse2::store (sections[k].inputHistory[1], x2[k]);
            routing::sse2::store (sections[k].outputHistory[0], y1[k]); routing::sse2::store (sections[k].outputHistory[1], y2[k]);
            BiquadRunner::clearIfNotFinite (sections[k].inputHistory, sections[k].outputHistory);
        }
    }
}

/** The frames through the sections one after another, in place, with the same result, bit for
    bit, as BiquadRunner::process() and store() on each section in turn, for sections that are
    not passed as unity (see BiquadRunner::isIdentity()). Groups of up to three sections run
    frame by frame, which keeps the core busy where one section alone waits on its feedback.
    [audio thread], allocates nothing. */
inline void processCascade (routing::SSE2Frame* frames, int numFrames, const BiquadCascadeSection* sections, int count) noexcept
{
    if (numFrames <= 0)
        return;

    while (count > 0)
    {
        const int group = count <= 3 ? count : (count == 4 ? 2 : 3);

        switch (group)
        {
            case 1:  biquadcascade::run<1> (frames, numFrames, sections); break;
            case 2:  biquadcascade::run<2> (frames, numFrames, sections); break;
            default: biquadcascade::run<3> (frames, numFrames, sections); break;
        }

        sections += group;
        count -= group;
    }
}

} // namespace tarq::eq
