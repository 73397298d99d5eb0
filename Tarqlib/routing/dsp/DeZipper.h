// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace tarq::routing
{

/** A one-pole low-pass that smooths a control value at audio rate:
    y[n] = coefficientA y[n-1] + coefficientB x[n], with coefficientB = 44100 / rate * speed
    and coefficientA = 1 - coefficientB. Scaling by the rate makes one speed smooth about equally
    fast at every rate; coefficientB is kept within [0, 1], so below 44.1 kHz a high speed means
    no smoothing rather than an unstable filter. Speed 0 gives coefficientA exactly 1, which
    owners read as "smoothing off".

    Owners run the step themselves inside their rendering loops (process(), or the coefficients).

    Threading: setSpeed() [message thread] and setSampleRate() [preparation] write the
    coefficients; the audio thread reads them and owns the state.
*/
class DeZipper
{
public:
    DeZipper() = default;
    virtual ~DeZipper() = default;

    /** Stores the speed (0 to 1) and recalculates. The "speed" parameter calls this when it
        changes. */
    void setSpeed (double newSpeed) noexcept;
    double getSpeed() const noexcept                    { return speed.load (std::memory_order_relaxed); }

    /** Stores the host rate and recalculates; rates that are not positive and finite are
        ignored. [preparation] */
    void setSampleRate (double newSampleRate) noexcept;
    double getSampleRate() const noexcept               { return sampleRate.load (std::memory_order_relaxed); }

    /** Works out the coefficients from speed and rate; subclasses may smooth their own way. */
    virtual void recalculate() noexcept;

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
    std::atomic<double> speed { 0.0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> coefficientA { 1.0 };
    std::atomic<double> coefficientB { 0.0 };
};

} // namespace tarq::routing
