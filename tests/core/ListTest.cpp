// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListTestItems.h"

#include "Tarqlib/core/ItemRetirement.h"
#include "Tarqlib/core/ListReadInterfaceArrayWrapper.h"
#include "Tarqlib/core/LockRanks.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace tarq::core;
using tarq::test::namesOf;
using tarq::test::NoItemLeftBehind;
using tarq::test::RecordingListener;
using tarq::test::TestItem;
using tarq::test::TestList;

// Drives item lists through moves, inserts, deletions, XML and painting, then compares the order
// left, the events heard and the number of live items. Most tests declare NoItemLeftBehind ahead
// of their lists and items, so it is destroyed after them and sees the final count. A list owns
// the items put into it and, without a history, deletes those it removes, while a move to no list
// hands the item back to the caller. The ScopedItemRetirement tests put off those deletions:
// scopes nest, and what waits in an inner one passes outwards until the outermost ends.
TEST (ListItem, MovesInsideItsListWithoutHistory)
{
    // The moved field says whether the move is reported, not whether the order differs: the third
    // case ends as "a b c d" again and still counts as a move.
    struct Case { const char* name; int from, to; const char* order; bool moved; };

    // The target index counts places after the item has been taken out: "a" going from 0 to 2
    // passes b and c and gives "b c a d". An index past the end, here 9, appends just as -1 does.
    for (auto c : { Case { "to the place it has", 1, 1, "a b c d", false },
                    Case { "to -1: the end", 1, -1, "a c d b", true },
                    Case { "the last to -1: taken out and appended", 3, -1, "a b c d", true },
                    Case { "forward", 0, 2, "b c a d", true },
                    Case { "backward", 3, 0, "d a b c", true },
                    Case { "past the end", 0, 9, "b c d a", true } })
    {
        SCOPED_TRACE (c.name);
        NoItemLeftBehind check;
        TestList list;
        list.addNamed ({ "a", "b", "c", "d" });
        RecordingListener listener;
        list.addListListener (&listener);

        auto* item = list.item (c.from);
        // addNamed has already moved the item into the list and so called its hook; only the
        // difference from here on belongs to the move under test.
        const int changesBefore = item->listChanges;
        item->moveToList (&list, c.to, nullptr);

        EXPECT_EQ (namesOf (list), c.order);
        EXPECT_EQ (item->getList(), &list);
        // Listeners hear a move inside the list as two events, since the recorder knows only
        // additions and removals, while the item's own hook runs once.
        EXPECT_EQ (listener.events.size(), c.moved ? 2 : 0);
        EXPECT_EQ (item->listChanges - changesBefore, c.moved ? 1 : 0);
        // The listener is declared after the list and so dies first; it is taken off here so that
        // the list keeps no pointer to it.
        list.removeListListener (&listener);
    }
}

TEST (ListItem, MovesBetweenListsAndOutOfThem)
{
    NoItemLeftBehind check;
    TestList from, to;
    from.addNamed ({ "a", "b" });
    to.addNamed ({ "x" });
    RecordingListener fromEvents, toEvents;
    from.addListListener (&fromEvents);
    to.addListListener (&toEvents);

    auto* a = from.item (0);
    // Index 0 of the target puts the item before "x". The old list reports only the removal and
    // the new one only the addition, each to its own listeners.
    a->moveToList (&to, 0, nullptr);

    EXPECT_EQ (namesOf (from), "b");
    EXPECT_EQ (namesOf (to), "a x");
    EXPECT_EQ (a->getList(), &to);
    EXPECT_EQ (a->lastOwnerSeen, &to);
    EXPECT_EQ (fromEvents.events, juce::StringArray ({ "-a" }));
    EXPECT_EQ (toEvents.events, juce::StringArray ({ "+a" }));

    // Without a history, a move to no list hands the item to the caller.
    a->moveToList (nullptr, -1, nullptr);
    // From here the test owns the item, and the unique_ptr deletes it; otherwise it would still be
    // counted as alive when check is destroyed.
    std::unique_ptr<TestItem> detached (a);
    EXPECT_EQ (a->getList(), nullptr);
    EXPECT_EQ (a->getIndex(), -1);
    EXPECT_EQ (a->lastOwnerSeen, nullptr);
    EXPECT_EQ (namesOf (to), "x");

    from.removeListListener (&fromEvents);
    to.removeListListener (&toEvents);
}

TEST (OwnedList, InsertingAnItemTwiceKeepsTheOrderButStillTells)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b", "c" });
    // The additions may have left change messages waiting. They are delivered before the counter
    // exists, so the single change counted below comes from insertItem alone.
    tarq::test::pumpMessages();
    tarq::test::ChangeCounter changes (list);
    RecordingListener listener;
    list.addListListener (&listener);

    // "b" is at 1 and stays there although 0 is asked for, yet "+b" is sent with no "-b" before
    // it. A listener that keeps a tally of additions and removals would go from 3 to 4 here while
    // the list still holds 3.
    list.insertItem (list.getItem (1), 0);

    EXPECT_EQ (namesOf (list), "a b c");
    EXPECT_EQ (listener.events, juce::StringArray ({ "+b" }));
    EXPECT_EQ (changes.pumpAndCount(), 1);
    list.removeListListener (&listener);
}

TEST (OwnedList, AnItemIsOwnedByOneListWhateverPathPutItThere)
{
    NoItemLeftBehind check;
    TestList first, second;
    first.addNamed ({ "a", "b", "c" });
    auto* a = first.item (0);

    // Storage calls from outside still keep the item in one list only.
    second.insertItem (a, -1);
    EXPECT_EQ (namesOf (first), "b c");
    EXPECT_EQ (namesOf (second), "a");
    EXPECT_EQ (a->getList(), &second);

    // An item deleted while still listed leaves its list first.
    first.getSelection().selectOnly (first.getItem (0));
    delete first.getItem (0);
    EXPECT_EQ (namesOf (first), "c");
    EXPECT_EQ (first.getSelection().getNumSelected(), 0);
}

TEST (OwnedList, ReadsOutsideTheListAnswerNothing)
{
    NoItemLeftBehind check;
    TestList list;
    // Lives on the stack and never joins a list, so no list may ever delete it.
    TestItem stranger ("stranger");

    EXPECT_EQ (list.getLastItem(), nullptr);
    list.addNamed ({ "a", "b" });

    // With two items, 2 is the first index past the end. Such an index is answered with null, for
    // the item as for its component.
    for (int index : { -1, 2, 100 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (list.getItem (index), nullptr);
        EXPECT_EQ (list.createComponentForItem (index), nullptr);
    }

    EXPECT_EQ (list.getLastItem()->getName(), "b");
    EXPECT_EQ (list.indexOf (&stranger), -1);

    // A plain read side answers 0 for an item it does not hold.
    ListReadInterfaceArrayWrapper plain;
    plain.setItems (list.getAllItems());
    // 0 is also the index of "a", so this answer alone does not tell a missing item from the first
    // one; a caller has to compare getItem (0) with the item it asked about.
    EXPECT_EQ (plain.indexOf (&stranger), 0);
    EXPECT_EQ (plain.indexOf (list.getItem (1)), 1);
}

TEST (ListItem, NeighboursWrapAround)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b", "c" });
    TestItem alone;

    // Neighbours are taken round the ends: before index 0 comes index 2, the last of three, and
    // after 2 comes 0. An item in no list has no neighbours and counts as not selected.
    EXPECT_EQ (list.item (0)->getPreviousInList(), list.getItem (2));
    EXPECT_EQ (list.item (2)->getNextInList(), list.getItem (0));
    EXPECT_EQ (list.item (1)->getNextInList(), list.getItem (2));
    EXPECT_EQ (alone.getNextInList(), nullptr);
    EXPECT_EQ (alone.getPreviousInList(), nullptr);
    EXPECT_FALSE (alone.isSelected());

    list.getSelection().selectOnly (list.getItem (1));
    EXPECT_TRUE (list.item (1)->isSelected());
    EXPECT_FALSE (list.item (0)->isSelected());
}

TEST (ListItem, ComparesByListPosition)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b", "c" });
    TestItem alone ("alone");

    std::vector<ListItem*> items { list.getItem (2), list.getItem (0), &alone, list.getItem (1) };
    // compareIndex gives a signed difference of positions, and std::sort needs a strict "comes
    // before", hence the test for below 0. With <= 0 an item would come before itself, which
    // std::sort does not allow.
    std::sort (items.begin(), items.end(), [] (auto* x, auto* y) { return ListItem::compareIndex (x, y) < 0; });

    juce::StringArray order;
    for (auto* i : items)
        order.add (i->getName());

    EXPECT_EQ (order.joinIntoString (" "), "alone a b c");
    // An item in no list counts as position -1, so the result is 2 - (-1) = 3, and in the sort
    // above "alone" comes first.
    EXPECT_EQ (ListItem::compareIndex (list.getItem (2), &alone), 3);
}

TEST (List, RemovingWithoutHistoryDeletesAllButTheLocked)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b", "c" });
    // Makes isRemovable() answer false, which is what keeps "b" in the list below.
    list.item (1)->locked = true;
    // Selects an item that is about to be deleted, so that the last check shows the selection let
    // go of it.
    list.getSelection().selectOnly (list.getItem (0));
    const int aliveBefore = TestItem::alive;

    list.removeItems (nullptr);

    EXPECT_EQ (namesOf (list), "b");
    EXPECT_EQ (TestItem::alive, aliveBefore - 2);
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);
}

TEST (List, AddsNewItemsThroughItsFactory)
{
    struct NothingFactory : public ListItemFactory
    {
        // An empty pointer is a valid answer from a factory and means that there is no item to
        // add.
        std::unique_ptr<ListItem> createListItem (Object*) override  { return {}; }
    };

    NoItemLeftBehind check;
    TestList list;

    auto* added = list.addNewItem (nullptr);  // the persistent list is its own factory
    ASSERT_NE (added, nullptr);
    // The name comes from TestList::createItem, which raises its counter from 0 to 1 for the first
    // item it makes.
    EXPECT_EQ (namesOf (list), "new 1");

    NothingFactory nothing;
    list.setItemFactory (&nothing);
    EXPECT_EQ (list.addNewItem (nullptr), nullptr);

    {
        // This factory dies at the closing brace while the list is still set to it. The list must
        // then answer null and add nothing, and not call an object that has gone.
        NothingFactory gone;
        list.setItemFactory (&gone);
    }

    EXPECT_EQ (list.getItemFactory(), nullptr);
    EXPECT_EQ (list.addNewItem (nullptr), nullptr);
    // Still one item: neither of the two attempts without a result put a null entry into the list.
    EXPECT_EQ (list.getNumItems(), 1);
}

TEST (List, MovingAllItemsWithoutATargetOrHistoryKeepsThem)
{
    NoItemLeftBehind check;
    TestList from, to;
    from.addNamed ({ "a", "b", "c" });
    to.addNamed ({ "x" });

    // No target and no history would leave the three items without an owner, so the call changes
    // nothing.
    from.moveAllItemsTo (nullptr, nullptr);
    EXPECT_EQ (namesOf (from), "a b c");

    // The items are appended in their old order, behind the "x" that is already there.
    from.moveAllItemsTo (&to, nullptr);
    EXPECT_EQ (namesOf (from), "");
    EXPECT_EQ (namesOf (to), "x a b c");
}

TEST (XmlAbleList, WritesOneChildPerItemAndReadsThemBack)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b" });
    // Differs from the default 0, so the restored 7 can only have come from the XML.
    list.item (1)->value = 7;

    juce::XmlElement parent ("state");
    list.addToXml (parent, 3);

    // The list's element is named after its class in lower case, and restoring looks for it inside
    // the same kind of parent.
    auto* element = parent.getChildByName ("testlist");
    ASSERT_NE (element, nullptr);
    ASSERT_EQ (element->getNumChildElements(), 2);
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("name"), "b");
    // TestItem writes only name and value itself, so the type is added outside its
    // writeXmlAttributes.
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("type"), "testitem");

    TestList restored;
    restored.restoreFromXml (parent, 3, nullptr);

    EXPECT_EQ (namesOf (restored), "a b");
    EXPECT_EQ (restored.getId(), list.getId());
    EXPECT_EQ (restored.item (1)->value, 7);
    EXPECT_EQ (restored.item (1)->getId(), list.item (1)->getId());
    // modeSeen starts at -1, so 0 also proves that the item's attributes were read at all.
    EXPECT_EQ (restored.item (0)->modeSeen, 0);  // items are read with mode 0 whatever the outer mode
}

TEST (XmlAbleList, SkipsChildrenItDoesNotKnow)
{
    NoItemLeftBehind check;
    auto element = juce::parseXML ("<testlist><testitem name=\"one\"/><gizmo name=\"two\"/>"
                                   "<testitem name=\"three\"/></testlist>");
    TestList list;
    // Takes the list's own element, where restoreFromXml takes its parent. For "gizmo" createItem
    // returns an empty pointer; the reader passes over that child and goes on to "three".
    list.readXmlAttributes (*element, 0, nullptr);

    EXPECT_EQ (namesOf (list), "one three");
}

TEST (OwnedList, PaintsSelectedRowsRedWithALineBelowEachRow)
{
    TestList list;
    list.addNamed ({ "a" });
    EXPECT_EQ (list.getNumRows(), 1);

    struct Case { bool selected; juce::uint32 top, bottom; };

    // The top pixel of an unselected row stays at 0, fully transparent: the row paints no
    // background of its own, but the line below is drawn either way.
    for (auto c : { Case { true, 0xffff0000, 0xff000000 }, Case { false, 0x00000000, 0xff000000 } })
    {
        SCOPED_TRACE (c.selected ? "selected" : "not selected");
        // The last argument clears the image, so a pixel that nobody painted reads as 0 and not as
        // chance memory.
        juce::Image image (juce::Image::ARGB, 10, 4, true);

        {
            // Some platforms finish drawing into an image only when the Graphics object goes, so
            // it ends with this block, before the pixels are read.
            juce::Graphics g (image);
            list.paintListBoxItem (0, g, 10, 4, c.selected);
        }

        EXPECT_EQ (image.getPixelAt (5, 0).getARGB(), c.top);
        EXPECT_EQ (image.getPixelAt (5, 3).getARGB(), c.bottom);
    }
}

//==============================================================================
TEST (ScopedItemRetirement, RemovedItemsLeaveTheirListAtOnceAndAreDeletedWhenTheOutermostScopeEnds)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b", "c", "d" });
    auto* first = list.item (0);
    // detachForLaterDeletion will answer false for "d", so the scope may not keep it and it is
    // deleted during the removal.
    list.item (3)->retirable = false;   // one that cannot let go of what reaches it
    const int aliveBefore = TestItem::alive;

    {
        const ScopedItemRetirement outer;

        {
            const ScopedItemRetirement inner;
            list.removeItems (nullptr);

            // Out of the list, asked to let go, and alive; the one that could not is gone.
            EXPECT_EQ (list.getNumItems(), 0);
            EXPECT_EQ (TestItem::alive, aliveBefore - 1);
            // Reading through first after the removal is valid only because a scope keeps the item
            // alive; without one the pointer would dangle here.
            EXPECT_EQ (first->getList(), nullptr);
            EXPECT_EQ (first->detachings, 1);
            EXPECT_EQ (inner.getNumRetired(), 3);
        }

        // The inner scope handed them on.
        EXPECT_EQ (TestItem::alive, aliveBefore - 1);
        // Ending the inner scope deletes nothing: its three items now wait in the outer one, and
        // the live count is unchanged.
        EXPECT_EQ (outer.getNumRetired(), 3);
    }

    EXPECT_EQ (TestItem::alive, aliveBefore - 4);

    // Without a scope they go at once again.
    list.addNamed ({ "e" });
    list.removeItems (nullptr);
    // "e" adds one and its removal takes one away at once, so the count is again four below the
    // start.
    EXPECT_EQ (TestItem::alive, aliveBefore - 4);
}

TEST (ScopedItemRetirement, WhatWaitsForTheDeletionRunsAfterTheOutermostScopeHasDeleted)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b" });
    const int aliveBefore = TestItem::alive;
    std::vector<int> aliveWhenRun;

    // Without a scope the caller runs it itself.
    EXPECT_FALSE (ScopedItemRetirement::runAfterDeletion ([] {}));

    {
        const ScopedItemRetirement outer;

        {
            const ScopedItemRetirement inner;
            list.removeItems (nullptr);
            // The function runs only when outer ends and captures by reference, so what it uses
            // must be declared before that scope, as aliveWhenRun is.
            EXPECT_TRUE (ScopedItemRetirement::runAfterDeletion ([&] { aliveWhenRun.push_back (TestItem::alive); }));
        }

        EXPECT_TRUE (ScopedItemRetirement::runAfterDeletion ([&] { aliveWhenRun.push_back (-TestItem::alive); }));

        // Nothing ran with the inner scope: the items are still alive.
        EXPECT_TRUE (aliveWhenRun.empty());
        EXPECT_EQ (TestItem::alive, aliveBefore);
    }

    // Both ran once, in the order given, with the items gone.
    EXPECT_EQ (aliveWhenRun, (std::vector<int> { aliveBefore - 2, -(aliveBefore - 2) }));
}

TEST (ScopedItemRetirement, ItemsRemovedUnderTheFrameLockAreDeletedAfterIt)
{
    if (! lockranks::isChecking())
        GTEST_SKIP() << "only debug builds record what is held";

    NoItemLeftBehind check;
    juce::CriticalSection frameLock;
    TestList list;

    const auto removeUnderLock = [&] (bool retiring)
    {
        list.addNamed ({ "a", "b" });
        // Declared before the lock on purpose: locals are destroyed in reverse order, so the lock
        // is released first and the waiting items are deleted after it. The other way round they
        // would still be deleted under the lock.
        std::optional<ScopedItemRetirement> retirement;

        if (retiring)
            retirement.emplace();

        const ScopedRankedLock sl (frameLock, LockRank::frame);
        list.removeItems (nullptr);
    };

    // The count runs on for the whole process, so each half compares it with its own starting
    // value: 2 without a scope, 0 with one.
    auto before = modelwatch::getItemsDeletedUnderFrameLock();
    removeUnderLock (false);
    EXPECT_EQ (modelwatch::getItemsDeletedUnderFrameLock() - before, 2);

    before = modelwatch::getItemsDeletedUnderFrameLock();
    removeUnderLock (true);
    EXPECT_EQ (modelwatch::getItemsDeletedUnderFrameLock() - before, 0);
    EXPECT_EQ (list.getNumItems(), 0);
}
