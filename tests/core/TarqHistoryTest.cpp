// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListTestItems.h"

#include "Tarqlib/core/CopyableUndoableAction.h"
#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/MoveListItem.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlAbleUndoableAction.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarq::core;
using tarq::test::HistoryHolder;
using tarq::test::namesOf;
using tarq::test::NoItemLeftBehind;
using tarq::test::TestItem;
using tarq::test::TestList;

namespace
{
    /** Sets an int, undoably. */
    class SetInt : public juce::UndoableAction
    {
    public:
        // The old value is taken at construction, not in perform(), so an action must be made
        // right before it is performed. The int is held by reference and has to outlive the
        // history that keeps the action.
        SetInt (int& t, int v) : target (t), oldValue (t), newValue (v) {}
        bool perform() override  { target = newValue; return true; }
        bool undo() override     { target = oldValue; return true; }

    private:
        int& target;
        int oldValue, newValue;
    };
}

TEST (TarqHistory, AddThenUndoTrashesTheItemAndRedoAppendsIt)
{
    // Declared first and therefore destroyed last, after the list and the history have deleted
    // their items. Keep it on the first line of a test, or items still owned by later locals would
    // count as left behind.
    NoItemLeftBehind check;
    TarqHistory history;
    TestList list;
    list.addNamed ({ "a", "b" });

    history.beginNewTransaction ("add item");
    auto* added = dynamic_cast<TestItem*> (list.addNewItem (&history));
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (namesOf (list), "a b new 1");
    EXPECT_EQ (history.getUndoDescription(), "add item");

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (namesOf (list), "a b");
    // Undoing an add does not delete the item. It changes owner to the trash list, so the pointer
    // stays valid and a redo can bring the same object back.
    EXPECT_EQ (added->getList(), &history.getTrashList());
    EXPECT_EQ (added->trashings, 1);
    EXPECT_EQ (history.getRedoDescription(), "add item");

    // A move without a history is not recorded, so it leaves the redo step intact. The list
    // becomes "b a" before the redo puts the item at its end.
    list.item (0)->moveToList (&list, -1, nullptr);
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (namesOf (list), "b a new 1");
    EXPECT_EQ (history.getTrashList().getNumItems(), 0);
}

TEST (TarqHistory, RemovingKeepsTheLockedItemAndUndoRestoresTheOldIndices)
{
    NoItemLeftBehind check;
    TarqHistory history;
    TestList list;
    list.addNamed ({ "a", "b", "c", "d", "e" });
    list.item (2)->locked = true;
    list.getSelection().addToSelection (list.getItem (1));
    list.getSelection().addToSelection (list.getItem (3));

    history.beginNewTransaction ("clear list");
    // Items go from last to first, passing over the locked "c", so the trash receives e, d, b, a.
    // The undo runs backwards and inserts a at 0, b at 1, d at 3 and e at 4. Each index fits again
    // because the items before it are already back.
    list.removeItems (&history);

    EXPECT_EQ (namesOf (list), "c");
    // Both selected items were removed, and a removed item must not stay in the selection.
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);
    EXPECT_EQ (namesOf (history.getTrashList()), "e d b a");  // the last item went first

    for (int i = 0; i < history.getTrashList().getNumItems(); ++i)
    {
        auto* trashed = dynamic_cast<TestItem*> (history.getTrashList().getItem (i));
        // Each hook runs once per item, even though removing goes through the history.
        EXPECT_EQ (trashed->aboutToTrash, 1);
        EXPECT_EQ (trashed->trashings, 1);
    }

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (namesOf (list), "a b c d e");
    EXPECT_EQ (history.getTrashList().getNumItems(), 0);

    EXPECT_TRUE (history.redo());
    EXPECT_EQ (namesOf (list), "c");
}

TEST (TarqHistory, ClearingDeletesTheTrash)
{
    NoItemLeftBehind check;
    TarqHistory history;
    TestList list;
    list.addNamed ({ "a", "b", "c" });
    list.item (0)->locked = true;
    // Counted with all three items in the list. The locked "a" survives the removal, so "b" and
    // "c" are the two that vanish when the history is cleared.
    const int aliveBefore = TestItem::alive;

    list.removeItems (&history);
    EXPECT_EQ (TestItem::alive, aliveBefore);  // trashed, not deleted

    // The trash lives only as long as the actions that could bring its items back, so clearing the
    // undo steps deletes the trashed items too.
    history.clearUndoHistory();
    EXPECT_EQ (TestItem::alive, aliveBefore - 2);
    EXPECT_EQ (history.getTrashList().getNumItems(), 0);
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.undo());
    EXPECT_EQ (namesOf (list), "a");
}

TEST (TarqHistory, DestroyingTheHistoryDeletesTheTrashAndLeavesListsAlone)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b" });

    {
        // The inner block ends the history before the list. Its trash, holding "a", goes with it,
        // while "b" belongs to the list and must stay, although an action in the history refers to
        // it.
        TarqHistory history;
        list.item (0)->moveToTrash (&history);
        list.item (0)->moveToList (&list, 0, &history);  // a move inside the list, still undoable
        EXPECT_EQ (history.getTrashList().getNumItems(), 1);
    }

    EXPECT_EQ (namesOf (list), "b");
}

TEST (TarqHistory, UndoingTheMoveOfADeletedItemFailsAndClearsTheHistory)
{
    NoItemLeftBehind check;
    TarqHistory history;
    TestList from, to;
    from.addNamed ({ "a" });

    from.item (0)->moveToList (&to, -1, &history);
    // The undo stack still holds the move of an item that no longer exists. The action has to
    // notice this and answer false, and a failed undo empties both the undo and the redo stack.
    to.removeItems (nullptr);  // deleted without history

    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
}

TEST (MoveListItem, LeavesTheItemInPlaceWhenAListHasGone)
{
    NoItemLeftBehind check;

    {
        SCOPED_TRACE ("target gone before a redo");
        TarqHistory history;
        TestList from;
        from.addNamed ({ "a" });
        // Held by pointer so that the list can be destroyed while the history still has a move
        // that names it.
        auto to = std::make_unique<TestList>();
        auto* a = from.item (0);

        a->moveToList (to.get(), -1, &history);
        EXPECT_TRUE (history.undo());
        // After the undo the item is back in its old list, so it does not die with the target. The
        // redo then finds no target and must leave the item where it is.
        to.reset();

        EXPECT_FALSE (history.redo());
        EXPECT_EQ (a->getList(), &from);
        EXPECT_EQ (namesOf (from), "a");
    }

    {
        SCOPED_TRACE ("old list gone before an undo");
        TarqHistory history;
        auto from = std::make_unique<TestList>();
        from->addNamed ({ "a" });
        TestList to;
        auto* a = from->item (0);

        a->moveToList (&to, -1, &history);
        // The item already belongs to the other list, so the old list is empty when it goes. The
        // undo has nowhere to put the item and must not take it out of its present owner.
        from.reset();

        EXPECT_FALSE (history.undo());
        EXPECT_EQ (a->getList(), &to);
        EXPECT_EQ (namesOf (to), "a");
    }

    {
        SCOPED_TRACE ("target gone before the first perform");
        TarqHistory history;
        TestList from;
        from.addNamed ({ "a" });
        auto to = std::make_unique<TestList>();
        // Building the action moves nothing. That leaves room to destroy the target between
        // construction and the first perform().
        auto* action = new MoveListItem (*from.item (0), to.get(), history, -1);
        to.reset();

        EXPECT_FALSE (history.perform (action));  // dropped by the history
        EXPECT_FALSE (history.canUndo());
        EXPECT_EQ (namesOf (from), "a");
    }
}

TEST (MoveListItem, UndoesMovesInsideAndBetweenLists)
{
    NoItemLeftBehind check;
    TarqHistory history;
    TestList first, second;
    first.addNamed ({ "a", "b", "c" });

    struct Step { const char* name; std::function<void()> edit; const char* first; const char* second; };

    // Every step starts from the result of the one before, so the order of the rows matters.
    // Moving up from index 0 wraps to the end: "c b a" becomes "b a c". An index of -1 means the
    // end of the target list.
    const Step steps[] = {
        { "to -1 inside", [&] { first.item (0)->moveToList (&first, -1, &history); }, "b c a", "" },
        { "to the place it has", [&] { first.item (1)->moveToList (&first, 1, &history); }, "b c a", "" },
        { "up", [&] { first.item (1)->moveUp (&history); }, "c b a", "" },
        { "up from the top wraps", [&] { first.item (0)->moveUp (&history); }, "b a c", "" },
        { "down", [&] { first.item (0)->moveDown (&history); }, "a b c", "" },
        { "to another list", [&] { first.item (1)->moveToList (&second, 0, &history); }, "a c", "b" },
        { "all to another list", [&] { first.moveAllItemsTo (&second, &history); }, "", "b a c" },
        { "all to no list: the trash", [&] { second.moveAllItemsTo (nullptr, &history); }, "", "" },
    };

    // Entry i holds both lists as they were before step i, joined by "|". This is what the undo of
    // step i has to restore.
    juce::StringArray before;

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        before.add (namesOf (first) + "|" + namesOf (second));
        // One transaction per step keeps one undo equal to one row. This includes the move to the
        // place an item already has: were it not recorded, its undo would take back the row before
        // it and give "a b c" instead of "b c a".
        history.beginNewTransaction (step.name);
        step.edit();
        EXPECT_EQ (namesOf (first), step.first);
        EXPECT_EQ (namesOf (second), step.second);
    }

    EXPECT_EQ (history.getTrashList().getNumItems(), 3);

    // Counts down from the last row, since undo takes back the newest step first. With 8 rows, i
    // runs from 7 to 0.
    for (int i = (int) std::size (steps); --i >= 0;)
    {
        SCOPED_TRACE (juce::String ("undo ") + steps[i].name);
        EXPECT_TRUE (history.undo());
        EXPECT_EQ (namesOf (first) + "|" + namesOf (second), before[i]);
    }

    // Unlike moveToList(), which also moves when it is given no history, moveUp() does nothing
    // without one.
    first.item (0)->moveUp (nullptr);  // no history: no move
    EXPECT_EQ (namesOf (first), "a b c");
}

TEST (TarqHistory, EveryItemHasOneOwnerThroughAnySequence)
{
    NoItemLeftBehind check;
    // Held by pointer so that the end of the test can destroy it before the lists. As plain locals
    // they would go the other way round, the lists first.
    auto history = std::make_unique<TarqHistory>();
    std::unique_ptr<TestList> lists[] = { std::make_unique<TestList>(), std::make_unique<TestList>() };
    // The fixed seed makes every run take the same steps, so the step number in a failure message
    // can be reached again.
    juce::Random random (20240611);

    // Answers null for an empty list, which is why the cases test the pointer before using it.
    auto pick = [&] (TestList& list) -> TestItem*
    {
        return list.getNumItems() > 0 ? list.item (random.nextInt (list.getNumItems())) : nullptr;
    };

    for (int step = 0; step < 1000; ++step)
    {
        const int which = random.nextInt (2);
        auto& list = *lists[which];
        // May be the same list as the first one, so moves inside a list are covered as well.
        auto& other = *lists[random.nextInt (2)];

        // About one step in four begins a transaction, so an undo often has several actions to
        // take back together.
        if (random.nextInt (4) == 0)
            history->beginNewTransaction ("step " + juce::String (step));

        switch (random.nextInt (10))
        {
            case 0: case 1: list.addNewItem (history.get()); break;
            // The index runs from -1 to the size of the source list: with 3 items, nextInt (5) - 1
            // gives -1..3. As the target can be shorter, an index beyond its end occurs too.
            case 2: if (auto* i = pick (list)) i->moveToList (&other, random.nextInt (list.getNumItems() + 2) - 1, history.get()); break;
            case 3: if (auto* i = pick (list)) i->moveToTrash (history.get()); break;
            // Toggles the lock of one item before removing the rest, so that over time the lists
            // hold both locked and unlocked items.
            case 4:
                if (auto* i = pick (list))
                    i->locked = ! i->locked;

                list.removeItems (history.get());
                break;
            case 5: history->undo(); break;
            case 6: history->redo(); break;
            // Moves an item behind the history's back. Recorded indices and old lists then no
            // longer match, and later undo and redo steps have to cope with that.
            case 7: if (auto* i = pick (list)) i->moveToList (&other, -1, nullptr); break;
            // Kept rare, about 1 step in 80, so that the undo stack has time to grow between two
            // clearings.
            case 8: if (random.nextInt (8) == 0) history->clearUndoHistory(); break;
            case 9: if (random.nextInt (8) == 0) lists[which] = std::make_unique<TestList>(); break;  // its items die with it
        }

        std::set<ListItem*> seen;
        // Read afresh from the array, because case 9 may have replaced the list that the reference
        // above was bound to.
        const List* owners[] = { lists[0].get(), lists[1].get(), &history->getTrashList() };

        for (auto* owner : owners)
        {
            for (int i = 0; i < owner->getNumItems(); ++i)
            {
                auto* item = owner->getItem (i);
                ASSERT_EQ (item->getList(), owner) << "step " << step;
                // The insertion fails when the pointer is already in the set, which means that two
                // places list the same item.
                ASSERT_TRUE (seen.insert (item).second) << "listed twice at step " << step;
            }
        }

        // Compares the items found in an owner with those alive since the test began. An item that
        // was taken out of one list but never put into another makes the second number larger.
        ASSERT_EQ ((int) seen.size(), TestItem::alive - check.start) << "an item lost its owner at step " << step;
    }

    history.reset();  // with the undo stack still full
}

TEST (TarqHistory, TheTransactionNameStaysUntilTheNextBeginning)
{
    TarqHistory history;
    int gain = 0;

    history.beginNewTransaction ("change \"Gain\"");
    history.perform (new SetInt (gain, 1));
    history.perform (new SetInt (gain, 2));  // joins the transaction
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 2);

    // Both actions belong to one transaction and are undone in reverse: gain goes from 2 to 1 and
    // then to 0.
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (gain, 0);

    // After an undo the next action opens a new transaction, named as the caller began it.
    history.perform (new SetInt (gain, 3));
    // Joins the transaction that the action before it opened, so one undo brings gain from 4 back
    // to 0.
    history.perform (new SetInt (gain, 4));
    EXPECT_EQ (history.getUndoDescription(), "change \"Gain\"");
    // A new action after an undo discards the steps that could have been redone.
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 2);

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (gain, 0);
    EXPECT_FALSE (history.canUndo());
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (gain, 4);

    history.beginNewTransaction ("other");
    history.perform (new SetInt (gain, 5));
    EXPECT_EQ (history.getUndoDescription(), "other");
    // Descriptions are listed from the newest transaction to the oldest.
    EXPECT_EQ (history.getUndoDescriptions(), juce::StringArray ({ "other", "change \"Gain\"" }));
}

TEST (TarqHistory, KeepsTheLockItWasGiven)
{
    juce::CriticalSection frameLock;
    TarqHistory withLock (&frameLock), withoutLock;

    // The history refers to the very lock it was given and makes no copy. Without one, getLock()
    // still has to answer with some lock.
    EXPECT_EQ (&withLock.getLock(), &frameLock);
    EXPECT_NE (&withoutLock.getLock(), &frameLock);
}

TEST (XmlAbleList, RestoringWithAHistoryCanBeUndone)
{
    NoItemLeftBehind check;
    TarqHistory history;
    TestList list;
    auto element = juce::parseXML ("<testlist><testitem name=\"one\"/><testitem name=\"two\"/></testlist>");

    history.beginNewTransaction ("load");
    // The element is the list's own, not its parent, so it is read directly. Each item read is
    // added through the history and joins the transaction "load".
    list.readXmlAttributes (*element, 0, &history);
    EXPECT_EQ (namesOf (list), "one two");

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (namesOf (list), "");
    // The undo takes the last added item back first, so "two" reaches the trash before "one". The
    // redo runs forwards again and restores the original order.
    EXPECT_EQ (namesOf (history.getTrashList()), "two one");

    EXPECT_TRUE (history.redo());
    EXPECT_EQ (namesOf (list), "one two");
}

TEST (XmlAbleUndoableAction, SwapsTheStateButNeverTheId)
{
    TarqHistory history;
    TestItem target ("before", 1);
    const auto id = target.getId();

    juce::XmlElement state ("state");
    state.setAttribute ("name", "after");
    state.setAttribute ("value", 2);

    // The constructor records the present state of the target as the old state, so it must run
    // before the target is changed.
    auto* action = new XmlAbleUndoableAction (target, state, 0);
    state.setAttribute ("name", "changed later");  // the action keeps its own copy

    // The old state carries the target's own tag, while the new one is called "state". Only the
    // attributes count when a state is read back.
    EXPECT_EQ (action->getOldState().getTagName(), "testitem");
    EXPECT_EQ (action->getOldState().getStringAttribute ("name"), "before");
    // The old state leaves out the id, so an undo has none to read and the object stays findable
    // under the id it has.
    EXPECT_FALSE (action->getOldState().hasAttribute ("id"));

    history.beginNewTransaction ("load band");
    EXPECT_TRUE (history.perform (action));
    EXPECT_EQ (target.getName(), "after");
    EXPECT_EQ (target.value, 2);

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (target.getName(), "before");
    EXPECT_EQ (target.value, 1);

    EXPECT_TRUE (history.redo());
    EXPECT_EQ (target.getName(), "after");
    EXPECT_EQ (target.getId(), id);
}

TEST (XmlAbleUndoableAction, AnswersFalseWhenTheObjectHasGone)
{
    auto target = std::make_unique<TestItem> ("x");
    // The element is a temporary that ends with this statement, so the action depends on its own
    // copy. The target is watched, not owned, and both directions must fail once it has gone.
    XmlAbleUndoableAction action (*target, juce::XmlElement ("state"), 0);
    target.reset();

    EXPECT_FALSE (action.perform());
    EXPECT_FALSE (action.undo());
}

namespace
{
    struct KeyRange : public CopyableObject<KeyRange>
    {
        // Copies the range but not the two counters. They count hook calls on the live object, and
        // copying them would reset them with every state change.
        void copyFrom (const KeyRange& other) override  { low = other.low; high = other.high; }
        void undone() override                            { ++undos; }
        void redone() override                            { ++redos; }

        int low = 0, high = 127, undos = 0, redos = 0;
    };
}

TEST (CopyableUndoableAction, CopiesTheStatesAndCallsTheHooks)
{
    TarqHistory history;
    auto live = std::make_unique<KeyRange>();
    KeyRange before, after;
    after.low = 36;
    after.high = 48;

    history.beginNewTransaction ("region change");
    EXPECT_TRUE (history.perform (new CopyableUndoableAction<KeyRange> (*live, before, after)));
    after.low = 99;  // the action holds copies
    EXPECT_EQ (live->low, 36);
    // The first perform() calls redone() as well, so the counter stands at 1 before anything has
    // been undone.
    EXPECT_EQ (live->redos, 1);

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (live->low, 0);
    EXPECT_EQ (live->high, 127);
    EXPECT_EQ (live->undos, 1);

    EXPECT_TRUE (history.redo());
    EXPECT_EQ (live->high, 48);

    // The action does not own the live object. When that has gone, undo() answers false instead of
    // writing to it.
    live.reset();
    EXPECT_FALSE (history.undo());
}

TEST (HistorySource, IsFoundAmongTheParentsOnly)
{
    HistoryHolder holder;
    juce::Component child, grandChild, loose;
    holder.addChildComponent (child);
    // Gives the chain holder, child, grandChild. The search climbs from the component's parent, so
    // the grandchild finds the history two levels up.
    child.addChildComponent (grandChild);

    EXPECT_EQ (HistorySource::findHistory (nullptr), nullptr);
    EXPECT_EQ (HistorySource::findHistory (&holder), nullptr);  // not asked itself
    EXPECT_EQ (HistorySource::findHistory (&loose), nullptr);
    EXPECT_EQ (HistorySource::findHistory (&child), &holder.history);
    EXPECT_EQ (HistorySource::findHistory (&grandChild), &holder.history);

    // Answers the history on which the transaction was begun, or null if there was none above the
    // component.
    EXPECT_EQ (HistorySource::beginNewTransaction ("rename", &grandChild), &holder.history);
    EXPECT_EQ (HistorySource::beginNewTransaction ("rename", &loose), nullptr);

    int value = 0;
    // The result tells whether the change was recorded, not whether it happened.
    EXPECT_TRUE (performWithHistoryOf (std::make_unique<SetInt> (value, 1), &grandChild));
    EXPECT_EQ (holder.history.getUndoDescription(), "rename");

    // Without a history the change still happens once, not undoably.
    EXPECT_FALSE (performWithHistoryOf (std::make_unique<SetInt> (value, 2), &loose));
    EXPECT_EQ (value, 2);
    EXPECT_TRUE (holder.history.undo());
    // The action restores the 0 it saw when it was made, not the 2 that was set past the history.
    EXPECT_EQ (value, 0);

    child.removeChildComponent (&grandChild);
    holder.removeChildComponent (&child);
}

TEST (List, ButtonListenersUseTheHistoryAboveTheButton)
{
    NoItemLeftBehind check;
    TestList list;
    HistoryHolder holder;
    juce::TextButton add, clear, looseAdd;
    holder.addChildComponent (add);
    holder.addChildComponent (clear);

    // The listener looks for the history from the button it is handed, so one list can serve
    // buttons in different windows.
    list.getAddButtonListener().buttonClicked (&add);
    EXPECT_EQ (namesOf (list), "new 1");
    EXPECT_EQ (holder.history.getUndoDescription(), "add item");

    list.getClearButtonListener().buttonClicked (&clear);
    EXPECT_EQ (namesOf (list), "");
    EXPECT_EQ (holder.history.getUndoDescription(), "clear list");

    // Add and clear each begin their own transaction, so one undo brings back the cleared item and
    // leaves the add in place.
    EXPECT_TRUE (holder.history.undo());
    EXPECT_EQ (namesOf (list), "new 1");

    // No history above: the add happens directly and is not recorded.
    list.getAddButtonListener().buttonClicked (&looseAdd);
    EXPECT_EQ (namesOf (list), "new 1 new 2");
    EXPECT_EQ (holder.history.getUndoDescription(), "add item");

    holder.removeAllChildren();
}
