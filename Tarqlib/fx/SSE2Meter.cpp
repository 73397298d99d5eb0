// SPDX-License-Identifier: GPL-3.0-or-later
#include "SSE2Meter.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace tarq::fx
{

namespace
{
    void makeGauge (core::DBParameter& p)
    {
        p.setStyleName ("gauge");
        p.setIndicatorFlag (true);
        p.setIndicatorOnce();
        p.disableUndo();
    }

    bool raiseLane (std::atomic<double>& peak, double value) noexcept
    {
        if (! (std::isfinite (value) && value > peak.load (std::memory_order_relaxed)))
            return false;

        peak.store (value, std::memory_order_relaxed);
        return true;
    }

    /** One lane of the display step: answers the new stored peak. */
    double stepLane (double peak, double& shown)
    {
        if (! std::isfinite (peak))
            peak = 0.0;

        const double level = 20.0 * std::log10 (std::max (peak, 1.0e-200));
        const double c = level < shown ? 0.0666 : 0.333;
        shown = c * level + (1.0 - c) * shown;

        if (! std::isfinite (shown))
            shown = level;

        const double next = level < shown + 0.5 ? std::pow (10.0, (level - 10.0) / 20.0) : std::pow (10.0, level / 20.0);

        // Below the floor the peak is silence.
        return next < 1.0e-200 ? 0.0 : next;
    }
}

SSE2Meter::SSE2Meter()
{
    makeGauge (gain1);
    makeGauge (gain2);
    reset();
}

SSE2Meter::~SSE2Meter() = default;

void SSE2Meter::reset()
{
    peakRight.store (0.0, std::memory_order_relaxed);
    peakLeft.store (0.0, std::memory_order_relaxed);
    displayed = {};
    showDisplayed();
}

void SSE2Meter::raisePeak (const routing::SSE2Frame& frame) noexcept
{
    const bool right = raiseLane (peakRight, frame.right);
    const bool left = raiseLane (peakLeft, frame.left);

    if (right || left)
        stepping.wake();
}

routing::SSE2Frame SSE2Meter::getPeak() const noexcept
{
    return { peakRight.load (std::memory_order_relaxed), peakLeft.load (std::memory_order_relaxed) };
}

void SSE2Meter::update()
{
    peakLeft.store (stepLane (peakLeft.load (std::memory_order_relaxed), displayed.left), std::memory_order_relaxed);
    peakRight.store (stepLane (peakRight.load (std::memory_order_relaxed), displayed.right), std::memory_order_relaxed);
    showDisplayed();
}

bool SSE2Meter::step()
{
    const auto peak = getPeak();
    const auto shown = displayed;
    const auto gains = std::make_pair (gain1.getValue(), gain2.getValue());
    update();
    const auto after = getPeak();

    // Bit for bit: a NaN that stays a NaN is no change either.
    const auto same = [] (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; };

    return ! (same (peak.right, after.right) && same (peak.left, after.left)
              && same (shown.right, displayed.right) && same (shown.left, displayed.left)
              && same (gains.first, gain1.getValue()) && same (gains.second, gain2.getValue()));
}

void SSE2Meter::showDisplayed()
{
    // Limited to the gauges' ranges here: a level below a gauge's floor, fed on every tick in
    // silence, then finds the gauge already there and sends nothing.
    gain1.setValue (juce::jlimit (gain1.getMinimum(), gain1.getMaximum(), displayed.left), nullptr);
    gain2.setValue (juce::jlimit (gain2.getMinimum(), gain2.getMaximum(), displayed.right), nullptr);
}

} // namespace tarq::fx
