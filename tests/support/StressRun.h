// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarq::test
{

/** The length of a stress loop that edits while other threads render: it goes on until its
    time has passed and the other threads have done what the test needs of them, so that a busy
    machine only makes it longer. The safety limit ends it if they never do (and the test's
    checks of what they did then fail). */
class StressRun
{
public:
    StressRun (int durationMs, std::function<bool()> enoughDone, int safetyLimitMs = 60000);

    /** Whether the loop goes on. */
    bool goesOn() const;

private:
    std::function<bool()> hasDoneEnough;
    double endMs, giveUpMs;
};

} // namespace tarq::test
