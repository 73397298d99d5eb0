// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoiseDsp.h"

#include "StateGuard.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <cstdint>

namespace tarq::fx::noise
{

namespace
{
    namespace sse2 = routing::sse2;

   #if TARQ_USE_SSE2
    /** The fractional part through a 32-bit integer, both lanes at once (h stays below 201). */
    inline sse2::Pair fraction (sse2::Pair h) noexcept
    {
        return _mm_sub_pd (h, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (h)));
    }
   #else
    inline sse2::Pair fraction (sse2::Pair h) noexcept
    {
        return { h.right - (double) (std::int32_t) h.right, h.left - (double) (std::int32_t) h.left };
    }
   #endif

    inline sse2::Pair step (sse2::Pair g) noexcept
    {
        const auto shifted = sse2::add (g, sse2::splat (19.0));
        auto h = sse2::mul (shifted, shifted);
        h = sse2::add (h, sse2::mul (sse2::sub (g, h), sse2::splat (0.5)));
        return fraction (h);
    }

    /** A state that something else wrote (not finite, or far outside the generator's range)
        starts over, so the conversion never sees a value it cannot hold. */
    inline void checkState (routing::SSE2Frame& state) noexcept
    {
        if (! stateguard::isFinite (&state, 1) || std::abs (state.right) > 1.0e6 || std::abs (state.left) > 1.0e6)
            state = startState;
    }

    template <class GainAt>
    void run (routing::SSE2Frame* frames, int numFrames, routing::SSE2Frame& state, GainAt gainAt) noexcept
    {
        checkState (state);
        auto g = sse2::load (state);

        for (int k = 0; k < numFrames; ++k)
        {
            g = step (g);
            sse2::store (frames[k], sse2::add (sse2::load (frames[k]), sse2::mul (g, sse2::splat (gainAt (k)))));
        }

        sse2::store (state, g);
    }
}

void add (routing::SSE2Frame* frames, int numFrames, routing::SSE2Frame& state, const PerSampleValues& gain) noexcept
{
    if (gain.numValues <= 0)
        return;

    run (frames, numFrames, state, [&gain] (int k) noexcept { return gain[k]; });
}

routing::SSE2Frame next (routing::SSE2Frame& state) noexcept
{
    checkState (state);
    sse2::store (state, step (sse2::load (state)));
    return state;
}

void add (routing::SSE2Frame* frames, int numFrames, routing::SSE2Frame& state, double gain) noexcept
{
    run (frames, numFrames, state, [gain] (int) noexcept { return gain; });
}

} // namespace tarq::fx::noise
