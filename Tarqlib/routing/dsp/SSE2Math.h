// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define TARQ_USE_SSE2 1
#else
 #define TARQ_USE_SSE2 0
#endif

namespace tarq::routing::sse2
{

/** One stereo frame in a register: the same two lanes as SSE2Frame (right, then left). The plain
    C++ form stands in where SSE2 is not available. */
#if TARQ_USE_SSE2
using Pair = __m128d;

inline Pair load (const SSE2Frame& f) noexcept          { return _mm_load_pd (&f.right); }
inline void store (SSE2Frame& f, Pair v) noexcept       { _mm_store_pd (&f.right, v); }
inline Pair splat (double v) noexcept                   { return _mm_set1_pd (v); }
inline Pair zero() noexcept                             { return _mm_setzero_pd(); }
inline Pair add (Pair a, Pair b) noexcept               { return _mm_add_pd (a, b); }
inline Pair sub (Pair a, Pair b) noexcept               { return _mm_sub_pd (a, b); }
inline Pair mul (Pair a, Pair b) noexcept               { return _mm_mul_pd (a, b); }
#else
struct Pair { double right, left; };

inline Pair load (const SSE2Frame& f) noexcept          { return { f.right, f.left }; }
inline void store (SSE2Frame& f, Pair v) noexcept       { f.right = v.right; f.left = v.left; }
inline Pair splat (double v) noexcept                   { return { v, v }; }
inline Pair zero() noexcept                             { return { 0.0, 0.0 }; }
inline Pair add (Pair a, Pair b) noexcept               { return { a.right + b.right, a.left + b.left }; }
inline Pair sub (Pair a, Pair b) noexcept               { return { a.right - b.right, a.left - b.left }; }
inline Pair mul (Pair a, Pair b) noexcept               { return { a.right * b.right, a.left * b.left }; }
#endif

/** Whether every double of the n frames is a finite number: a finite number less itself is 0,
    an infinity or a NaN less itself a NaN, so the bits of those differences, or-ed together,
    tell. Four of them run side by side, so that no step waits for the one before. */
inline bool isFinite (const SSE2Frame* frames, int numFrames) noexcept
{
   #if TARQ_USE_SSE2
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    int i = 0;

    const auto difference = [frames] (int k) { const auto x = load (frames[k]); return _mm_sub_pd (x, x); };

    for (; i + 4 <= numFrames; i += 4)
    {
        s0 = _mm_or_pd (s0, difference (i));
        s1 = _mm_or_pd (s1, difference (i + 1));
        s2 = _mm_or_pd (s2, difference (i + 2));
        s3 = _mm_or_pd (s3, difference (i + 3));
    }

    for (; i < numFrames; ++i)
        s0 = _mm_or_pd (s0, difference (i));

    const auto bits = _mm_castpd_si128 (_mm_or_pd (_mm_or_pd (s0, s1), _mm_or_pd (s2, s3)));
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (bits, _mm_setzero_si128())) == 0xffff;
   #else
    Pair sum = zero();

    for (int i = 0; i < numFrames; ++i)
        sum = add (sum, mul (load (frames[i]), zero()));

    SSE2Frame result;
    store (result, sum);
    return result.right == 0.0 && result.left == 0.0;
   #endif
}

} // namespace tarq::routing::sse2
