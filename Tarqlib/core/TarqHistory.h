// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OwnedList.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::core
{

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
    - perform() is the framework's: while an undo or redo runs it refuses the action (and deletes
      it), so undo and redo steps change the model without a history (MoveListItem,
      XmlAbleUndoableAction) and hooks called during them get none.

    Actions hold weak references only; one whose object has gone answers false and does nothing.
    Every action counts 10 units; the history keeps at most 30000 units but never fewer than 30
    transactions.

    Threading: [message thread] only. The lock is offered to callers (history buttons undo under
    it); no operation here takes it.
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
