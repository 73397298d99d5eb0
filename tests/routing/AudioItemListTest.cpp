// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "RoutingTestHelpers.h"
#include "routing/AudioItemTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

using tarq::core::TarqHistory;
using tarq::gui::ScriptedUserChoices;
using tarq::gui::ScopedUserChoices;
using tarq::routing::AudioItem;
using tarq::test::OtherItem;
using tarq::test::TestDrag;
using tarq::test::TestItem;
using tarq::test::TestItemList;
using tarq::test::TestLibraryItem;

namespace
{
    // The list's element is a child of the local parent and would die with it, so the caller gets
    // a copy that it owns. The child pointer is dereferenced unchecked, which relies on addToXml
    // having added one.
    std::unique_ptr<juce::XmlElement> writeList (TestItemList& list)
    {
        juce::XmlElement parent ("state");
        list.addToXml (parent, 0);
        return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
    }
}

// The rows are applied one after another to the same three items, so each expectation depends on
// the changes of the rows above it. Inserting or reordering a row changes what the later ones must
// expect.
TEST (TypedAudioItemList, ActiveItemsFollowMuteSoloAndEnabledInListOrder)
{
    struct Step { const char* what; std::function<void (TestItem&, TestItem&, TestItem&)> change; const char* active; };

    // B stays muted from the second row to the last. Solo wins over mute: soloing the muted B
    // makes it the one active item, and adding C gives "B C". Once both solos are gone the old
    // mute counts again, hence "A C" and not "A B C".
    const Step steps[] = {
        { "all sound",          [] (auto&, auto&, auto&) {},                                "A B C" },
        { "mute B",             [] (auto&, auto& b, auto&) { b.setMuted (true); },          "A C" },
        { "solo B while muted", [] (auto&, auto& b, auto&) { b.setSoloed (true); },         "B" },
        { "solo C as well",     [] (auto&, auto&, auto& c) { c.setSoloed (true); },         "B C" },
        { "un-solo both",       [] (auto&, auto& b, auto& c) { b.setSoloed (false); c.setSoloed (false); }, "A C" },
        { "disable A",          [] (auto& a, auto&, auto&) { a.setEnabled (false); },       "C" },
        { "enable A again",     [] (auto& a, auto&, auto&) { a.setEnabled (true); },        "A C" },
        { "unmute B",           [] (auto&, auto& b, auto&) { b.setMuted (false); },         "A B C" },
    };

    TestItemList list;
    auto& a = list.add ("A");
    auto& b = list.add ("B");
    auto& c = list.add ("C");

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change (a, b, c);
        EXPECT_EQ (list.activeNames(), step.active);
    }

    // With exclusive solo, soloing a second item takes the solo from the first. X is soloed, then
    // Y, so just Y is left; in the normal mode above, B and C could be soloed together.
    TestItemList exclusive;
    exclusive.getMuteSoloSet().setExclusiveSolo();
    auto& x = exclusive.add ("X");
    auto& y = exclusive.add ("Y");
    exclusive.add ("Z");
    x.setSoloed (true);
    y.setSoloed (true);
    EXPECT_FALSE (x.isSoloed());
    EXPECT_EQ (exclusive.activeNames(), "Y");
}

// An item in the trash is out of the list but still alive, because the history needs it for undo.
// That is why b can be asked for its state after moveToTrash.
TEST (TypedAudioItemList, RemovedItemsLeaveTheArraysFirst)
{
    TestItemList list;
    TarqHistory history;
    list.add ("A");
    auto& b = list.add ("B");
    list.add ("C");

    b.moveToTrash (&history);
    EXPECT_EQ (list.activeNames(), "A C");
    EXPECT_EQ (list.getTypedItems().size(), 2);
    // The link must be cut on the item's side as well, or a mute change on an item in the trash
    // would still reach the set of a list that no longer holds it.
    EXPECT_EQ (b.getMuteSoloSet(), nullptr);

    history.undo();
    EXPECT_EQ (list.activeNames(), "A B C");
    // Compares addresses, not names: undo has to bring back the same object at its old index 1,
    // between A and C, rather than an equal copy at the end.
    EXPECT_EQ (list.getTypedItem (1), &b);
}

TEST (TypedAudioItemList, RefusesItemsOfAnotherClass)
{
    // The stranger lives on the stack, so the refusal must leave its ownership here. Both ways in
    // are tried, from the list with insertItem and from the item with moveToList, and after each
    // one the item must not point to the list.
    TestItemList list;
    OtherItem stranger;
    list.insertItem (&stranger, -1);
    EXPECT_EQ (list.getNumItems(), 0);
    EXPECT_EQ (stranger.getList(), nullptr);
    EXPECT_EQ (stranger.getAudioItemList(), nullptr);

    stranger.moveToList (&list, -1, nullptr);
    EXPECT_EQ (list.getNumItems(), 0);
    EXPECT_EQ (stranger.getList(), nullptr);  // the mover still owns it

    // TestItemList::createItem does make an OtherItem for this tag. The null result therefore
    // comes from the check of the item's class, not from an unknown tag.
    juce::XmlElement element ("otheritem");
    EXPECT_EQ (list.addItemFromXml (nullptr, &element, 0), nullptr);  // and the refused item is deleted
    EXPECT_TRUE (list.getActiveItems().isEmpty());
}

// The target is restored twice from the same element. After the first pass it already holds A and
// B, so the second shows whether they are added again, which would give "locked A B A B".
TEST (AudioItemList, ReadingTheSameElementTwiceMakesNoDuplicates)
{
    TestItemList source;
    source.add ("A").gain = 1;
    source.add ("B").setMuted (true);
    const auto element = writeList (source);

    TestItemList target;
    auto& locked = target.add ("locked");
    // The lock is what keeps this item through the restores; it is not in the element that is
    // read. It stays at index 0, so the items that were read start at index 1.
    locked.getLockedParameter().setValue (1.0);
    TarqHistory history;

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass);
        juce::XmlElement parent ("p");
        // An XmlElement owns the children added to it, so each pass hands its parent a fresh copy
        // and the element itself can be used again.
        parent.addChildElement (new juce::XmlElement (*element));
        target.restoreFromXml (parent, 0, &history);
        EXPECT_EQ (target.names(), "locked A B");
        EXPECT_EQ (target.activeNames(), "locked A");
        // Identity comes along with the restore: index 1 of the target is A, which is index 0 in
        // the source, and both carry the same id.
        EXPECT_EQ (target.getAudioItem (1)->getId(), source.getAudioItem (0)->getId());
    }
}

TEST (AudioItemList, SelectedItemsAreReadWithRestoreModeZeroOnly)
{
    // The three entries ask for index 2, for index 5, which is past the three items and must be
    // ignored, and for an entry without a value. Mode 0 thus selects two items, at indices 2 and
    // 0.
    auto element = juce::parseXML ("<testitemlist>"
                                   "<testitem name='A'/><testitem name='B'/><testitem name='C'/>"
                                   "<selecteditems><i value='2'/><i value='5'/><i/></selecteditems>"
                                   "</testitemlist>");
    // In mode 1 the items are still read, but the stored selection is left out, so the expected
    // count is 0.
    struct Case { int mode; int selected; };

    for (auto c : { Case { 0, 2 }, Case { 1, 0 } })
    {
        SCOPED_TRACE (c.mode);
        TestItemList list;
        list.readXmlAttributes (*element, c.mode, nullptr);
        EXPECT_EQ (list.names(), "A B C");  // "selecteditems" is no item
        EXPECT_EQ (list.getSelection().getNumSelected(), c.selected);

        if (c.selected > 0)
        {
            EXPECT_TRUE (list.getSelection().isSelected (list.getItem (2)));
            EXPECT_TRUE (list.getSelection().isSelected (list.getItem (0)));  // no "value" is 0
        }
    }
}

// Asking for the default item can change the list: with a minimum of one, the first call on an
// empty list adds the item and the second returns that same one without adding another.
TEST (AudioItemList, MinimumItemCountMakesItsDefaultItem)
{
    TestItemList list;
    EXPECT_EQ (list.getDefaultItem(), nullptr);  // no minimum: no default

    list.setMinimumItems (1);
    auto* made = list.getDefaultItem();
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (list.getNumItems(), 1);
    EXPECT_EQ (list.getDefaultItem(), made);
    EXPECT_EQ (list.getNumItems(), 1);

    // The same through a client: selecting the default item on an empty list must both create it
    // and make the client refer to it.
    TestItemList empty;
    empty.setMinimumItems (1);
    tarq::routing::AudioItemClientTyped<TestItem> client (&empty, nullptr);
    client.selectDefaultItem();
    EXPECT_EQ (empty.getNumItems(), 1);
    EXPECT_EQ (client.getTypedItem(), empty.getTypedItem (0));
}

TEST (AudioItemList, AddNewItemSelectsItAndTellsIt)
{
    TestItemList list;
    TarqHistory history;
    // Opens the transaction before the item is added, so that the single undo below takes the
    // whole addition back.
    history.beginNewTransaction ("add item");
    auto* item = dynamic_cast<TestItem*> (list.addNewItem (&history));
    ASSERT_NE (item, nullptr);
    // TestItem counts its newItemCreated calls; exactly one is expected, so neither a missing nor
    // a repeated notification passes.
    EXPECT_EQ (item->newItemCount, 1);
    EXPECT_EQ (list.getFirstSelectedItem(), item);

    history.undo();
    EXPECT_EQ (list.getNumItems(), 0);
}

// Each pass scripts the answer first, then opens the menu, then delivers the answer. The callback
// runs no earlier than the delivery, so chosen may be checked only after deliverPendingAnswers.
TEST (AudioItemList, ChooseItemMenuListsTheItemsLastFirst)
{
    ScriptedUserChoices choices;
    ScopedUserChoices scope (choices);
    TestItemList list;
    list.add ("first");
    auto& second = list.add ("second");
    list.add ("third");

    struct Case { const char* answer; const char* expected; };

    // "new" has to stay the last case. It adds an item to the list, and a later pass would then
    // find one more entry than the menu texts expected below.
    for (auto c : { Case { "first", "first" }, Case { "none", "" }, Case { nullptr, "second" }, Case { "new", "new" } })
    {
        SCOPED_TRACE (c.answer != nullptr ? c.answer : "dismissed");
        // Drops the requests of the pass before, so that index 0 is the menu of this pass.
        choices.clearRequests();

        if (c.answer != nullptr)
            choices.chooseItem (juce::String (c.answer));
        else
            choices.dismissMenu();

        // Tells a callback that was not called from one called with null: the first leaves
        // "unanswered", the second gives an empty string. Dismissing the menu still calls back,
        // with the current item, "second".
        juce::String chosen = "unanswered";
        list.chooseItem (&second, [&] (AudioItem* item) { chosen = item != nullptr ? item->getName() : ""; });
        choices.deliverPendingAnswers();
        EXPECT_EQ (chosen, c.expected);
        EXPECT_EQ (choices.getRequests()[0].getMenuTexts(),
                   juce::StringArray ({ "third", "second", "first", "none", "new" }));
        EXPECT_TRUE (choices.getRequests()[0].findMenuEntry ("second")->isTicked);
    }

    EXPECT_EQ (list.getNumItems(), 4);  // "new" added one
    // A list that must hold an item cannot offer the choice of no item. This call has no scripted
    // answer and no callback, as it is only the recorded menu that matters.
    list.setMinimumItems (1);
    choices.clearRequests();
    list.chooseItem (nullptr, {});
    EXPECT_FALSE (choices.getRequests()[0].getMenuTexts().contains ("none"));
    EXPECT_TRUE (choices.getProblems().isEmpty());
}

TEST (AudioItemList, SwapCopyAndSelectionEdits)
{
    TestItemList left, right;
    TarqHistory history;
    left.add ("a1");
    left.add ("a2");
    right.add ("b1");

    history.beginNewTransaction ("swap");
    // The swap is one transaction, so one undo puts both lists back, order included. The items
    // that change sides arrive in reverse: a1 and a2 become "a2 a1".
    left.swapItemsWith (right, &history);
    EXPECT_EQ (left.names(), "b1");
    EXPECT_EQ (right.names(), "a2 a1");
    history.undo();
    EXPECT_EQ (left.names(), "a1 a2");
    EXPECT_EQ (right.names(), "b1");

    // Copies are appended behind what the list already holds and get " copy" added to their names;
    // the source list keeps its items.
    right.copyItemsFrom (left, nullptr);
    EXPECT_EQ (right.names(), "b1 a1 copy a2 copy");

    // Both items are selected, so muting the selection empties the active array. Soloing it brings
    // both back although they are still muted.
    left.getSelection().selectOnly (left.getItem (0));
    left.getSelection().addToSelection (left.getItem (1));
    left.setMuteOfSelection (true);
    EXPECT_EQ (left.activeNames(), "");
    left.setSoloOfSelection (true);
    EXPECT_EQ (left.activeNames(), "a1 a2");
}

//==============================================================================
class AudioItemListDrop : public ::testing::Test
{
protected:
    // Dropping reads the history from the drag, so it is set before each test body; without it a
    // drop has nowhere to record its undo step.
    void SetUp() override                   { drag.history = &history; }
    void TearDown() override                { tarq::test::getItemTestFolder().deleteRecursively(); }

    ScriptedUserChoices choices;
    // Holds a reference to choices and so must be declared after it: members are built in this
    // order and destroyed in reverse.
    ScopedUserChoices scope { choices };
    TarqHistory history;
    TestItemList source, target;
    TestDrag drag;
};

// One drag carries three library items with different fates: the first is loaded, the second has
// the right kind but malformed XML, and the third has a foreign kind although its file is good.
TEST_F (AudioItemListDrop, LibraryPresetsBecomeNewItems)
{
    const auto good = tarq::test::writeTestFile ("kit.xml", "<testitem name='from file' gain='4'/>");
    const auto bad = tarq::test::writeTestFile ("bad.xml", "<testitem><gain></testitem>");
    TestLibraryItem first ("testitem", good.getFullPathName());
    TestLibraryItem broken ("testitem", bad.getFullPathName());
    TestLibraryItem foreign ("vrompad", good.getFullPathName());
    drag.objects.addArray ({ &first, &broken, &foreign });

    EXPECT_TRUE (target.isInterestedInDrag (drag));
    drag.dropOn (target);
    EXPECT_EQ (target.names(), "from file");
    EXPECT_EQ (history.getUndoDescription(), "load preset");
    // One request, not two: the item of a foreign kind is passed over without a message, and
    // neither failure keeps the good preset from being added.
    ASSERT_EQ (choices.getRequests().size(), 1u);  // the broken file is reported
    EXPECT_EQ (choices.getRequests()[0].kind, ScriptedUserChoices::RequestKind::message);

    history.undo();
    EXPECT_EQ (target.getNumItems(), 0);
}

TEST_F (AudioItemListDrop, ItemsOfTheListsClassMoveOrCopy)
{
    auto& item = source.add ("X");
    drag.objects.add (&item);
    EXPECT_TRUE (target.isInterestedInDrag (drag));

    // Without modifiers a drop moves the item, and both lists change in one undo step.
    drag.dropOn (target);
    EXPECT_EQ (source.names(), "");
    EXPECT_EQ (target.names(), "X");
    EXPECT_EQ (history.getUndoDescription(), "move");
    history.undo();
    EXPECT_EQ (source.names(), "X");
    EXPECT_EQ (target.names(), "");

    {
        // The key counts as held only inside these braces, and the copy is chosen from the keys
        // held at the drop. The menu further down is chosen instead from the modifiers stored at
        // the start of the drag.
        tarq::gui::ScopedModifierKeys alt (juce::ModifierKeys (juce::ModifierKeys::altModifier));
        drag.dropOn (target);
    }
    EXPECT_EQ (source.names(), "X");
    EXPECT_EQ (target.names(), "X copy");
    EXPECT_EQ (history.getUndoDescription(), "copy");
    history.undo();
    EXPECT_EQ (target.names(), "");

    drag.modifiers = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Scripts the answers to two menus in order: the first drop below gets "copy", the second is
    // dismissed. Each drop needs its own delivery before its result can be seen.
    choices.chooseItem ("copy").dismissMenu();
    drag.dropOn (target);
    EXPECT_EQ (target.names(), "");  // the menu answers later
    choices.deliverPendingAnswers();
    EXPECT_EQ (target.names(), "X copy");
    drag.dropOn (target);
    choices.deliverPendingAnswers();
    EXPECT_EQ (target.names(), "X copy");  // dismissed: nothing
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(), juce::StringArray ({ "move", "copy" }));
}

//==============================================================================
TEST (TypedAudioItemListThreads, ReadingTheActiveItemsAllocatesNothing)
{
    TestItemList list;
    list.add ("A");
    list.add ("B");
    int seen = 0;

    // Starts after the adds, which do allocate, and is read before the thread below is created, so
    // that just the reading of the active items is counted.
    tarq::test::ScopedAllocationCounter counter;
    {
        TestItemList::ScopedActiveItems active (list);
        ASSERT_TRUE (active.isLocked());

        for (int i = active->size(); --i >= 0;)
            seen += active->getUnchecked (i) != nullptr ? 1 : 0;
    }
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_EQ (seen, 2);

    // The lock is re-entrant, so the attempt has to come from another thread; on this one it would
    // succeed. The reader must give up at once: if it waited, join would hang, because this lock
    // is held until the end of the test.
    const juce::ScopedLock editing (list.getLock());  // an edit in progress on another thread
    std::thread audio ([&] { EXPECT_FALSE (TestItemList::ScopedActiveItems (list).isLocked()); });
    audio.join();
}

TEST (TypedAudioItemList, ItemDeletedWhileListedLeavesEveryArray)
{
    TestItemList list;
    list.add ("A");
    auto* b = &list.add ("B");
    list.add ("C");

    // The item's destructor has to take it out of the item order, the active and typed arrays and
    // the mute and solo set. Any of them that kept the pointer would be left with a dangling one.
    delete b;  // not the way to remove an item, but the list survives it
    EXPECT_EQ (list.names(), "A C");
    EXPECT_EQ (list.activeNames(), "A C");
    EXPECT_EQ (list.getTypedItems().size(), 2);
    EXPECT_EQ (list.getMuteSoloSet().getItems().size(), 2);
}

// One thread reads the active items in a loop while this one mutes, solos, disables, removes and
// restores them at random. Problems are only counted on the reading thread and are checked after
// it has ended.
TEST (TypedAudioItemListThreads, AudioThreadNeverSeesAHalfChangedActiveArray)
{
    TestItemList list;
    TarqHistory history;
    juce::Array<TestItem*> items;

    for (int i = 0; i < 8; ++i)
        items.add (&list.add (juce::String (i)));

    // Filled before the thread starts and const from then on, so both threads can use it without a
    // lock.
    const std::set<TestItem*> known (items.begin(), items.end());
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, problems { 0 };

    std::thread audio ([&]
    {
        while (! done.load())
        {
            TestItemList::ScopedActiveItems active (list);

            // A failed lock is an allowed outcome while the list is being edited. It is not
            // counted in reads, so that number stands for arrays that were really examined.
            if (! active.isLocked())
                continue;

            std::set<TestItem*> seen;

            // A half-changed array would show as a null entry, a pointer that is none of the eight
            // items, or the same item twice; the insert into seen fails for the last.
            for (auto* item : *active)
                if (item == nullptr || known.count (item) == 0 || ! seen.insert (item).second)
                    ++problems;

            if (active->size() > items.size())
                ++problems;

            ++reads;
        }
    });

    // The fixed seed repeats the same sequence of edits on each run; how they interleave with the
    // reader still varies.
    juce::Random random (42);

    // Runs for at least 3000 rounds, and longer until the reader has got the lock 200 times, so a
    // slow start of the thread cannot make the test pass without overlap.
    for (int round = 0; round < 3000 || reads.load() < 200; ++round)
    {
        auto* item = items[random.nextInt (items.size())];

        switch (random.nextInt (5))
        {
            case 0:  item->setMuted (! item->isMuted()); break;
            case 1:  item->setSoloed (! item->isSoloed()); break;
            case 2:  item->setEnabled (! item->isEnabled()); break;
            // The item may already be in the trash from an earlier round, so it is moved there
            // only while this list holds it. The other changes are applied to items in the trash
            // too.
            case 3:  if (item->getList() == &list) item->moveToTrash (&history); break;
            default: if (history.canUndo()) history.undo(); break;
        }

        // Ends the loop even when the reader hardly ever gets the lock. The final check then asks
        // for at least one read instead of 200.
        if (round > 100000)
            break;
    }

    // Must come before join, since the reader leaves its loop only when it sees this flag.
    done = true;
    audio.join();
    EXPECT_EQ (problems.load(), 0);
    EXPECT_GT (reads.load(), 0);
}
