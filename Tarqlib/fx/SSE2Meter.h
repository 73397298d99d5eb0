// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/StepWhileMoving.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tarq::fx
{

/** The two-channel gain meter that dynamics effects own: their processing raises a linear peak
    pair, and a 20 ms timer turns it into two smoothed dB readings, "gain1" (channel 0, the left
    channel) and "gain2" (channel 1), display-only gauges. The timer rests once a step changes
    nothing (silence, the display settled) and a raise starts it again. The display rises fast (0.333) and
    falls slowly (0.0666); once it is within 0.5 dB of the peak, the stored peak drops by 10 dB
    per period unless the owner raises it again.

    Threading: raisePeak() [audio thread] and the steps [message thread] share the peak pair
    through atomics without a lock: a raise that lands between the timer's read and write is
    lost for that period. A peak that is not finite is never stored.
*/
class SSE2Meter
{
public:
    /** Both slots zero and shown, the timer started. */
    SSE2Meter();
    ~SSE2Meter();

    /** Peak and display zero (0 dB), shown at once; the next update() steps from there.
        [message thread] */
    void reset();

    /** Raises the peak lane by lane to the frame (right, left); lanes that are not finite are
        dropped. [audio thread] */
    void raisePeak (const routing::SSE2Frame& frame) noexcept;

    /** The timer's step, callable directly (tests). [message thread] */
    void update();

    /** The stored peak and the displayed dB pair, right lane first as in frames. */
    routing::SSE2Frame getPeak() const noexcept;
    routing::SSE2Frame getDisplayed() const noexcept        { return displayed; }

    core::DBParameter& getGain1() noexcept                  { return gain1; }
    core::DBParameter& getGain2() noexcept                  { return gain2; }

    void setName (const juce::String& newName)              { name = newName; }
    const juce::String& getName() const noexcept            { return name; }

    /** Whether the timer steps (it rests while nothing moves). */
    bool isStepping() const noexcept                        { return stepping.isStepping(); }

private:
    /** update(), answering whether it changed anything. */
    bool step();
    void showDisplayed();

    std::atomic<double> peakRight { 0.0 }, peakLeft { 0.0 };
    routing::SSE2Frame displayed;
    core::DBParameter gain1 { "gain1", -128.0, 128.0, 0.0 };
    core::DBParameter gain2 { "gain2", -128.0, 128.0, 0.0 };
    juce::String name;
    core::StepWhileMoving stepping { [this] { return step(); }, 20 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSE2Meter)
};

} // namespace tarq::fx
