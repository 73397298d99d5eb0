// SPDX-License-Identifier: GPL-3.0-or-later
#include "Meter.h"

#include "Tarqlib/core/PendingWork.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx
{

// Tracks a falling peak and a held maximum per channel. Blocks and silence both go through
// measure(), which works on local copies and publishes them to the atomics once at the end.
// Readers on other threads therefore see values from block ends, and resting views are woken by
// the first change.
Meter::Meter() = default;
Meter::~Meter() = default;

void Meter::measureBlock (const routing::SSE2Buffer& block) noexcept
{
    const auto* frames = block.getFrames();
    measure (block.getSize(), [frames] (int i) { return frames[i]; });
}

void Meter::measureSilence (int numFrames) noexcept
{
    // Nothing falls any more and nothing rises: every frame would leave the peaks as they are.
    if (! resetRequested.load (std::memory_order_relaxed) && fallingRight.load (std::memory_order_relaxed) == 0.0
        && fallingLeft.load (std::memory_order_relaxed) == 0.0)
        return;

    measure (numFrames, [] (int) { return routing::SSE2Frame {}; });
}

template <typename PeakAt>
void Meter::measure (int numFrames, PeakAt&& peakAt) noexcept
{
    if (! isEnabled())
        return;

    // resetPeaks() clears the atomics itself, but a block being measured may then store its older
    // peaks over the zeros; the flag makes the next block clear them again. While the meter is
    // disabled the request stays pending.
    if (resetRequested.exchange (false))
    {
        fallingRight = 0.0;
        fallingLeft = 0.0;
        heldRight = 0.0;
        heldLeft = 0.0;
    }

    const double step = getFallStep();
    double fallR = fallingRight.load (std::memory_order_relaxed), fallL = fallingLeft.load (std::memory_order_relaxed);
    double holdR = heldRight.load (std::memory_order_relaxed), holdL = heldLeft.load (std::memory_order_relaxed);

    for (int i = 0; i < numFrames; ++i)
    {
        const auto frame = peakAt (i);
        const double r = std::abs (frame.right);
        const double l = std::abs (frame.left);
        // With a peak of 0.5 and a step of 0.1, a sample of 0.2 leaves 0.4, while one of 0.9 lifts
        // the peak to 0.9 at once.
        fallR = std::max ({ fallR - step, 0.0, r });
        fallL = std::max ({ fallL - step, 0.0, l });
        holdR = std::max (holdR, r);
        holdL = std::max (holdL, l);
    }

    // This has to come before the stores, which overwrite the values it compares with.
    const bool moved = fallR != fallingRight.load (std::memory_order_relaxed) || fallL != fallingLeft.load (std::memory_order_relaxed)
                    || holdR != heldRight.load (std::memory_order_relaxed) || holdL != heldLeft.load (std::memory_order_relaxed);

    fallingRight.store (fallR, std::memory_order_relaxed);
    fallingLeft.store (fallL, std::memory_order_relaxed);
    heldRight.store (holdR, std::memory_order_relaxed);
    heldLeft.store (holdL, std::memory_order_relaxed);

    // Resting views look again.
    if (moved && wakeOnChange.load (std::memory_order_relaxed) && wakeOnChange.exchange (false, std::memory_order_acq_rel))
        core::PendingWork::request();
}

void Meter::setFallTime (double x) noexcept
{
    // At 44100 the step is 1/44100 per frame; zero, negative, infinite and NaN inputs give 0.
    fallStep.store (x > 0.0 && std::isfinite (x) ? 1.0 / x : 0.0);
}

void Meter::resetPeaks() noexcept
{
    fallingRight = 0.0;
    fallingLeft = 0.0;
    heldRight = 0.0;
    heldLeft = 0.0;
    resetRequested = true;
}

routing::SSE2Frame Meter::getFallingPeak() const noexcept
{
    return { fallingRight.load(), fallingLeft.load() };
}

routing::SSE2Frame Meter::getHeldMaximum() const noexcept
{
    return { heldRight.load(), heldLeft.load() };
}

} // namespace tarq::fx
