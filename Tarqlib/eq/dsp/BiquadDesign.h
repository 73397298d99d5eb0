// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::eq
{

/** The band types of a biquad band, in their stored numbers. Types 8 to 10 are designed by the
    EQ scene's own bands; the plain design below computes nothing for them. */
enum BandType
{
    peak = 0,
    lowShelf = 1,
    highShelf = 2,
    bandPass = 3,
    lowPass = 4,
    highPass = 5,
    notch = 6,
    gainOnly = 7,
    highPass18 = 8,
    highPass6 = 9,
    lowPass6 = 10
};

/** The five coefficients of one second-order section, divided by a0, with 1 / a0 kept (0 for the
    gain type, which has no a0). A default record is the identity. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double inverseA0 = 1.0;

    bool isFinite() const noexcept;
};

namespace biquad
{

/** The highest angular frequency a design uses: just below half the rate, where sin w0 would
    turn negative and push the poles out of the unit circle. */
constexpr double maxW0 = 3.14159265358979323846 * 0.998;

/** The Q factor of a shelf: sqrt ((A^2 + 1) / S - (A - 1)^2), with the slope S = Q for Q <= 1
    and 1 + 0.1 sqrt (Q / 100) above. NaN where the radicand is negative (huge gains). */
double shelfQFactor (double A, double q) noexcept;

/** shelfQFactor() with the slope S limited so that the radicand stays at or above
    minimumRadicand (so the factor is at least its square root) for any gain. */
double shelfQFactor (double A, double q, double minimumRadicand) noexcept;

/** The cookbook design of types 0 to 7 from the angular frequency w0 (clamped to (0, maxW0]),
    the gain factor A and the Q factor (the plain Q, or shelfQFactor() for the shelves).
    Answers false, leaving out untouched, for other types or when the result is not finite.
    Plain arithmetic and two trigonometric calls: owners that glide their design values call it
    per sample. [any thread] */
bool design (int type, double w0, double A, double qFactor, BiquadCoefficients& out) noexcept;

/** The linear magnitude response of the section at the angular frequency w. */
double magnitude (const BiquadCoefficients& c, double w) noexcept;

} // namespace biquad

} // namespace tarq::eq
