// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeZipper.h"

#include <cmath>

namespace tarq::routing
{

namespace
{
    constexpr double referenceRate = 44100.0;
}

DeZipper::DeZipper()
{
    speed.setIconName ("clock");
    speed.setRecalculator (this);
}

DeZipper::~DeZipper()
{
    speed.setRecalculator (nullptr);
}

void DeZipper::setSpeed (double newSpeed)
{
    speed.setValue (newSpeed, nullptr);
}

void DeZipper::setSampleRate (double newSampleRate)
{
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate.store (newSampleRate, std::memory_order_relaxed);

    recalculate (&speed);
}

void DeZipper::recalculate (core::Parameter*)
{
    setCoefficients (referenceRate / getSampleRate() * speed.getValue());
}

void DeZipper::setCoefficients (double newCoefficientB) noexcept
{
    // Above 1 the step overshoots and rings (above 2 it diverges); a NaN counts as 0. Restored
    // speeds are taken unclamped, so this is the one place that keeps the filter stable.
    const double b = newCoefficientB > 1.0 ? 1.0 : (newCoefficientB >= 0.0 ? newCoefficientB : 0.0);
    coefficientB.store (b, std::memory_order_relaxed);
    coefficientA.store (1.0 - b, std::memory_order_relaxed);
}

} // namespace tarq::routing
