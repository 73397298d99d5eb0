// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OwnedList.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::core
{

/** An undo step whose replay (undo, redo) can do without its history's lock: what it changes
    exchanges what the audio thread reads under locks of its own, and makes ready or lets go of
    its objects outside them. Asked at each replay, since that may depend on what still lives. */
class LockFreeReplay
{
public:
    virtual ~LockFreeReplay() = default;

    /** Whether this replay needs no lock of the history's. [message thread] */
    virtual bool canReplayWithoutLock() const = 0;
};

/** The undo history of one frame: the framework's undo manager with a trash that keeps removed
    list items alive for undo, and the lock it was built with.

    Call the operations below through a TarqHistory (they hide the framework's non-virtual ones;
    through a juce::UndoManager reference the framework's own run):
    - A transaction's name stays until the next beginNewTransaction(): after an undo or redo the
      framework opens a new transaction for the next action, and that one carries the name last
      begun instead of none. Actions performed without a new beginNewTransaction() join the
      current transaction, so a caller that wants one undo step per gesture begins it once and
      performs each change (a parameter never begins a transaction itself).
    - undo() and redo() answer false when a step failed (its object has gone); the framework then
      clears the history, but not the trash.
    - clearUndoHistory() also deletes every item of the trash.
    - perform() keeps the framework's rules: while an undo or redo runs it refuses the action (and
      deletes it), so undo and redo steps change the model without a history (MoveListItem,
      XmlAbleUndoableAction) and hooks called during them get none.
    - Undo and redo hold the history's lock (the frame's audio-block lock) for each replayed
      action only, and not at all for an action that replays without it (LockFreeReplay): a
      step made of such actions never stops the audio block. Callers take no lock around them.
      The first perform of an action runs under whatever its caller holds, as before.

    Actions hold weak references only; one whose object has gone answers false and does nothing.
    Every action counts 10 units; the history keeps at most 30000 units but never fewer than 30
    transactions.

    Threading: [message thread] only. Undo and redo take the lock for the replayed actions that
    need it; nothing else here takes it.
*/
class TarqHistory : public juce::UndoManager
{
public:
    /** The lock is the frame's audio-block lock; null uses a lock of the history's own. */
    explicit TarqHistory (juce::CriticalSection* lockToUse = nullptr);
    ~TarqHistory() override;

    /** The next performed action opens a new transaction with this name (shown by the history
        buttons). */
    void beginNewTransaction (const juce::String& actionName);
    void beginNewTransaction();

    /** Performs the action as the framework does (a name given renames the current
        transaction), kept so that its replays take the history's lock unless it replays without
        one. */
    bool perform (juce::UndoableAction* action);
    bool perform (juce::UndoableAction* action, const juce::String& actionName);

    /** Undoes the last transaction; false when there was none or a step failed. */
    bool undo();

    /** Redoes the next transaction; false when there was none or a step failed. */
    bool redo();

    /** Whether an undo() or redo() of any history is running right now (its steps are replaying
        changes, which listeners should not answer with changes of their own). [message thread] */
    static bool isAnyUndoingOrRedoing() noexcept;

    /** Forgets every transaction and deletes the trashed items, last first. */
    void clearUndoHistory();

    /** Where removed items wait for undo. */
    TrashList& getTrashList()                                      { return trashList; }

    /** The lock given at construction, or the history's own. */
    juce::CriticalSection& getLock()                               { return *lock; }

private:
    void keepTransactionName();

    juce::CriticalSection ownLock;
    juce::CriticalSection* lock;
    TrashList trashList;
    juce::String transactionName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TarqHistory)
    JUCE_DECLARE_NON_COPYABLE (TarqHistory)
};

} // namespace tarq::core
