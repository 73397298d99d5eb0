// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AudioItemClientDropdown.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "routing/AudioItemTestTypes.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::AudioItemClientDropdown;
using gui::ScriptedUserChoices;

namespace
{
    /** Three buses, a client pointing at the second, and the dropdown in a test host. */
    struct DropdownRig
    {
        DropdownRig()
        {
            // The order matters to the tests: it decides the menu's order and the item ids 1, 2
            // and 3.
            first = &buses.add ("first");
            second = &buses.add ("second");
            third = &buses.add ("third");
            client->setItem (second, nullptr);
            host.show (dropdown, { 10, 10, 24, 24 });
        }

        // Clicks, then hands over the scripted answer. The two steps are separate because the
        // menu's answer arrives after the click has returned; a test that needs the time in
        // between makes the calls itself.
        void release (juce::ModifierKeys mods = {})
        {
            test::SyntheticInput::click (dropdown, mods);
            choices.deliverPendingAnswers();
        }

        ScriptedUserChoices choices;
        // Declared after choices, which it refers to, so the scope ends before the scripted
        // choices are destroyed.
        gui::ScopedUserChoices scope { choices };
        test::TestItemList buses;
        test::TestItem* first = nullptr;
        test::TestItem* second = nullptr;
        test::TestItem* third = nullptr;
        // Held by pointer so that a test can destroy the client while the dropdown still exists.
        std::unique_ptr<routing::AudioItemClient> client = std::make_unique<routing::AudioItemClient> (&buses, nullptr);
        test::TestHost host { 200, 100 };
        AudioItemClientDropdown dropdown { client.get() };
    };
}

TEST (AudioItemClientDropdown, ListsTheItemsLastFirstThenNoneAndNewWithTheCurrentOneTicked)
{
    DropdownRig rig;
    // The answer is queued before the click that opens the menu.
    rig.choices.dismissMenu();
    rig.release();

    ASSERT_EQ (rig.choices.getRequests().size(), 1u);
    const auto& menu = rig.choices.getRequests()[0];
    // Items appear in reverse order of adding, followed by the two fixed entries.
    EXPECT_EQ (menu.getMenuTexts().joinIntoString ("|"), "third|second|first|none|new");

    struct Entry { const char* text; int id; bool ticked; };

    // The ids follow the place in the list and not the menu row: "first" is the third row but has
    // id 1. With three items, "none" and "new" continue with 4 and 5.
    for (auto e : { Entry { "third", 3, false }, Entry { "second", 2, true }, Entry { "first", 1, false },
                    Entry { "none", 4, false }, Entry { "new", 5, false } })
    {
        SCOPED_TRACE (e.text);
        const auto* entry = menu.findMenuEntry (e.text);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->itemId, e.id);
        EXPECT_EQ (entry->isTicked, e.ticked);
    }

    // Dismissed: nothing changed, nothing recorded.
    EXPECT_EQ (rig.client->getItem(), rig.second);
    EXPECT_FALSE (rig.host.history.canUndo());
    EXPECT_EQ (rig.dropdown.getIconName(), "link");
}

TEST (AudioItemClientDropdown, EachChoiceIsOneChangeItemStep)
{
    // A null expectedName means that the client ends up with no item.
    struct Case { const char* name; const char* choice; int expectedItems; const char* expectedName; };

    for (auto c : { Case { "an item", "first", 3, "first" }, Case { "none", "none", 3, nullptr },
                    Case { "new", "new", 4, "new" } })
    {
        SCOPED_TRACE (c.name);
        DropdownRig rig;
        rig.choices.chooseItem (juce::String (c.choice));
        rig.release();

        EXPECT_EQ (rig.buses.getNumItems(), c.expectedItems);
        auto* item = rig.client->getItem();

        if (c.expectedName == nullptr)
            EXPECT_EQ (item, nullptr);
        else
            ASSERT_NE (item, nullptr) << c.name;

        if (item != nullptr && c.expectedName != nullptr)
            EXPECT_EQ (item->getName(), c.expectedName);

        EXPECT_EQ (rig.host.history.getUndoDescription(), "change item");
        rig.host.history.undo();
        // One undo has to take back the whole choice. For "new" that is both the added bus, 4
        // items back to 3, and the client's change to it.
        EXPECT_EQ (rig.client->getItem(), rig.second);
        EXPECT_EQ (rig.buses.getNumItems(), 3);
    }
}

TEST (AudioItemClientDropdown, ARightReleaseOpensTheMenuAsALeftOneDoesAndTheButtonNeverClicks)
{
    DropdownRig rig;
    int clicks = 0;
    rig.dropdown.onClick = [&clicks] { ++clicks; };
    rig.choices.chooseItem ("third");
    rig.release (juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (rig.choices.getRequests().size(), 1u);
    EXPECT_EQ (rig.client->getItem(), rig.third);
    // The release opens the menu in place of a normal button click, so a handler set on onClick
    // must not run.
    EXPECT_EQ (clicks, 0);
}

TEST (AudioItemClientDropdown, WithoutAHistoryTheChoiceIsMadeWithoutAStep)
{
    ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    test::TestItemList buses;
    auto& bus = buses.add ("bus");
    routing::AudioItemClient client (&buses, nullptr);

    // A window of its own: no history above the button.
    AudioItemClientDropdown dropdown (&client);
    dropdown.setBounds (0, 0, 24, 24);
    // Makes the button a window without a parent, so a search upwards for a history finds none.
    // The choice must still reach the client.
    dropdown.addToDesktop (0);
    dropdown.setVisible (true);

    choices.chooseItem ("bus");
    test::SyntheticInput::click (dropdown);
    choices.deliverPendingAnswers();
    EXPECT_EQ (client.getItem(), &bus);
    dropdown.removeFromDesktop();
}

TEST (AudioItemClientDropdown, AClientGoneBeforeTheClickOrWhileTheMenuIsOpenChangesNothing)
{
    {
        DropdownRig rig;
        // The dropdown was given a plain pointer, yet it must notice that the client is gone:
        // getClient returns null and a click opens no menu.
        rig.client.reset();
        rig.release();
        EXPECT_TRUE (rig.choices.getRequests().empty());
        EXPECT_EQ (rig.dropdown.getClient(), nullptr);
    }

    {
        DropdownRig rig;
        rig.choices.chooseItem ("new");
        // Clicks without delivering the answer, so the menu counts as open while the client is
        // destroyed. With release() the choice would be made before the client goes.
        test::SyntheticInput::click (rig.dropdown);
        rig.client.reset();
        rig.choices.deliverPendingAnswers();
        // The answer "new" arrives too late and must not leave behind a bus that no client uses,
        // nor a step to undo.
        EXPECT_EQ (rig.buses.getNumItems(), 3);
        EXPECT_FALSE (rig.host.history.canUndo());
    }
}
