// SPDX-License-Identifier: GPL-3.0-or-later
#include "StepWhileMoving.h"

namespace tarq::core
{

// Runs a step on a timer until it reports no change, then rests. A wake only sets flags and
// requests pending work; the delivery restarts the timer.
StepWhileMoving::StepWhileMoving (std::function<bool()> stepToRun, int period)
    : step (std::move (stepToRun)), periodMs (period)
{
    PendingWork::addClient (this);
    startTimer (periodMs);
}

StepWhileMoving::~StepWhileMoving()
{
    stopTimer();
    PendingWork::removeClient (this);
}

void StepWhileMoving::wake() noexcept
{
    // The plain load keeps calls cheap while stepping; the exchange lets just one of several
    // simultaneous callers post the request.
    if (resting.load (std::memory_order_relaxed) && resting.exchange (false, std::memory_order_acq_rel))
    {
        woken.store (true, std::memory_order_release);
        PendingWork::request();
    }
}

void StepWhileMoving::timerCallback()
{
    if (step != nullptr && step())
        return;

    stopTimer();
    resting.store (true, std::memory_order_release);
}

void StepWhileMoving::deliverPendingWork()
{
    if (woken.exchange (false, std::memory_order_acq_rel) && ! isTimerRunning())
        startTimer (periodMs);
}

} // namespace tarq::core
