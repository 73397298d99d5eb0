// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaturationDsp.h"

#include "StateGuard.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx::saturation
{

namespace
{
    // Adds a generated distortion signal to each lane of a block, with one algorithm for the full
    // mode and another shared by soft and aggressive. These names index the state pairs that
    // process() hands to the lane functions, which load them into locals, run the block and store
    // them back. The order matters: clearFilters() clears u0 to u3 as one contiguous range. Both
    // algorithms use u0, but for different signals, so its content has no common meaning across a
    // mode change.
    enum Pair { u0, u1, u2, u3, xA, yA, xB, yB };

    /** "Full": a slow low-pass of the input shifts the tanh, whose rectified power is smoothed
        fast and slow; their product, smoothed again, is added through a tanh. */
    void processFullLane (routing::SSE2Frame* frames, int numFrames, double routing::SSE2Frame::* lane,
                          double m2, const Coefficients& c, routing::SSE2Frame* s) noexcept
    {
        double v0 = s[u0].*lane, v1 = s[u1].*lane, v2 = s[u2].*lane, v3 = s[u3].*lane;
        const double a0 = c.slowLowPass, a1 = c.fastSmoother, a2 = c.slowSmoother;

        for (int k = 0; k < numFrames; ++k)
        {
            double& x = frames[k].*lane;
            v0 = (1.0 - a0) * v0 + a0 * x;
            // x is still the input here; the distortion is added only at the end of the step, so
            // it never feeds back into the filters.
            const double p = std::pow (std::abs (std::tanh (x + 0.5 * v0)), 1.1);
            v1 = (1.0 - a1) * v1 + a1 * p;
            v2 = (1.0 - a2) * v2 + a2 * p;
            v3 = (1.0 - a1) * v3 + a1 * (10.0 * v2 * v1);
            x += m2 * std::tanh (v3);
        }

        s[u0].*lane = v0;
        s[u1].*lane = v1;
        s[u2].*lane = v2;
        s[u3].*lane = v3;
    }

    /** "Soft" and "Agressive": the DC-blocked square of the input, through a soft sign (smoothed
        for "Soft"), added to the input, and the sum DC-blocked again. */
    void processSquareLane (routing::SSE2Frame* frames, int numFrames, double routing::SSE2Frame::* lane,
                            double k5, double g, const Coefficients& c, routing::SSE2Frame* s) noexcept
    {
        double v0 = s[u0].*lane;
        double inA = s[xA].*lane, outA = s[yA].*lane, inB = s[xB].*lane, outB = s[yB].*lane;
        const double r = c.blockerPole;

        for (int k = 0; k < numFrames; ++k)
        {
            double& x = frames[k].*lane;
            const double square = x * x;
            // The blocker needs the previous input, so inA may be replaced only after this line;
            // the second blocker below follows the same order.
            outA = r * outA + (square - inA);
            inA = square;
            const double h = k5 * outA;
            // The soft sign stays between -1 and 1 however large h gets. With g at 1 the old v0
            // drops out and there is no smoothing.
            v0 = g * h / (std::abs (h) + 1.0) + (1.0 - g) * v0;
            const double v = v0 + x;
            outB = r * outB + (v - inB);
            inB = v;
            x = outB;
        }

        s[u0].*lane = v0;
        s[xA].*lane = inA;
        s[yA].*lane = outA;
        s[xB].*lane = inB;
        s[yB].*lane = outB;
    }
}

Mode modeForValue (double value) noexcept
{
    if (value == 0.0)
        return Mode::off;

    if (value == 1.0)
        return Mode::soft;

    if (value == 3.0)
        return Mode::full;

    return Mode::aggressive;
}

Coefficients makeCoefficients (double processedRate) noexcept
{
    // A rate that is zero, negative or not finite would spoil every coefficient, so 44100 stands
    // in for it.
    const double r = processedRate > 0.0 && std::isfinite (processedRate) ? processedRate : 44100.0;
    // At 88200 b is 0.5, so fastSmoother becomes 0.25 and blockerPole 0.9995; at 22050 b is 2 and
    // fastSmoother reaches its limit of 1.
    const double b = 44100.0 / r;

    Coefficients c;
    c.slowLowPass = std::min (0.01 * b, 1.0);
    c.fastSmoother = std::min (0.5 * b, 1.0);
    c.slowSmoother = std::min (0.001 * b, 1.0);
    c.softSmoother = std::min (0.1 * b, 1.0);
    c.blockerPole = std::max (0.0, 1.0 - 44.1 / r);
    return c;
}

void clearFilters (routing::SSE2Frame* statePairs) noexcept
{
    std::fill (statePairs + u0, statePairs + u3 + 1, routing::SSE2Frame());
}

void process (routing::SSE2Frame* frames, int numFrames, Mode mode, double mix, const Coefficients& c,
              routing::SSE2Frame* statePairs) noexcept
{
    // The state pairs are not advanced either, so a later active block continues from where they
    // stopped.
    if (mode == Mode::off || mix == 0.0 || ! std::isfinite (mix))
        return;

    for (auto lane : { &routing::SSE2Frame::right, &routing::SSE2Frame::left })
    {
        // The mix acts as a power, gentler at low settings: 0.5 gives 0.25 here and 0.03125 for
        // the drive of the square modes.
        if (mode == Mode::full)
            processFullLane (frames, numFrames, lane, mix * mix, c, statePairs);
        else
            processSquareLane (frames, numFrames, lane, std::pow (mix, 5.0),
                               mode == Mode::soft ? c.softSmoother : 1.0, c, statePairs);
    }

    // One bad value clears all the pairs, in both lanes, since the lanes are checked together.
    stateguard::resetIfNotFinite (statePairs, numStatePairs);
}

} // namespace tarq::fx::saturation
