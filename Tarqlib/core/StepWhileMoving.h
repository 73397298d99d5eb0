// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PendingWork.h"

#include <atomic>
#include <functional>

namespace tarq::core
{

/** A periodic message-thread step (a gauge that decays, a meter's smoothing) that runs only while
    it changes something. The step answers whether it changed anything; after one that changed
    nothing the timer stops, and the thread that stores new input calls wake(), which starts it
    again through PendingWork. A step that changes nothing leaves everything as it was, so the
    steps skipped meanwhile would have changed nothing either.

    Threading: wake() [any thread, real time]; construction, destruction and the steps [message
    thread].
*/
class StepWhileMoving : private juce::Timer,
                        private PendingWork::Client
{
public:
    /** Starts stepping at once. */
    StepWhileMoving (std::function<bool()> step, int periodMs);
    ~StepWhileMoving() override;

    /** After storing input that the step will see: has the steps run again when they rest. */
    void wake() noexcept;

    bool isStepping() const noexcept            { return isTimerRunning(); }

    /** One step now, as the timer's (tests). */
    void stepNow()                              { timerCallback(); }

private:
    void timerCallback() override;
    void deliverPendingWork() override;

    std::function<bool()> step;
    const int periodMs;
    std::atomic<bool> resting { false }, woken { false };
};

} // namespace tarq::core
