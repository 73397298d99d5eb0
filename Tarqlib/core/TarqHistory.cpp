// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqHistory.h"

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
