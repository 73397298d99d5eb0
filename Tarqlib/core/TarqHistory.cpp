// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqHistory.h"

#include "LockRanks.h"

namespace tarq::core
{

TarqHistory::TarqHistory (juce::CriticalSection* lockToUse)
    : juce::UndoManager (30000, 30),
      lock (lockToUse != nullptr ? lockToUse : &ownLock)
{
}

TarqHistory::~TarqHistory()
{
    masterReference.clear();
}

void TarqHistory::beginNewTransaction (const juce::String& actionName)
{
    transactionName = actionName;
    juce::UndoManager::beginNewTransaction (actionName);
}

void TarqHistory::beginNewTransaction()
{
    beginNewTransaction (juce::String());
}

namespace
{
    // The number of undo() and redo() calls running; message thread only.
    int replayDepth = 0;

    struct ScopedReplay
    {
        ScopedReplay()  { ++replayDepth; }
        ~ScopedReplay() { --replayDepth; }
    };
}

bool TarqHistory::isAnyUndoingOrRedoing() noexcept
{
    return replayDepth > 0;
}

namespace
{
    /** Holds an action of the history: its replays run under the history's lock unless it
        replays without one. */
    class LockedReplay : public juce::UndoableAction
    {
    public:
        LockedReplay (juce::UndoableAction* actionToKeep, juce::CriticalSection& lockToTake)
            : action (actionToKeep), lock (lockToTake) {}

        bool perform() override
        {
            // The first perform belongs to the edit that made the action.
            if (replayDepth == 0)
                return action->perform();

            return replay ([this] { return action->perform(); });
        }

        bool undo() override                    { return replay ([this] { return action->undo(); }); }
        int getSizeInUnits() override           { return action->getSizeInUnits(); }

        juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
        {
            auto* other = dynamic_cast<LockedReplay*> (next);

            if (other == nullptr)
                return nullptr;

            if (auto* coalesced = action->createCoalescedAction (other->action.get()))
                return new LockedReplay (coalesced, lock);

            return nullptr;
        }

    private:
        template <typename Step>
        bool replay (Step&& step)
        {
            if (auto* lockFree = dynamic_cast<LockFreeReplay*> (action.get()); lockFree != nullptr && lockFree->canReplayWithoutLock())
                return step();

            const ScopedRankedLock sl (lock, LockRank::frame);
            return step();
        }

        std::unique_ptr<juce::UndoableAction> action;
        juce::CriticalSection& lock;
    };
}

bool TarqHistory::perform (juce::UndoableAction* action)
{
    if (action == nullptr)
        return false;

    return juce::UndoManager::perform (new LockedReplay (action, *lock));
}

bool TarqHistory::perform (juce::UndoableAction* action, const juce::String& actionName)
{
    if (! perform (action))
        return false;

    if (actionName.isNotEmpty())
        setCurrentTransactionName (actionName);

    return true;
}

bool TarqHistory::undo()
{
    if (! canUndo())
        return false;

    {
        const ScopedReplay replay;
        juce::UndoManager::undo();
    }

    keepTransactionName();

    // A step that failed has cleared the history; a step that worked left itself to redo.
    return canRedo();
}

bool TarqHistory::redo()
{
    if (! canRedo())
        return false;

    {
        const ScopedReplay replay;
        juce::UndoManager::redo();
    }

    keepTransactionName();
    return canUndo();
}

void TarqHistory::clearUndoHistory()
{
    juce::UndoManager::clearUndoHistory();
    trashList.deleteAllItems();
}

void TarqHistory::keepTransactionName()
{
    // The framework has begun an unnamed transaction after the step.
    juce::UndoManager::beginNewTransaction (transactionName);
}

} // namespace tarq::core
