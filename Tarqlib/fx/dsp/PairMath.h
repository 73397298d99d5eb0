// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx::pair
{

/** The operations the dynamics kernels need on a stereo pair beyond those of routing::sse2,
    lane by lane (right in the low lane, left in the high lane, as in frames), with the same
    plain C++ stand-in where SSE2 is missing. */
using routing::sse2::Pair;
using routing::sse2::add;
using routing::sse2::load;
using routing::sse2::mul;
using routing::sse2::splat;
using routing::sse2::store;
using routing::sse2::sub;
using routing::sse2::zero;

#if TARQ_USE_SSE2
inline Pair div (Pair a, Pair b) noexcept               { return _mm_div_pd (a, b); }
inline Pair min (Pair a, Pair b) noexcept               { return _mm_min_pd (a, b); }
inline Pair max (Pair a, Pair b) noexcept               { return _mm_max_pd (a, b); }
inline Pair abs (Pair a) noexcept                       { return _mm_andnot_pd (_mm_set1_pd (-0.0), a); }
inline Pair sqrt (Pair a) noexcept                      { return _mm_sqrt_pd (a); }
/** The lanes exchanged: (left, right). */
inline Pair swap (Pair a) noexcept                      { return _mm_shuffle_pd (a, a, 1); }
/** The right lane of low, the left lane of high. */
inline Pair rightOf (Pair low, Pair high) noexcept      { return _mm_move_sd (high, low); }
/** Per lane: whenTrue where a > b, else whenFalse. */
inline Pair selectGreater (Pair a, Pair b, Pair whenTrue, Pair whenFalse) noexcept
{
    const Pair mask = _mm_cmpgt_pd (a, b);
    return _mm_or_pd (_mm_and_pd (mask, whenTrue), _mm_andnot_pd (mask, whenFalse));
}
/** Whether a > b in either lane. */
inline bool anyGreater (Pair a, Pair b) noexcept        { return _mm_movemask_pd (_mm_cmpgt_pd (a, b)) != 0; }
inline double right (Pair a) noexcept                   { return _mm_cvtsd_f64 (a); }
inline double left (Pair a) noexcept                    { return _mm_cvtsd_f64 (_mm_unpackhi_pd (a, a)); }
inline Pair make (double rightValue, double leftValue) noexcept { return _mm_set_pd (leftValue, rightValue); }
#else
inline Pair div (Pair a, Pair b) noexcept               { return { a.right / b.right, a.left / b.left }; }
inline Pair min (Pair a, Pair b) noexcept               { return { b.right < a.right ? b.right : a.right, b.left < a.left ? b.left : a.left }; }
inline Pair max (Pair a, Pair b) noexcept               { return { b.right > a.right ? b.right : a.right, b.left > a.left ? b.left : a.left }; }
inline Pair abs (Pair a) noexcept                       { return { std::abs (a.right), std::abs (a.left) }; }
inline Pair sqrt (Pair a) noexcept                      { return { std::sqrt (a.right), std::sqrt (a.left) }; }
inline Pair swap (Pair a) noexcept                      { return { a.left, a.right }; }
inline Pair rightOf (Pair low, Pair high) noexcept      { return { low.right, high.left }; }
inline Pair selectGreater (Pair a, Pair b, Pair whenTrue, Pair whenFalse) noexcept
{
    return { a.right > b.right ? whenTrue.right : whenFalse.right, a.left > b.left ? whenTrue.left : whenFalse.left };
}
inline bool anyGreater (Pair a, Pair b) noexcept        { return a.right > b.right || a.left > b.left; }
inline double right (Pair a) noexcept                   { return a.right; }
inline double left (Pair a) noexcept                    { return a.left; }
inline Pair make (double rightValue, double leftValue) noexcept { return { rightValue, leftValue }; }
#endif

} // namespace tarq::fx::pair
