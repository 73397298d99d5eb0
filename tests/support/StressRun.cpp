// SPDX-License-Identifier: GPL-3.0-or-later
#include "StressRun.h"

namespace tarq::test
{

StressRun::StressRun (int durationMs, std::function<bool()> enoughDone, int safetyLimitMs)
    : hasDoneEnough (std::move (enoughDone)),
      endMs (juce::Time::getMillisecondCounterHiRes() + durationMs),
      giveUpMs (juce::Time::getMillisecondCounterHiRes() + juce::jmax (durationMs, safetyLimitMs))
{
}

bool StressRun::goesOn() const
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The condition is asked only after the planned time has passed. With 500 ms and the default
    // limit, it is first asked at 500 ms and no longer from 60000 ms.
    return now < endMs || (now < giveUpMs && ! hasDoneEnough());
}

} // namespace tarq::test
