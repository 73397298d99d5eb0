// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AudioItemListComp.h"

#include "Tarqlib/gui/DragAndDrop.h"

#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::AudioItemListComp;

namespace
{
    /** A list that records what is dropped on it. */
    struct DropList : test::TestItemList
    {
        // Any payload is accepted, so a drop test depends on nothing but whether the call arrives
        // and is counted.
        bool isInterestedInDrag (const routing::DraggedObjects&) override     { return true; }
        void itemDropped (int, int, routing::DraggedObjects&) override        { ++drops; }
        int drops = 0;
    };

    // A list component over its own items, shown in a host. The members are destroyed in reverse
    // order, so the component goes first, while the host and the items it points to are still
    // alive.
    struct ListRig
    {
        explicit ListRig (int numItems, bool horizontal = false)
        {
            for (int i = 0; i < numItems; ++i)
                items.add ("item " + juce::String (i));

            comp = std::make_unique<AudioItemListComp> (&items, horizontal);
            // A vertical list is given height 0 because it works out its own height from its rows.
            // The next line therefore sets the width but keeps whatever height the list has
            // chosen.
            host.show (*comp, { 0, 0, 200, horizontal ? 30 : 0 });
            comp->setBounds (0, 0, 200, comp->getHeight());
        }

        // Sets the size of each row along the list's direction: the width when horizontal, the
        // height when vertical. The flag must match the one given to the constructor, or the wrong
        // side is changed.
        void setRowExtents (int extent, bool horizontal = false)
        {
            for (int i = 0; i < comp->getNumRows(); ++i)
            {
                auto* row = comp->getRow (i);
                row->setSize (horizontal ? extent : row->getWidth(), horizontal ? row->getHeight() : extent);
            }
        }

        // Calls the handler directly, so no keyboard focus is needed. The result tells whether the
        // list consumed the key.
        bool press (int keyCode, juce::ModifierKeys mods = {})
        {
            return comp->keyPressed (juce::KeyPress (keyCode, mods, 0));
        }

        DropList items;
        test::TestHost host { 400, 400 };
        std::unique_ptr<AudioItemListComp> comp;
    };
}

TEST (AudioItemListComp, AVerticalListFitsItsContentWithTheAddButtonFirst)
{
    ListRig rig (3);
    rig.setRowExtents (30);

    // The add button takes 24 and the three rows 30 each: 24 + 3 * 30 = 114.
    EXPECT_EQ (rig.comp->getContentExtent(), 114);
    EXPECT_EQ (rig.comp->getHeight(), 114);
    EXPECT_EQ (rig.comp->getAddButton().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));

    // Rows are indented by 8 and lose that much width (200 - 8 = 192). Their tops lie at 24, 54
    // and 84, below the add button.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.comp->getRow (i)->getBounds(), juce::Rectangle<int> (8, 24 + 30 * i, 192, 30)) << i;

    const auto mismatches = test::Snapshots::checkExpectation (
        *rig.comp, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("item-list-vertical.json"), "item-list-vertical-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::saveDump (*rig.comp, "item-list-vertical");

    // The same items: the same rows.
    auto* first = rig.comp->getRow (0);
    // The change message arrives asynchronously, so the pointer can only be compared after
    // pumping. An equal pointer means that the refresh kept the row component instead of building
    // a new one.
    rig.items.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (rig.comp->getRow (0), first);
}

TEST (AudioItemListComp, AHorizontalRowIsAtLeast24Wide)
{
    ListRig rig (2, true);
    // Asks for 10 and gets the minimum of 24, so the second row starts at x = 24 and not at 10.
    rig.setRowExtents (10, true);
    EXPECT_EQ (rig.comp->getRow (0)->getBounds(), juce::Rectangle<int> (0, 0, 24, 30));
    EXPECT_EQ (rig.comp->getRow (1)->getX(), 24);
    EXPECT_FALSE (rig.comp->getBackButton().isVisible());
    EXPECT_FALSE (rig.comp->getForwardButton().isVisible());
}

TEST (AudioItemListComp, ArrowKeysStepWrapAddAndToggle)
{
    // The list has four items, 0 to 3. `selected` is the whole selection expected after one key
    // press that starts with only `startIndex` selected.
    struct Case { const char* name; bool horizontal; int startIndex; int key; juce::ModifierKeys mods; std::vector<int> selected; };
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    for (const auto& c : { Case { "down on the last wraps", false, 3, juce::KeyPress::downKey, {}, { 0 } },
                           Case { "up steps back", false, 2, juce::KeyPress::upKey, {}, { 1 } },
                           Case { "right steps on", true, 1, juce::KeyPress::rightKey, {}, { 2 } },
                           Case { "left steps back", true, 1, juce::KeyPress::leftKey, {}, { 0 } },
                           Case { "shift adds", false, 1, juce::KeyPress::downKey, shift, { 1, 2 } },
                           Case { "ctrl toggles", false, 1, juce::KeyPress::downKey, ctrl, { 1, 2 } } })
    {
        SCOPED_TRACE (c.name);
        ListRig rig (4, c.horizontal);
        auto& selection = rig.items.getSelection();
        selection.selectOnly (rig.items.getItem (c.startIndex));
        EXPECT_TRUE (rig.press (c.key, c.mods));
        // Comparing the count first makes the loop below exact: with the right number selected and
        // each expected item among them, no other item can be selected.
        EXPECT_EQ (selection.getNumSelected(), (int) c.selected.size());

        for (auto index : c.selected)
            EXPECT_TRUE (selection.isSelected (rig.items.getItem (index))) << index;
    }

    ListRig rig (2);
    // A vertical list leaves the sideways arrows and ordinary characters unconsumed, so they
    // remain available to others.
    EXPECT_FALSE (rig.press (juce::KeyPress::leftKey));
    EXPECT_FALSE (rig.press ('x'));
}

TEST (AudioItemListComp, PagingButtonsShowWhileRowsAreOutOfReach)
{
    ListRig rig (10);
    // Without this the list would grow to its content and nothing would be out of reach. Here the
    // content is 24 + 10 * 30 = 324 in a height of 100.
    rig.comp->setFitToContent (false);
    rig.comp->setSize (200, 100);
    rig.setRowExtents (30);

    EXPECT_FALSE (rig.comp->getBackButton().isVisible());
    EXPECT_TRUE (rig.comp->getForwardButton().isVisible());

    // triggerClick is asynchronous, so the messages must be pumped before the offset is read. One
    // click moves on by the visible height, 100.
    rig.comp->getForwardButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (rig.comp->getScrollOffset(), 100);
    EXPECT_TRUE (rig.comp->getBackButton().isVisible());

    // Paging back past the start stops at 0, where "back" hides again.
    rig.comp->setScrollOffset (40);
    // A full page back from 40 would be 40 - 100 = -60, which is limited to 0.
    rig.comp->getBackButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (rig.comp->getScrollOffset(), 0);
    EXPECT_FALSE (rig.comp->getBackButton().isVisible());
    EXPECT_TRUE (rig.comp->getForwardButton().isVisible());

    // At the end: "forward" hides once the last row ends inside.
    rig.comp->setScrollOffset (10000);
    // The offset is limited to the content minus the visible height, so 10000 becomes 224.
    EXPECT_EQ (rig.comp->getScrollOffset(), 324 - 100);
    EXPECT_FALSE (rig.comp->getForwardButton().isVisible());
    EXPECT_TRUE (rig.comp->getBackButton().isVisible());
    test::Snapshots::savePng (*rig.comp, "item-list-paging");

    // The row the keys select scrolls into view.
    rig.items.getSelection().selectOnly (rig.items.getItem (9));
    // Item 9 is the last, so "down" wraps to item 0. At offset 224 that row would lie at 24 - 224
    // = -200, hence the list has to scroll for its top to fall within 0 to 99.
    rig.press (juce::KeyPress::downKey);
    EXPECT_GE (rig.comp->getRow (0)->getY(), 0);
    EXPECT_LT (rig.comp->getRow (0)->getY(), 100);
}

TEST (AudioItemListComp, AddAndRemoveAreOneStepEach)
{
    ListRig rig (5);
    // The list is handed no history by the rig; its steps turn up in the history of the host that
    // shows it.
    auto& history = rig.host.history;

    rig.comp->getAddButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (rig.items.getNumItems(), 6);
    EXPECT_EQ (history.getUndoDescription(), "+ add");
    history.undo();
    EXPECT_EQ (rig.items.getNumItems(), 5);

    // Delete with two of five selected removes those two, and consumes the command.
    auto* second = rig.items.getItem (1);
    // The pointers are kept because indices shift on removal. They also show later that undo
    // brings back the same objects.
    auto* fourth = rig.items.getItem (3);
    rig.items.getSelection().selectOnly (second);
    rig.items.getSelection().addToSelection (fourth);
    juce::ApplicationCommandTarget::InvocationInfo info (AudioItemListComp::removeCommand);
    EXPECT_TRUE (rig.comp->perform (info));
    EXPECT_EQ (rig.items.getNumItems(), 3);
    EXPECT_EQ (rig.items.indexOf (second), -1);
    EXPECT_EQ (rig.items.indexOf (fourth), -1);
    EXPECT_EQ (history.getUndoDescription(), "remove items");

    // A single undo returns both items to their old places, 1 and 3, so removing several is one
    // step.
    history.undo();
    EXPECT_EQ (rig.items.getNumItems(), 5);
    EXPECT_EQ (rig.items.indexOf (second), 1);
    EXPECT_EQ (rig.items.indexOf (fourth), 3);

    // Nothing selected: nothing goes and the command passes on.
    rig.items.getSelection().deselectAll();
    EXPECT_FALSE (rig.comp->perform (info));

    // At its keep count the list keeps its items.
    rig.items.setMinimumItems (5);
    rig.items.getSelection().selectOnly (rig.items.getItem (0));
    // Five items with a minimum of five leave nothing to remove, so even with a selection the
    // command counts as not handled.
    EXPECT_FALSE (rig.comp->perform (info));
    EXPECT_EQ (rig.items.getNumItems(), 5);
}

TEST (AudioItemListComp, OneDeleteInANestedListLeavesTheOuterListAlone)
{
    // An outer list (the editor's pads or layers) with an inner list (a chain) inside it.
    ListRig outer (5);
    DropList innerItems;

    for (int i = 0; i < 5; ++i)
        innerItems.add ("inner " + juce::String (i));

    AudioItemListComp inner (&innerItems, false);
    outer.comp->addAndMakeVisible (inner);
    inner.setBounds (0, 0, 200, inner.getHeight());

    // Both lists have two items selected, so a command that reached the outer list as well would
    // show in its count.
    outer.items.getSelection().selectOnly (outer.items.getItem (0));
    outer.items.getSelection().addToSelection (outer.items.getItem (4));
    innerItems.getSelection().selectOnly (innerItems.getItem (1));
    innerItems.getSelection().addToSelection (innerItems.getItem (2));

    // A key's command as JUCE dispatches it (asynchronously, to the first active target), from
    // the focused inner list: the inner list consumes it.
    juce::ApplicationCommandManager commands;
    commands.registerAllCommandsForTarget (&inner);
    commands.setFirstCommandTarget (&inner);
    // `true` asks for asynchronous invocation, so the removal happens while the messages are
    // pumped.
    ASSERT_TRUE (commands.invokeDirectly (AudioItemListComp::removeCommand, true));
    test::pumpMessages();
    EXPECT_EQ (innerItems.getNumItems(), 3);
    EXPECT_EQ (outer.items.getNumItems(), 5);
    // The inner list is a child of the outer one, and its step lands in the same host's history.
    EXPECT_EQ (outer.host.history.getUndoDescription(), "remove items");

    // With nothing selected inside, the same key goes on to the list around it.
    ASSERT_TRUE (commands.invokeDirectly (AudioItemListComp::removeCommand, true));
    test::pumpMessages();
    EXPECT_EQ (innerItems.getNumItems(), 3);
    EXPECT_EQ (outer.items.getNumItems(), 3);
    commands.setFirstCommandTarget (nullptr);

    // Adding a child takes no ownership: `inner` belongs to this test and is detached before the
    // locals are destroyed.
    outer.comp->removeChildComponent (&inner);
}

TEST (AudioItemListComp, SelectAllAndTheCommandList)
{
    ListRig rig (4);
    juce::Array<juce::CommandID> ids;
    rig.comp->getAllCommands (ids);
    ASSERT_EQ (ids.size(), 2);
    EXPECT_EQ (ids[0], 4);
    EXPECT_EQ (ids[1], 3);

    for (auto id : ids)
    {
        // Both start out blank and are filled separately, one by the list and one by the shared
        // table, so a text that differs between them is caught.
        juce::ApplicationCommandInfo mine (id), table (id);
        rig.comp->getCommandInfo (id, mine);
        gui::TarqCommandTarget::fillCommandInfo (id, table);
        EXPECT_EQ (mine.shortName, table.shortName);
        EXPECT_EQ (mine.description, table.description);
    }

    juce::ApplicationCommandTarget::InvocationInfo info (AudioItemListComp::selectAllCommand);
    EXPECT_TRUE (rig.comp->perform (info));
    EXPECT_EQ (rig.items.getSelection().getNumSelected(), 4);
}

TEST (AudioItemListComp, DropsGoToTheList)
{
    ListRig rig (1);
    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    // Stops here if there is no instance, since the following lines dereference it.
    ASSERT_NE (payload, nullptr);
    EXPECT_TRUE (rig.comp->isInterestedInItems (*payload));
    rig.comp->itemsDropped (5, 5, *payload);
    EXPECT_EQ (rig.items.drops, 1);
}
