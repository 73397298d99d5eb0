// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListTestItems.h"

#include "Tarqlib/core/AggregatedListReader.h"
#include "Tarqlib/core/ListItemFilter.h"
#include "Tarqlib/core/ListReadInterfaceArrayWrapper.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::core;
using tarq::test::namesOf;
using tarq::test::NoItemLeftBehind;
using tarq::test::TestItem;
using tarq::test::TestList;

TEST (AggregatedListReader, ListsTheListJoinedLastFirst)
{
    // Declared first so that it is destroyed last, after the reader, the lists and their items.
    NoItemLeftBehind check;
    TestList a, b;
    a.addNamed ({ "a1", "a2" });
    b.addNamed ({ "b1" });
    TestItem stranger ("stranger");

    AggregatedListReader reader;
    reader.addList (&a);
    reader.addList (&b);
    reader.addList (&a);  // joined once

    EXPECT_EQ (reader.getNumLists(), 2);
    EXPECT_EQ (reader.getNumItems(), 3);
    EXPECT_EQ (namesOf (reader), "b1 a1 a2");
    EXPECT_EQ (reader.getLastItem(), a.getItem (1));
    // Indices run through the joined lists in the order shown: b's single item takes 0, so a's
    // second item is at 1 + 1 = 2.
    EXPECT_EQ (reader.indexOf (a.getItem (1)), 2);
    // An item in none of the lists gives 0, which is also the index of the first item. The index
    // alone therefore does not tell whether an item is listed; compare with getItem (0) for that.
    EXPECT_EQ (reader.indexOf (&stranger), 0);
    EXPECT_EQ (reader.getItem (3), nullptr);
    EXPECT_EQ (reader.getItem (-1), nullptr);

    reader.removeList (&b);
    EXPECT_EQ (namesOf (reader), "a1 a2");

    reader.removeAllLists();
    EXPECT_EQ (reader.getNumLists(), 0);
    EXPECT_EQ (reader.getNumItems(), 0);
}

TEST (AggregatedOwnedListReader, SelectsWhatIsAddedToItsLists)
{
    NoItemLeftBehind check;
    SimpleOwnedList presets, userPresets;
    auto reader = std::make_unique<AggregatedOwnedListReader>();
    reader->addOwnedList (&presets);
    reader->addOwnedList (&userPresets);
    // Delivers the messages that joining the lists may have left waiting, so that the counter
    // below sees only the changes made by adding items.
    tarq::test::pumpMessages();
    auto* first = new TestItem ("first");
    auto* second = new TestItem ("second");

    {
        tarq::test::ChangeCounter changes (*reader);
        first->moveToList (&presets, -1, nullptr);
        second->moveToList (&userPresets, -1, nullptr);
        // At least one, not exactly two, because change messages that are sent close together may
        // arrive as one.
        EXPECT_GE (changes.pumpAndCount(), 1);
    }

    EXPECT_EQ (namesOf (*reader), "second first");
    // Each added item replaces the selection instead of extending it, so after two additions only
    // the second is selected.
    EXPECT_EQ (reader->getSelection().getNumSelected(), 1);
    EXPECT_TRUE (reader->getSelection().isSelected (second));

    second->moveToList (&presets, -1, nullptr);  // removed from one, added to the other
    EXPECT_TRUE (reader->getSelection().isSelected (second));

    // Removing hands the item back alive, and the unique_ptr on the next line takes over its
    // ownership. The selection must let go of it at once, as it would otherwise keep a pointer to
    // an item that its new owner may delete.
    presets.removeItem (second);
    std::unique_ptr<TestItem> taken (second);
    EXPECT_EQ (reader->getSelection().getNumSelected(), 0);

    // A list left out is no longer followed.
    reader->removeOwnedList (&userPresets);
    (new TestItem ("third"))->moveToList (&userPresets, -1, nullptr);
    // The list still owns the new item; the reader just no longer reacts to it, neither by
    // selecting nor by listing it.
    EXPECT_EQ (reader->getSelection().getNumSelected(), 0);
    EXPECT_EQ (namesOf (*reader), "first");

    // The reader may go first, or a joined list may.
    auto gone = std::make_unique<SimpleOwnedList>();
    reader->addOwnedList (gone.get());
    // The list is destroyed while still joined. The reader must drop it by itself, leaving only
    // presets, or the calls below would go through a dangling pointer.
    gone.reset();
    EXPECT_EQ (reader->getNumLists(), 1);
    EXPECT_EQ (namesOf (*reader), "first");
    reader.reset();
    (new TestItem ("fourth"))->moveToList (&presets, -1, nullptr);
    // Adding after the reader is gone shows that its destructor detached it from the list, which
    // would otherwise notify a destroyed object. The order also shows that index -1 appends.
    EXPECT_EQ (namesOf (presets), "first fourth");
}

TEST (ListReadInterfaceArrayWrapper, SharesTheSelectionOfItsSource)
{
    NoItemLeftBehind check;
    TestList list;
    list.addNamed ({ "a", "b", "c" });
    // Held by pointer so that the test can destroy it while the wrapper still lives.
    auto source = std::make_unique<AggregatedListReader>();
    source->addList (&list);

    ListReadInterfaceArrayWrapper wrapper (source.get());
    tarq::test::ChangeCounter changes (wrapper);
    wrapper.setItems ({ list.getItem (2), list.getItem (0) });
    // Two items set in one call make one change, not one for each item.
    EXPECT_EQ (changes.pumpAndCount(), 1);

    EXPECT_EQ (namesOf (wrapper), "c a");
    EXPECT_EQ (wrapper.getItem (2), nullptr);  // the index equal to the count
    EXPECT_EQ (wrapper.getItem (-1), nullptr);

    source->getSelection().selectOnly (list.getItem (0));
    EXPECT_TRUE (wrapper.getSelection().isSelected (list.getItem (0)));

    source.reset();
    EXPECT_EQ (wrapper.getSelection().getNumSelected(), 0);  // its own selection now
}

namespace
{
    /** An item that is matched by a text other than its name, as EQ references are. */
    class Reference : public TestItem,
                      public FilterTextSource
    {
    public:
        Reference (const juce::String& name, const juce::String& shownText) : TestItem (name), text (shownText) {}
        // The filter has to prefer this text to the item's name, which the test below gives as
        // "unrelated name".
        juce::String getFilterText() const override  { return text; }

        juce::String text;
    };
}

TEST (TextEditorListItemFilter, MatchesTheTextIgnoringCase)
{
    TextEditorListItemFilter filter;
    juce::TextEditor editor;
    editor.addListener (&filter);
    tarq::test::ChangeCounter changes (filter);

    struct Case { const char* filter; const char* text; bool accepted; };

    // The filter matches a connected run of characters anywhere in the text: "ab" is found in
    // "xABy" but not in "a b". An empty filter accepts everything, while an empty text fails any
    // other filter.
    for (auto c : { Case { "", "anything", true }, Case { "ab", "xABy", true }, Case { "AB", "cab", true },
                    Case { "ab", "a b", false }, Case { "eq 2", "EQ 2 (post)", true }, Case { "x", "", false } })
    {
        SCOPED_TRACE (juce::String (c.filter) + " in " + c.text);
        editor.setText (c.filter, true);
        // The editor tells its listeners of a new text by a posted message, so the filter still
        // has the old one until messages are pumped.
        tarq::test::pumpMessages();
        EXPECT_EQ (filter.getFilterText(), c.filter);

        // The same text is tried as a plain item's name and as a reference's shown text, and both
        // must give the same answer.
        TestItem named (c.text);
        Reference reference ("unrelated name", c.text);
        EXPECT_EQ (filter.acceptsItem (&named), c.accepted);
        EXPECT_EQ (filter.acceptsItem (&reference), c.accepted);
    }

    EXPECT_GE (changes.pumpAndCount(), 1);
    EXPECT_FALSE (filter.acceptsItem (nullptr));
    editor.removeListener (&filter);
}
