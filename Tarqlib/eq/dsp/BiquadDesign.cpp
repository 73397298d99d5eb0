// SPDX-License-Identifier: GPL-3.0-or-later
#include "BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

bool BiquadCoefficients::isFinite() const noexcept
{
    return std::isfinite (b0) && std::isfinite (b1) && std::isfinite (b2)
        && std::isfinite (a1) && std::isfinite (a2) && std::isfinite (inverseA0);
}

namespace biquad
{

double shelfQFactor (double A, double q) noexcept
{
    // Q = 1 gives the slope 1, Q = 4 gives 1.02 and Q = 100 gives 1.1; just above 1 the slope
    // steps up to about 1.01.
    const double slope = q <= 1.0 ? q : 1.0 + 0.1 * std::sqrt (q / 100.0);
    return std::sqrt ((A * A + 1.0) / slope - (A - 1.0) * (A - 1.0));
}

double shelfQFactor (double A, double q, double minimumRadicand) noexcept
{
    double slope = q <= 1.0 ? q : 1.0 + 0.1 * std::sqrt (q / 100.0);
    // The slope at which the radicand equals minimumRadicand, found by solving the formula for S.
    // With A = 100 and a minimum of 0.1 it is 10001 / 9801.1, about 1.02, so the slope 1.1 of Q =
    // 100 is cut back to that.
    const double largestSlope = (A * A + 1.0) / ((A - 1.0) * (A - 1.0) + minimumRadicand);

    if (slope > largestSlope)
        slope = largestSlope;

    // Rounding can leave the radicand of a limited slope just under the minimum, hence the max().
    return std::sqrt (std::max (minimumRadicand, (A * A + 1.0) / slope - (A - 1.0) * (A - 1.0)));
}

bool design (int type, double w0, double A, double qFactor, BiquadCoefficients& out) noexcept
{
    if (type < peak || type > gainOnly)
        return false;

    BiquadCoefficients c;

    if (type == gainOnly)
    {
        // w0 and qFactor are not read on this path, so a gain band may carry any values there.
        c = { A, 0.0, 0.0, 0.0, 0.0, 0.0 };
    }
    else
    {
        if (! (w0 > 0.0))   // also catches NaN
            return false;

        w0 = std::min (w0, maxW0);
        const double s = std::sin (w0);
        const double cw = std::cos (w0);
        double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;

        switch (type)
        {
            case peak:
            {
                // The gain at w0 is A squared, so A is the square root of the peak's linear gain.
                // With A = 2, qFactor = 0.5 and w0 = pi / 2, r is 0.5 and the response there is
                // (b0 - b2) / (a0 - a2) = 4 / 1.
                const double r = s / (2.0 * A * qFactor);
                a0 = 1.0 + r;       a1 = -2.0 * cw;     a2 = 1.0 - r;
                b0 = 1.0 + r * A * A; b1 = -2.0 * cw;   b2 = 1.0 - r * A * A;
                break;
            }
            case lowShelf:
            {
                // qFactor multiplies here, where the other types divide by it. The gain runs from
                // A squared at frequency 0 to 1 at half the rate.
                const double L = s * qFactor;
                a0 = (A + 1.0) + (A - 1.0) * cw + L;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
                a2 = (A + 1.0) + (A - 1.0) * cw - L;
                b0 = A * ((A + 1.0) - (A - 1.0) * cw + L);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
                b2 = A * ((A + 1.0) - (A - 1.0) * cw - L);
                break;
            }
            case highShelf:
            {
                // The low shelf mirrored in frequency: gain 1 at frequency 0 and A squared at half
                // the rate.
                const double L = s * qFactor;
                a0 = (A + 1.0) - (A - 1.0) * cw + L;
                a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
                a2 = (A + 1.0) - (A - 1.0) * cw - L;
                b0 = A * ((A + 1.0) + (A - 1.0) * cw + L);
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
                b2 = A * ((A + 1.0) + (A - 1.0) * cw - L);
                break;
            }
            default:
            {
                // The band pass, low pass, high pass and notch share this denominator. The band
                // pass has gain 1 at w0 for any Q.
                const double alpha = s / (2.0 * qFactor);
                a0 = 1.0 + alpha;   a1 = -2.0 * cw;     a2 = 1.0 - alpha;

                if (type == bandPass)       { b0 = alpha;               b1 = 0.0;           b2 = -alpha; }
                else if (type == lowPass)   { b0 = (1.0 - cw) * 0.5;    b1 = 1.0 - cw;      b2 = b0; }
                else if (type == highPass)  { b0 = (1.0 + cw) * 0.5;    b1 = -(1.0 + cw);   b2 = b0; }
                else                        { b0 = 1.0;                 b1 = -2.0 * cw;     b2 = 1.0; }
                break;
            }
        }

        const double inv = 1.0 / a0;
        c = { b0 * inv, b1 * inv, b2 * inv, a1 * inv, a2 * inv, inv };
    }

    // A qFactor of 0 ends here for the types that divide by it: a0 becomes infinite, inv 0, and
    // their product NaN. A NaN from shelfQFactor() is caught the same way.
    if (! c.isFinite())
        return false;

    out = c;
    return true;
}

double magnitude (const BiquadCoefficients& c, double w) noexcept
{
    // The cookbook's form in phi = sin^2 (w / 2): the same value as the expansion in cos w and
    // cos 2w, without its cancellation near a resonance at low frequencies (a Q of 100 at
    // 100 Hz was 0.05 dB off there).
    const double sinHalf = std::sin (0.5 * w);
    const double phi = sinHalf * sinHalf;
    // These sums give the response at frequency 0, where phi is 0 and the result is |b / a|. The 1
    // stands for a0, already divided out.
    const double b = c.b0 + c.b1 + c.b2, a = 1.0 + c.a1 + c.a2;
    const double num = b * b - 4.0 * (c.b0 * c.b1 + 4.0 * c.b0 * c.b2 + c.b1 * c.b2) * phi + 16.0 * c.b0 * c.b2 * phi * phi;
    const double den = a * a - 4.0 * (c.a1 + 4.0 * c.a2 + c.a1 * c.a2) * phi + 16.0 * c.a2 * phi * phi;

    // At a zero the terms cancel and rounding can leave num just below 0.
    return std::sqrt (std::max (0.0, num) / den);
}

} // namespace biquad

} // namespace tarq::eq
