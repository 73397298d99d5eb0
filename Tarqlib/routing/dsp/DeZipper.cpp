// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeZipper.h"

#include <cmath>

namespace tarq::routing
{

namespace
{
    constexpr double referenceRate = 44100.0;
}

void DeZipper::setSpeed (double newSpeed) noexcept
{
    speed.store (newSpeed, std::memory_order_relaxed);
    recalculate();
}

void DeZipper::setSampleRate (double newSampleRate) noexcept
{
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate.store (newSampleRate, std::memory_order_relaxed);

    recalculate();
}

void DeZipper::recalculate() noexcept
{
    setCoefficients (referenceRate / getSampleRate() * getSpeed());
}

void DeZipper::setCoefficients (double newCoefficientB) noexcept
{
    // Above 1 the step overshoots and rings (above 2 it diverges); a NaN speed counts as 0.
    const double b = newCoefficientB > 1.0 ? 1.0 : (newCoefficientB >= 0.0 ? newCoefficientB : 0.0);
    coefficientB.store (b, std::memory_order_relaxed);
    coefficientA.store (1.0 - b, std::memory_order_relaxed);
}

} // namespace tarq::routing
