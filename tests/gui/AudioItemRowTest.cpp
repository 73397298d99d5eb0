// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ParameterSlider.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::AudioItemComp;
using tarq::test::SyntheticInput;

namespace
{
    /** Rows stacked in a list view, as a list widget lays them out. */
    struct Rows : public juce::Component, public gui::RowContainer
    {
        // Builds one row component for each item the list holds at this moment. Rows are not added
        // or dropped when the list changes later, so after an insertion and its undo, rows[2]
        // still belongs to the same item. The list must outlive this object and hold only
        // AudioItems, as the cast is dereferenced unchecked.
        Rows (test::TestItemList& l, int orientation = 0) : list (l), sideBySide (orientation)
        {
            for (int i = 0; i < list.getNumItems(); ++i)
            {
                auto* row = rows.add (new AudioItemComp (*dynamic_cast<routing::AudioItem*> (list.getItem (i))));
                addAndMakeVisible (row);
            }

            // Comes after the rows are added, because the size change calls resized, which places
            // them.
            setSize (200, 24 * rows.size());
        }

        core::ListReadInterface* getRowList() override     { return &list; }
        // Changes only what the rows are told about their direction; resized stacks them
        // vertically either way.
        int getOrientation() const override                 { return sideBySide; }

        void resized() override
        {
            for (int i = 0; i < rows.size(); ++i)
                rows[i]->setBounds (0, i * 24, getWidth(), 24);
        }

        test::TestItemList& list;
        int sideBySide;
        juce::OwnedArray<AudioItemComp> rows;
    };

    // Appends items named from 1, while list and row indexes count from 0: "item 3" is at index 2.
    void fill (test::TestItemList& list, int count)
    {
        for (int i = 0; i < count; ++i)
            (new test::TestItem ("item " + juce::String (i + 1)))->moveToList (&list, -1, nullptr);
    }

    // Joins the names in the order the selection holds them, so the tests can check order as well
    // as content.
    juce::String selectionOf (test::TestItemList& list)
    {
        juce::StringArray names;

        for (auto* item : list.getSelection().getItemArray())
            names.add (dynamic_cast<routing::AudioItem*> (item)->getName());

        return names.joinIntoString (",");
    }

    juce::StringArray namesOf (test::TestItemList& list)
    {
        juce::StringArray names;

        for (int i = 0; i < list.getNumItems(); ++i)
            names.add (dynamic_cast<routing::AudioItem*> (list.getItem (i))->getName());

        return names;
    }
}

TEST (AudioItemRow, LaysOutItsButtonsLabelAndDropAreas)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 1);
    AudioItemComp row (*dynamic_cast<routing::AudioItem*> (list.getItem (0)));
    // The IDs let the expectation file refer to the row and its children by name, so they are set
    // before the check.
    row.setComponentID ("row");
    row.getMuteButton().setComponentID ("mute");
    row.getSoloButton().setComponentID ("solo");
    row.getNameLabel()->setComponentID ("label");
    row.getDeleteButton().setComponentID ("delete");
    host.show (row, { 0, 0, 200, 24 });

    const auto mismatches = test::Snapshots::checkExpectation (
        row, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("item-row.json"), "item-row-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    auto areas = row.getDropAreas();
    ASSERT_EQ (areas.size(), 2);
    EXPECT_EQ (areas[0]->name, "drop before");
    EXPECT_EQ (areas[0]->bounds, juce::Rectangle<int> (0, 0, 200, 12));
    EXPECT_EQ (areas[1]->bounds, juce::Rectangle<int> (0, 12, 200, 12));

    // The areas fetched earlier are checked again without a new call to getDropAreas, so the row
    // must update them in place. At the odd height of 25 the upper area takes 25 / 2 = 12 and the
    // lower one the remaining 13, leaving no pixel uncovered.
    row.setSize (200, 25);
    EXPECT_EQ (areas[0]->bounds.getHeight(), 12);
    EXPECT_EQ (areas[1]->bounds.getHeight(), 13);
}

TEST (AudioItemRow, SelectsWithTheMouseAndTheArrowKeys)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 6);
    Rows rows (list);
    host.show (rows, { 10, 10, 200, 144 });

    SyntheticInput::click (*rows.rows[1], { 100.0f, 12.0f });
    // The plain click sets the anchor at index 1, and the shift click extends to index 4. The row
    // clicked last ends up last in the selection.
    SyntheticInput::click (*rows.rows[4], { 100.0f, 12.0f }, juce::ModifierKeys::shiftModifier);
    auto& selection = list.getSelection();
    EXPECT_EQ (selectionOf (list), "item 2,item 3,item 4,item 5");
    EXPECT_EQ (dynamic_cast<routing::AudioItem*> (selection.getSelectedItem (3))->getName(), "item 5");

    // Command toggles.
    SyntheticInput::click (*rows.rows[5], { 100.0f, 12.0f }, juce::ModifierKeys::commandModifier);
    EXPECT_TRUE (rows.rows[5]->isSelected());
    SyntheticInput::click (*rows.rows[5], { 100.0f, 12.0f }, juce::ModifierKeys::commandModifier);
    EXPECT_FALSE (rows.rows[5]->isSelected());
    // From items 2, 3, 4 and 5 this drops item 5, then item 4 is dropped and added again, which
    // puts it at the end: 2, 3, 4. Dropping item 3 further down leaves 2 and 4, with item 4 as the
    // last selected, and the colour checks rely on that.
    SyntheticInput::click (*rows.rows[4], { 100.0f, 12.0f }, juce::ModifierKeys::commandModifier);
    SyntheticInput::click (*rows.rows[3], { 100.0f, 12.0f }, juce::ModifierKeys::commandModifier);
    SyntheticInput::click (*rows.rows[3], { 100.0f, 12.0f }, juce::ModifierKeys::commandModifier);
    EXPECT_EQ (dynamic_cast<routing::AudioItem*> (selection.getSelectedItem (selection.getNumSelected() - 1))->getName(), "item 4");

    SyntheticInput::click (*rows.rows[2], { 100.0f, 12.0f }, juce::ModifierKeys::commandModifier);
    EXPECT_FALSE (rows.rows[2]->isSelected());

    // The last selected row is filled at alpha 0.5, the others at 0.25.
    const auto& look = *gui::TobbelLook::getInstance();
    // The snapshot draws the row alone on a transparent image, so the pixel keeps the alpha of the
    // fill. One pixel near the top edge is read, and the tolerances absorb rounding to eight bits.
    const auto last = rows.rows[3]->createComponentSnapshot ({ 100, 2, 1, 1 }).getPixelAt (0, 0);
    const auto other = rows.rows[1]->createComponentSnapshot ({ 100, 2, 1, 1 }).getPixelAt (0, 0);
    EXPECT_NEAR (last.getAlpha(), 0.5f * 255.0f, 2.0f);
    EXPECT_NEAR (other.getAlpha(), 0.25f * 255.0f, 2.0f);
    EXPECT_NEAR (last.getBlue(), look.highlightColour.getBlue(), 3);
    EXPECT_NEAR (last.getRed(), look.highlightColour.getRed(), 3);

    SyntheticInput::click (*rows.rows[0], { 100.0f, 12.0f });
    EXPECT_TRUE (SyntheticInput::pressKey (*rows.rows[0], juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (selectionOf (list), "item 2");
    EXPECT_TRUE (SyntheticInput::pressKey (*rows.rows[1], juce::KeyPress (juce::KeyPress::upKey)));
    // Going up from the first row wraps round to the last.
    EXPECT_TRUE (SyntheticInput::pressKey (*rows.rows[0], juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (selectionOf (list), "item 6");
    // In a stacked list the left key is not consumed, so the row returns false and leaves it to
    // others.
    EXPECT_FALSE (SyntheticInput::pressKey (*rows.rows[5], juce::KeyPress (juce::KeyPress::leftKey)));

    // The row asks for the orientation at each key press, so the change takes effect at once. Now
    // the right key moves on, wrapping from item 6 to item 1.
    rows.sideBySide = 1;
    EXPECT_TRUE (SyntheticInput::pressKey (*rows.rows[5], juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (selectionOf (list), "item 1");
}

TEST (AudioItemRow, TheItemMenuRemovesDuplicatesAndInsertsAtTheRightIndex)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    test::TestHost host;
    test::TestItemList list;
    fill (list, 3);
    Rows rows (list);
    host.show (rows, { 10, 10, 200, 72 });

    // No choice is scripted for this first opening: the request is only inspected, then its answer
    // is delivered so that none is left pending for the cases below.
    rows.rows[2]->openItemMenu();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(),
               (juce::StringArray { "remove", "duplicate", "insert new", "before", "after" }));
    choices.deliverPendingAnswers();

    // The index is where the new item must land when the menu belongs to the row at index 2:
    // "before" takes 2 and pushes item 3 to 3, "after" takes 3, the end of the list.
    struct Case { const char* entry; int index; };

    for (auto c : { Case { "before", 2 }, Case { "after", 3 } })
    {
        SCOPED_TRACE (c.entry);
        choices.chooseItem (c.entry);
        rows.rows[2]->openItemMenu();
        // The menu answers asynchronously, so the list changes only when the answer is delivered.
        choices.deliverPendingAnswers();
        EXPECT_EQ (namesOf (list)[c.index], "new");
        EXPECT_EQ (host.history.getUndoDescription(), "insert item");
        host.history.undo();
        EXPECT_EQ (list.getNumItems(), 3);
        // Redo must restore the item at the same index, not just the count. The undo after it
        // brings the list back to three items for the next case.
        host.history.redo();
        EXPECT_EQ (namesOf (list)[c.index], "new");
        host.history.undo();
    }

    choices.chooseItem ("duplicate");
    rows.rows[0]->openItemMenu();
    choices.deliverPendingAnswers();
    EXPECT_EQ (host.history.getUndoDescription(), "duplicate item 1");
    EXPECT_EQ (list.getNumItems(), 4);
    // Back to three items, so that the removal below must leave exactly two.
    host.history.undo();

    choices.chooseItem ("remove");
    rows.rows[1]->openItemMenu();
    choices.deliverPendingAnswers();
    EXPECT_EQ (host.history.getUndoDescription(), "remove item 2");
    EXPECT_EQ (list.getNumItems(), 2);
    host.history.undo();
    EXPECT_EQ (list.getNumItems(), 3);
}

TEST (AudioItemRow, RemovalIsRefusedAtTheMinimumByMenuAndButton)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    test::TestHost host;
    test::TestItemList list;
    fill (list, 2);
    // Set before the rows are built, so their delete buttons start out disabled with the list
    // already at its minimum.
    list.setMinimumItems (2);
    Rows rows (list);
    host.show (rows, { 10, 10, 200, 48 });

    rows.rows[0]->openItemMenu();
    // The entry points into the recorded request, so it is examined before the answer is
    // delivered.
    const auto* entry = choices.getRequests()[0].findMenuEntry ("remove");
    ASSERT_NE (entry, nullptr);
    EXPECT_FALSE (entry->isEnabled);
    choices.deliverPendingAnswers();

    EXPECT_FALSE (rows.rows[0]->getDeleteButton().isEnabled());
    // triggerClick only posts a message. Without pumping the queue the count would be unchanged
    // whether or not the button refused the click.
    rows.rows[0]->getDeleteButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (list.getNumItems(), 2);

    list.setMinimumItems (0);
    // The rows learn of the new minimum through the list's change message, which is also delivered
    // asynchronously and needs the pump.
    list.sendChangeMessage();
    test::pumpMessages();
    EXPECT_TRUE (rows.rows[0]->getDeleteButton().isEnabled());
}

TEST (AudioItemRow, MuteOfASelectedRowIsOneUndoStepForTheSelection)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 3);
    Rows rows (list);
    host.show (rows, { 10, 10, 200, 72 });
    list.getSelection().selectOnly (list.getItem (0));
    list.getSelection().addToSelection (list.getItem (2));

    // The clicked row is part of the selection, so its new mute state goes to items 1 and 3
    // together, while the unselected item 2 keeps its own. A single undo must then take back both.
    SyntheticInput::click (rows.rows[2]->getMuteButton());
    auto muted = [&list] (int i) { return dynamic_cast<routing::AudioItem*> (list.getItem (i))->isMuted(); };
    EXPECT_TRUE (muted (0));
    EXPECT_FALSE (muted (1));
    EXPECT_TRUE (muted (2));
    EXPECT_EQ (host.history.getUndoDescription(), "toggle mute");

    host.history.undo();
    EXPECT_FALSE (muted (0));
    EXPECT_FALSE (muted (2));
}

TEST (AudioItemRow, PictureOfARowDuringADragWithDropBeforeHighlighted)
{
    test::TestHost host (320, 120);
    test::TestItemList list;
    fill (list, 2);
    Rows rows (list);
    host.show (rows, { 10, 10, 300, 48 });

    // The payload is one shared instance, so it is emptied before use and again at the end.
    // Otherwise entries would carry over into other tests, and this one would leave behind an
    // entry for a preset that is local to it.
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    payload.clear();
    // The file need not exist, as the test hovers but never drops.
    test::TestLibraryItem preset ("testitem", "/no/such/preset.xml");
    payload.addLibraryItem (preset);
    host.dragOperationStarted ({ gui::DragDescriptions::payload, &payload, {} });
    auto& row = *rows.rows[1];
    ASSERT_TRUE (row.isInterested());
    // Enter and move are sent by hand at y = 4, inside the upper half of the 24 pixel row, so
    // "drop before" is the hovered area.
    row.itemDragEnter ({ gui::DragDescriptions::payload, &payload, { 100, 4 } });
    row.itemDragMove ({ gui::DragDescriptions::payload, &payload, { 100, 4 } });
    ASSERT_NE (row.getHoveredArea(), nullptr);
    EXPECT_EQ (row.getHoveredArea()->name, "drop before");

    // The picture is taken before the drag ends, while the area is still highlighted.
    EXPECT_TRUE (test::Snapshots::savePng (host, "row-drop-before").existsAsFile());
    test::Snapshots::saveDump (host, "row-drop-before");
    host.dragOperationEnded ({ gui::DragDescriptions::payload, &payload, {} });
    payload.clear();
}

TEST (AudioItemRow, APressAndReleaseOnASliderInTheRowSelectsIt)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 2);
    Rows rows (list);
    host.show (rows, { 10, 10, 200, 48 });
    core::SimpleParameter gain ("gain", 0.0, 1.0, 0.5);
    // The slider is declared after both the rows and its parameter, so it is destroyed first,
    // while the row that contains it and listens to it still exists.
    gui::ParameterSlider slider (&gain, {}, false);
    rows.rows[1]->addAndMakeVisible (slider);
    slider.setBounds (60, 0, 80, 24);
    slider.addMouseListener (rows.rows[1], false);     // as rows with controls listen to them

    // A press and release without movement must reach the row through the listener and select it,
    // yet leave the parameter's value alone.
    SyntheticInput::click (slider, { 40.0f, 12.0f });
    EXPECT_EQ (selectionOf (list), "item 2");
    EXPECT_EQ (gain.getValue(), 0.5);
}

TEST (AudioItemRow, AnItemDeletedBeforeItsRowLeavesNothingBehind)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 1);
    auto* item = list.getItem (0);
    // Held by pointer so that the test can destroy the row at a chosen moment, after its item.
    auto row = std::make_unique<AudioItemComp> (*dynamic_cast<routing::AudioItem*> (item));
    host.show (*row, { 0, 0, 200, 24 });

    // A preset load deletes the item first; the row then changes and goes without touching it.
    delete item;
    // The row must notice the deletion by itself and return null rather than a dangling pointer.
    EXPECT_EQ (row->getAudioItem(), nullptr);
    juce::Component child;
    // Adding and removing a child makes the row react to changed children while it has no item, a
    // path that must not use the item unchecked.
    row->addAndMakeVisible (child);
    row->removeChildComponent (&child);
    host.removeChildComponent (row.get());
    row.reset();
}
