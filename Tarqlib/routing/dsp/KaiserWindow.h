// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::routing
{

/** The zero-order modified Bessel function of the first kind, by its power series, summed until
    the first term that is at most 1e-6 of the running sum (that term included). */
double besselI0 (double x) noexcept;

/** Multiplies the first count values, in place, by a Kaiser window of shape beta: the window is
    symmetric about the middle of the array, 1 at the middle and 1 / I0 (beta) at both ends.
    Every count gives finite values: a single value is the middle (times 1), and even counts
    centre the window between their two middle values. Beta up to about 700 stays finite. */
void applyKaiserWindow (double* values, int count, double beta) noexcept;

} // namespace tarq::routing
