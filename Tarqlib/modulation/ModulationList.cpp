// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationList.h"

#include "ModulationTarget.h"

namespace tarq::modulation
{

ModulationList::~ModulationList()
{
    masterReference.clear();
}

void ModulationList::addWaitingTarget (ModulationTarget* target)
{
    if (target != nullptr)
        waitingTargets.addIfNotAlreadyThere (target);
}

void ModulationList::removeWaitingTarget (ModulationTarget* target)
{
    waitingTargets.removeAllInstancesOf (target);

    if (retryDepth > 0)
        removedDuringRetry.addIfNotAlreadyThere (target);
}

void ModulationList::retryWaitingTargets (int restoreMode, core::TarqHistory* history)
{
    const auto retrying = waitingTargets;
    waitingTargets.clearQuick();
    ++retryDepth;

    for (int i = retrying.size(); --i >= 0;)
    {
        auto* target = retrying.getUnchecked (i);

        if (! removedDuringRetry.contains (target))
            target->resolvePendingModulations (restoreMode, history);
    }

    if (--retryDepth == 0)
        removedDuringRetry.clearQuick();
}

} // namespace tarq::modulation
