// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/PercentageParameter.h"

#include <atomic>

namespace tarq::routing
{

/** A one-pole low-pass that smooths a control value at audio rate:
    y[n] = coefficientA y[n-1] + coefficientB x[n], with coefficientB = 44100 / rate * speed
    and coefficientA = 1 - coefficientB. Scaling by the rate makes one speed smooth about equally
    fast at every rate; coefficientB is kept within [0, 1], so below 44.1 kHz a high speed means
    no smoothing rather than an unstable filter. Speed 0 gives coefficientA exactly 1, which
    owners read as "smoothing off".

    The speed is the user-visible percentage parameter "speed" (0 to 1, default 0), whose
    recalculator is the smoother: every change of it (edits, undo, XML) recomputes the
    coefficients. Owners run the step themselves inside their rendering loops (process(), or the
    coefficients).

    Threading: speed changes [message thread] and setSampleRate() [preparation] write the
    coefficients; the audio thread reads them and owns the state.
*/
class DeZipper : public core::ParamaterRecalculator
{
public:
    DeZipper();
    ~DeZipper() override;

    /** The "speed" parameter; owners persist and show it. */
    core::PercentageParameter& getSpeedParameter() noexcept         { return speed; }
    const core::PercentageParameter& getSpeedParameter() const noexcept { return speed; }

    /** Sets the speed parameter (clamped to 0..1, no undo step), which recalculates. A NaN is
        ignored. [message thread] */
    void setSpeed (double newSpeed);
    double getSpeed() const noexcept                    { return speed.getValue(); }

    /** Stores the host rate and recalculates; rates that are not positive and finite are
        ignored. [preparation] */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept               { return sampleRate.load (std::memory_order_relaxed); }

    /** Works out the coefficients from the speed and the rate; called by the speed parameter
        after every change. Subclasses may smooth their own way. */
    void recalculate (core::Parameter* changedParameter) override;

    /** The feedback coefficient, 1 - coefficientB; 1 until the first calculation. */
    double getCoefficientA() const noexcept             { return coefficientA.load (std::memory_order_relaxed); }

    /** The input coefficient, 0 until the first calculation. */
    double getCoefficientB() const noexcept             { return coefficientB.load (std::memory_order_relaxed); }

    /** Whether the step changes anything (coefficientA is not 1). [audio thread] */
    bool isSmoothing() const noexcept                   { return getCoefficientA() != 1.0; }

    /** One step towards the input; answers the new state. [audio thread] */
    double process (double input) noexcept
    {
        state = getCoefficientA() * state + getCoefficientB() * input;
        return state;
    }

    double state = 0.0;     // the smoothed value, owned by the audio thread

protected:
    void setCoefficients (double newCoefficientB) noexcept;

private:
    core::PercentageParameter speed { "speed", 0.0, 0.0, 1.0 };
    std::atomic<double> coefficientA { 1.0 };
    std::atomic<double> coefficientB { 0.0 };
    std::atomic<double> sampleRate { 44100.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeZipper)
};

} // namespace tarq::routing
