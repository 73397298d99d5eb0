// SPDX-License-Identifier: GPL-3.0-or-later
#include "BandFilterState.h"

#include <cmath>

namespace tarq::eq
{

namespace
{
    constexpr double settledDistance = 1e-8;

    bool differs (double a, double b) noexcept
    {
        return ! (std::abs (a - b) <= settledDistance);   // also true for NaN
    }
}

void BandFilterState::setSmoothingForRate (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    // At 88200 Hz u is 0.0005, half its value at 44100 Hz, so twice as many frames cover the same
    // time. The limit holds u at 1 and s at 0 for rates below 44.1 Hz.
    u = std::min (1.0, 44100.0 / sampleRate * 0.001);
    s = 1.0 - u;
    filter.setSmoothing (u);
}

void BandFilterState::reset (const BandDesign& d) noexcept
{
    filter.clearHistory();
    filter.A = d.A;
    filter.w0 = d.w0;
    filter.qFactor = d.qFactor;
    glided = d.coefficients;
}

void BandFilterState::setBand (const void* newBand, const BandDesign& d) noexcept
{
    if (newBand != band)
    {
        band = newBand;
        reset (d);
    }
}

bool BandFilterState::isSettledAt (const BandDesign& d) const noexcept
{
    return ! differs (filter.w0, d.w0) && ! differs (filter.A, d.A) && ! differs (filter.qFactor, d.qFactor);
}

void BandFilterState::process (routing::SSE2Frame* frames, int numFrames, const BandDesign& d) noexcept
{
    if (numFrames <= 0)
        return;

    auto runner = filter.makeRunner();
    int i = 0;

    // A NaN among the design values never counts as settled, so such a block stays in this loop to
    // its end and then meets the finite check below.
    for (; i < numFrames && ! isSettledAt (d); ++i)
    {
        filter.w0 = d.w0 * u + filter.w0 * s;
        filter.A = d.A * u + filter.A * s;
        filter.qFactor = d.qFactor * u + filter.qFactor * s;

        BiquadCoefficients redesigned;

        if (biquad::design (d.type, filter.w0, filter.A, filter.qFactor, redesigned))
            glided = redesigned;

        routing::sse2::store (frames[i], runner.step (routing::sse2::load (frames[i]), glided));
    }

    if (i < numFrames)
    {
        // Taking the exact values drops the last distance of up to 1e-8, so the next block is
        // settled from its first frame while the band stays put.
        filter.w0 = d.w0;
        filter.A = d.A;
        filter.qFactor = d.qFactor;
        runner.process (frames + i, numFrames - i, d.coefficients);
    }

    // The history is written back before the check, because a store() after reset() would put the
    // old frames back.
    runner.store();

    if (! std::isfinite (filter.w0) || ! std::isfinite (filter.A) || ! std::isfinite (filter.qFactor))
        reset (d);
}

} // namespace tarq::eq
