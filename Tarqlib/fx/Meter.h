// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ColouredObjects.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <atomic>

namespace tarq::fx
{

/** The stereo peak meter that buses and the EQ feed with the blocks they render: per channel a
    falling peak (lowered by the fall step every frame, never below 0) and a held maximum that
    only resetPeaks() clears. Nothing is measured while it is disabled.

    Threading: measureBlock() [audio thread] only stores atomics; the readers and the setters
    run on any thread (views poll from a timer). A reset asked for while a block is measured
    takes effect at the next block.
*/
class Meter : public core::SimpleColorableObject
{
public:
    /** Disabled, peaks at zero, no fall. */
    Meter();
    ~Meter() override;

    /** Runs the peaks over every frame of the block. [audio thread] */
    void measureBlock (const routing::SSE2Buffer& block) noexcept;

    /** measureBlock() of n silent frames, without reading any: a meter at rest stays as it is.
        [audio thread] */
    void measureSilence (int numFrames) noexcept;

    /** The fall step becomes 1 / x: with x the sample rate the peak falls by 1.0 per second.
        Values that are not positive stop the fall. */
    void setFallTime (double x) noexcept;
    double getFallStep() const noexcept                 { return fallStep.load (std::memory_order_relaxed); }

    /** Clears both peaks of both channels. */
    void resetPeaks() noexcept;

    void setEnabled (bool shouldMeasure) noexcept       { enabled.store (shouldMeasure); }
    bool isEnabled() const noexcept                     { return enabled.load(); }

    /** The falling peaks and the held maxima, right channel first as in every frame. */
    routing::SSE2Frame getFallingPeak() const noexcept;
    routing::SSE2Frame getHeldMaximum() const noexcept;

    /** The views that show the meter: it measures while at least one is open (the first enables
        it, the last one to go disables it). [message thread] */
    void addViewer() noexcept               { if (++viewers == 1) setEnabled (true); }
    void removeViewer() noexcept            { if (viewers > 0 && --viewers == 0) setEnabled (false); }
    int getNumViewers() const noexcept      { return viewers; }

    /** Views that stop looking while nothing moves ask to be woken when something does: the
        first block after this that changes a value asks the message thread to deliver
        (core::PendingWork), once. [any thread] */
    void wakeViewsOnChange() noexcept       { wakeOnChange.store (true, std::memory_order_release); }
    bool willWakeViews() const noexcept     { return wakeOnChange.load (std::memory_order_acquire); }

    /** A value that the meter's view keeps with the meter (50 at construction). */
    double getViewValue() const noexcept                { return viewValue; }
    void setViewValue (double newValue) noexcept        { viewValue = newValue; }

private:
    template <typename PeakAt>
    void measure (int numFrames, PeakAt&& peakAt) noexcept;

    std::atomic<bool> enabled { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> wakeOnChange { false };
    std::atomic<double> fallStep { 0.0 };
    std::atomic<double> fallingRight { 0.0 }, fallingLeft { 0.0 };
    std::atomic<double> heldRight { 0.0 }, heldLeft { 0.0 };
    double viewValue = 50.0;
    int viewers = 0;                        // message thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (Meter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};

} // namespace tarq::fx
