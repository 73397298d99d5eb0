// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ListAndEditor.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::SimpleStrecher;
using test::SyntheticInput;

namespace
{
    // A pane that paints nothing but one flat colour, so neighbouring panes can be told apart in a
    // saved picture. The ID given to the constructor matters beyond naming: the tests look up a
    // pane's own visibility in the UI state under it, as in host.getStateFor ("editor").
    struct ColourPane : public juce::Component
    {
        ColourPane (const juce::String& id, juce::Colour c) : colour (c)   { setComponentID (id); }
        void paint (juce::Graphics& g) override                         { g.fillAll (colour); }
        juce::Colour colour;
    };

    std::unique_ptr<juce::Component> pane (const juce::String& id, juce::Colour colour = juce::Colours::grey)
    {
        return std::make_unique<ColourPane> (id, colour);
    }

    /** Two panes side by side: a fill pane "list" and a pane "editor" of 150 px (50 .. 400). */
    std::unique_ptr<SimpleStrecher> makeSplit()
    {
        // The first argument picks the direction: false lays the panes out side by side, true
        // stacks them, as in the fixed pane test. The second is true only for a stretcher that
        // sizes itself to its content.
        auto s = std::make_unique<SimpleStrecher> (false, false);
        // Rows are saved and restored under this ID, so it has to be set before the stretcher is
        // shown. Two stretchers made here one after the other share one entry, which the reopening
        // test relies on.
        s->setComponentID ("split");
        // The numbers are minimum, maximum and preferred size, where a negative one is a
        // proportion of the stretcher's length. As the fill pane, the list does not get its -0.5:
        // in 400 pixels that would be 200, but it takes 400 - 150 - 6 = 244.
        s->addComponent (pane ("list", juce::Colours::darkblue), 50, 1000, -0.5, true, false);
        s->addComponent (pane ("editor", juce::Colours::darkgreen), 50, 400, 150, false, true);
        return s;
    }

    // Finds the first direct "row" child with the given index and returns nullptr if there is
    // none. The entry keeps ownership of the result.
    juce::XmlElement* rowEntry (juce::XmlElement& entry, int index)
    {
        // A row without an index reads as -1, so it does not match a real pane index, which starts
        // at 0.
        for (auto* child : entry.getChildWithTagNameIterator ("row"))
            if (child->getIntAttribute ("index", -1) == index)
                return child;

        return nullptr;
    }

    int widthOf (const SimpleStrecher& s, int row)   { return s.getPane (row)->getWidth(); }
}

TEST (SimpleStrecher, TwoPanesShareTheWidthAcrossOneBarThatMovesBoth)
{
    test::TestHost host;
    auto split = makeSplit();
    host.show (*split, { 0, 0, 400, 200 });

    ASSERT_EQ (split->getNumBars(), 1);
    auto* bar = split->getBar (0);
    // The bar is 6 pixels wide and sits where the fill pane ends: 400 - 150 - 6 = 244. The editor
    // follows at 244 + 6 = 250.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (244, 0, 6, 200));
    EXPECT_EQ (widthOf (*split, 0), 244);
    EXPECT_EQ (widthOf (*split, 1), 150);
    EXPECT_EQ (split->getPane (1)->getX(), 250);
    EXPECT_EQ (split->getPane (1)->getHeight(), 200);

    // The drag starts inside the bar (244 to 249) and goes 50 pixels left. The bar keeps its
    // distance to the pointer, so it lands at 244 - 50 = 194 and the editor grows to 200; 194 + 6
    // + 200 is 400 again.
    SyntheticInput::dragFromTo (*split, { 247.0f, 100.0f }, { 197.0f, 100.0f });
    EXPECT_EQ (widthOf (*split, 0), 194);
    EXPECT_EQ (widthOf (*split, 1), 200);
    EXPECT_EQ (bar->getX(), 194);

    // One "row" per pane with its index, size and visibility; the pane with an ID also keeps
    // its visibility in its own entry.
    auto* entry = host.getStateFor ("split");
    // Showing and dragging both lay out the panes, yet there is still one row for each of the two
    // panes: rows are updated in place, not appended.
    ASSERT_EQ (entry->getNumChildElements(), 2);
    auto* listRow = rowEntry (*entry, 0);
    auto* editorRow = rowEntry (*entry, 1);
    ASSERT_NE (listRow, nullptr);
    ASSERT_NE (editorRow, nullptr);
    EXPECT_EQ (editorRow->getStringAttribute ("size"), "200");
    EXPECT_EQ (editorRow->getStringAttribute ("visible"), "1");
    // The two sizes are stored differently: the editor in pixels, the fill pane as a negative
    // proportion, here -194 / 400 = -0.485. It is compared with a tolerance because it passes
    // through text.
    EXPECT_NEAR (listRow->getDoubleAttribute ("size"), -194.0 / 400.0, 1.0e-9);
    EXPECT_EQ (listRow->getStringAttribute ("visible"), "1");
    EXPECT_EQ (host.getStateFor ("editor")->getStringAttribute ("visible"), "1");
    EXPECT_EQ (host.getStateFor ("list")->getStringAttribute ("visible"), "1");
}

TEST (SimpleStrecher, AReopenedStretcherRestoresTheSizedPaneAndTheFillPaneTakesTheRest)
{
    // The host outlives the stretchers made below and holds the UI state, so the saved entry is
    // the only thing that carries over from one stretcher to the next.
    test::TestHost host;

    {
        auto split = makeSplit();
        host.show (*split, { 0, 0, 400, 200 });
        // Dragging 80 pixels left widens the editor from 150 to 230. Hiding it afterwards takes
        // its bar away too, so the list gets the full 400 and not 394.
        SyntheticInput::dragFromTo (*split, { 247.0f, 100.0f }, { 167.0f, 100.0f });
        EXPECT_EQ (widthOf (*split, 1), 230);
        split->getPane (1)->setVisible (false);
        EXPECT_EQ (widthOf (*split, 0), 400);
    }

    // The editor reopened, wider: the sized pane keeps its size and visibility, the fill pane
    // takes what is left (the size saved for it is not read back).
    for (const auto visible : { false, true })
    {
        SCOPED_TRACE (visible);
        // The visibility in the row decides what the next stretcher shows. The hidden case runs
        // first on purpose of order: the visible case then still expects 230, so being restored
        // and laid out while hidden must not overwrite the saved size.
        rowEntry (*host.getStateFor ("split"), 1)->setAttribute ("visible", visible ? 1 : 0);

        auto split = makeSplit();
        host.show (*split, { 0, 0, 500, 200 });
        EXPECT_TRUE (split->hasRestored());
        EXPECT_EQ (split->getPane (1)->isVisible(), visible);
        EXPECT_EQ (split->getNumBars(), visible ? 1 : 0);
        // With the editor shown the list gets 500 - 230 - 6 = 264; without it there is no bar to
        // subtract either.
        EXPECT_EQ (widthOf (*split, 0), visible ? 264 : 500);

        if (visible)
            EXPECT_EQ (widthOf (*split, 1), 230);
    }
}

TEST (SimpleStrecher, HidingTheMiddleOfThreePanesRemovesItsBarAndShowingBringsItBack)
{
    test::TestHost host;
    SimpleStrecher panes (false, false);
    panes.setComponentID ("panes");
    // The fill pane gets 600 - 160 - 140 - 12 = 288, with 12 for two bars. Its preferred -0.4
    // would be 240 and is not used.
    panes.addComponent (pane ("left", juce::Colours::darkblue), 50, 600, -0.4, true, false);
    panes.addComponent (pane ("middle", juce::Colours::darkgreen), 50, 600, 160, false, true);
    panes.addComponent (pane ("right", juce::Colours::darkred), 50, 600, 140, false, true);
    host.show (panes, { 10, 10, 600, 300 });

    const auto expected = juce::File (TARQ_GUI_EXPECTED_DIR);
    auto mismatches = test::Snapshots::checkExpectation (host, expected.getChildFile ("panes-three.json"), "panes-three-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_TRUE (test::Snapshots::savePng (host, "panes-three").existsAsFile());
    test::Snapshots::saveDump (host, "panes-three");
    EXPECT_EQ (panes.getNumBars(), 2);

    // No messages are pumped before the checks, so hiding a pane has to rebuild the bars and lay
    // out again within this call.
    panes.getPane (1)->setVisible (false);
    mismatches = test::Snapshots::checkExpectation (host, expected.getChildFile ("panes-middle-hidden.json"), "panes-middle-hidden-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_TRUE (test::Snapshots::savePng (host, "panes-middle-hidden").existsAsFile());
    test::Snapshots::saveDump (host, "panes-middle-hidden");
    ASSERT_EQ (panes.getNumBars(), 1);
    EXPECT_EQ (panes.getPane (0)->getWidth(), 600 - 6 - 140);
    // One bar now joins the first and third panes directly. The positions are checked against each
    // other, so a gap left by the hidden pane would show.
    EXPECT_EQ (panes.getBar (0)->getX(), panes.getPane (0)->getRight());
    EXPECT_EQ (panes.getPane (2)->getX(), panes.getBar (0)->getRight());
    EXPECT_EQ (panes.getPane (2)->getWidth(), 140);
    EXPECT_EQ (host.getStateFor ("middle")->getStringAttribute ("visible"), "0");

    // Shown again with the size it had.
    panes.getPane (1)->setVisible (true);
    EXPECT_EQ (panes.getNumBars(), 2);
    EXPECT_EQ (panes.getPane (0)->getWidth(), 600 - 160 - 140 - 12);
    EXPECT_EQ (panes.getPane (1)->getWidth(), 160);
    EXPECT_EQ (panes.getPane (2)->getWidth(), 140);
    // The pieces add up to the full width, 288 + 6 + 160 + 6 + 140 = 600, so the last pane ends
    // exactly at the edge.
    EXPECT_EQ (panes.getPane (2)->getRight(), 600);
}

TEST (SimpleStrecher, AFixedPaneHasUndraggableBarsOnBothSides)
{
    test::TestHost host;
    SimpleStrecher panes (true, false);
    panes.addComponent (pane ("top"), 20, 400, -0.5, true, false);
    // Equal minimum, maximum and preferred sizes leave no room to resize this pane. The three
    // panes also pass false as the last argument, while the editor of makeSplit(), whose bar can
    // be dragged, passes true.
    panes.addComponent (pane ("fixed"), 80, 80, 80, false, false);
    panes.addComponent (pane ("bottom"), 20, 400, 100, false, false);
    host.show (panes, { 10, 10, 300, 400 });

    ASSERT_EQ (panes.getNumBars(), 2);
    const auto heights = [&] { return juce::Array<int> { panes.getPane (0)->getHeight(), panes.getPane (1)->getHeight(), panes.getPane (2)->getHeight() }; };
    const auto before = heights();
    // In a height of 400 the fill pane gets 400 - 80 - 100 - 12 = 208.
    EXPECT_EQ (before, (juce::Array<int> { 208, 80, 100 }));

    for (int i = 0; i < 2; ++i)
    {
        auto* bar = panes.getBar (i);
        EXPECT_EQ (bar->getHeight(), 6);
        EXPECT_FALSE (bar->isEnabled());
        // Both start as true, so a false afterwards can only have been written by the call.
        bool clicks = true, childClicks = true;
        bar->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
        EXPECT_EQ (bar->getMouseCursor(), juce::MouseCursor::NormalCursor);
        // The drag is sent to the stretcher in its own coordinates, not to the bar, so it also
        // covers what lies under the pointer when the bar lets clicks through. The first bar spans
        // 208 to 214, and its drag goes from 211 up to 171.
        SyntheticInput::dragFromTo (panes, bar->getBounds().getCentre().toFloat(),
                                    bar->getBounds().getCentre().toFloat() + juce::Point<float> (0.0f, -40.0f));
        EXPECT_EQ (heights(), before);
    }
}

TEST (SimpleStrecher, RestoresOnceAndNotAgainWhenMovedToAnotherParent)
{
    test::TestHost host;
    // Declared before the stretcher and so destroyed after it, which means neither parent goes
    // away while the stretcher is still its child.
    juce::Component first, second;
    host.show (first, { 0, 0, 400, 200 });
    host.show (second, { 0, 210, 400, 200 });

    // The saved row has to exist before the stretcher gets a parent, since that is the moment it
    // restores. It has no "visible" attribute, and the pane is still laid out.
    auto* row = host.getStateFor ("split")->createNewChildElement ("row");
    row->setAttribute ("index", 1);
    row->setAttribute ("size", 120);

    auto split = makeSplit();
    split->setBounds (0, 0, 400, 200);
    first.addAndMakeVisible (*split);
    EXPECT_TRUE (split->hasRestored());
    EXPECT_EQ (widthOf (*split, 1), 120);
    const auto rebuilds = split->getNumRebuilds();

    // A different saved size makes a second restore visible: if moving to another parent read the
    // row again, the pane would become 300 wide.
    row->setAttribute ("size", 300);
    second.addAndMakeVisible (*split);
    EXPECT_EQ (split->getNumRebuilds(), rebuilds);
    EXPECT_EQ (widthOf (*split, 1), 120);
    EXPECT_EQ (row->getStringAttribute ("size"), "300");     // nothing laid out, nothing written

    // An ordinary resize only lays out again.
    split->setSize (500, 200);
    EXPECT_EQ (split->getNumRebuilds(), rebuilds);
    // The restored 120 is kept and the fill pane absorbs the change, from 274 to 374 pixels.
    EXPECT_EQ (widthOf (*split, 0) + 6 + widthOf (*split, 1), 500);
}

TEST (SimpleStrecher, HostileSizesAndIndicesFromTheUIStateAreRefusedOrClamped)
{
    // Index and size are kept as text, so that values which are no numbers reach the stretcher
    // just as they could stand in a saved state.
    struct Case { const char* name; const char* index; const char* size; int expectedWidth; };

    // The editor pane allows 50 .. 400 pixels in a stretcher 500 wide; -1 is a proportion (all).
    for (auto c : { Case { "plain", "1", "220", 220 }, Case { "nan", "1", "nan", 150 }, Case { "inf", "1", "inf", 150 },
                    Case { "whole", "1", "-1", 400 }, Case { "huge", "1", "1e9", 400 }, Case { "tiny", "1", "3", 50 },
                    Case { "text", "1", "wide", 50 }, Case { "no such row", "7", "220", 150 },
                    Case { "negative index", "-1", "220", 150 }, Case { "odd index", "x1", "220", 150 },
                    Case { "long index", "100000000001", "220", 150 } })
    {
        SCOPED_TRACE (c.name);
        // A host for each case gives an empty UI state, so no row of an earlier case can be found.
        test::TestHost host;
        auto* row = host.getStateFor ("split")->createNewChildElement ("row");
        row->setAttribute ("index", c.index);
        row->setAttribute ("size", c.size);

        auto split = makeSplit();
        host.show (*split, { 0, 0, 500, 200 });
        // Three outcomes: a finite size is clamped to 50 .. 400 (1e9 gives 400, and text without
        // digits reads as 0 and gives 50); "nan" and "inf" are dropped in favour of the preferred
        // 150; a row whose index fits no pane leaves 150 too. The size -1 means 500 pixels, then
        // clamped to 400.
        EXPECT_EQ (widthOf (*split, 1), c.expectedWidth);
        EXPECT_EQ (widthOf (*split, 0), 500 - 6 - c.expectedWidth);
    }

    // Limits given as proportions are converted for the stretcher's length: 50 .. 450 pixels.
    // Clamped to 450, the pane leaves the fill pane less than its minimum, which it keeps.
    for (auto size : { "1e9", "-3", "nan" })
    {
        SCOPED_TRACE (size);
        test::TestHost host;
        auto* row = host.getStateFor ("prop")->createNewChildElement ("row");
        row->setAttribute ("index", 1);
        row->setAttribute ("size", size);

        SimpleStrecher s (false, false);
        s.setComponentID ("prop");
        s.addComponent (pane ("a"), -0.1, -0.9, -0.7, true, false);
        s.addComponent (pane ("b"), -0.1, -0.9, -0.3, false, false);
        host.show (s, { 0, 0, 500, 200 });
        // The comparison goes through juce::String because size is a plain character pointer,
        // which would otherwise be compared by address.
        const auto clamped = juce::String (size) != "nan";
        // A pane of 450, a bar of 6 and the fill pane's minimum of 50 need 506 pixels, so the
        // sized pane gives up 6 and ends at 444. For "nan" the preferred -0.3 applies: 150,
        // leaving 344.
        EXPECT_EQ (s.getPane (1)->getWidth(), clamped ? 444 : 150);
        EXPECT_EQ (s.getPane (0)->getWidth(), clamped ? 50 : 344);
    }
}

TEST (SimpleStrecher, ASizeToContentStretcherCountsItsPanesAndBars)
{
    test::TestHost host;
    SimpleStrecher row (false, true);
    row.addComponent (pane ("a"), 60, 60, 60, false, false);
    row.addComponent (pane ("b"), 80, 80, 80, false, false);
    row.addComponent (pane ("c"), 40, 40, 40, false, false);
    // The width of 10 is replaced by the width of the content, while the height of 30 is kept and
    // handed on to the panes.
    host.show (row, { 0, 0, 10, 30 });

    EXPECT_EQ (row.getWidth(), 60 + 6 + 80 + 6 + 40);
    EXPECT_EQ (row.getPane (2)->getBounds(), juce::Rectangle<int> (152, 0, 40, 30));

    row.getPane (1)->setVisible (false);
    // The stretcher shrinks by the hidden pane and one bar, 192 - 80 - 6 = 106, and the third pane
    // moves up to 66.
    EXPECT_EQ (row.getWidth(), 60 + 6 + 40);
    EXPECT_EQ (row.getPane (2)->getBounds(), juce::Rectangle<int> (66, 0, 40, 30));

    row.getPane (1)->setVisible (true);
    EXPECT_EQ (row.getWidth(), 192);
    EXPECT_EQ (row.getPane (1)->getBounds(), juce::Rectangle<int> (66, 0, 80, 30));
}

namespace
{
    // An item that supplies an editor, so the editor pane has something to show when the item is
    // selected. The label shows the item's name.
    struct EditedItem : public test::TestItem
    {
        using TestItem::TestItem;

        std::unique_ptr<juce::Component> createEditor() override
        {
            auto label = std::make_unique<juce::Label> ("editor", getName());
            label->setSize (150, 80);
            return label;
        }
    };
}

TEST (ListAndEditor, ShowsTheEditorBesideTheListWhileSomethingIsSelected)
{
    test::TestHost host;
    test::TestItemList list;

    for (auto name : { "kick", "snare" })
        (new EditedItem (name))->moveToList (&list, -1, nullptr);

    // The view works on the list by reference and is declared after it, so it is destroyed first.
    gui::ListAndEditor view (list);
    // One name yields three IDs: the view's own and those ending in ".Editor" and ".List". The
    // editor's visibility is saved under its own ID, so they are set before the view is shown.
    view.setIDs ("Busses");
    host.show (view, { 0, 0, 500, 200 });
    test::pumpMessages();

    auto* editor = view.getEditor();
    auto* listView = view.getListView();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (listView, nullptr);
    EXPECT_EQ (view.getComponentID(), "Busses");
    EXPECT_EQ (editor->getComponentID(), "Busses.Editor");
    EXPECT_EQ (listView->getComponentID(), "Busses.List");

    EXPECT_FALSE (editor->isVisible());
    EXPECT_EQ (view.getNumBars(), 0);
    EXPECT_EQ (listView->getBounds(), juce::Rectangle<int> (0, 0, 500, 200));

    // Only the selection is changed here; the view follows it by itself, and the messages are
    // pumped before the result is checked.
    list.getSelection().selectOnly (list.getItem (1));
    test::pumpMessages();
    EXPECT_TRUE (editor->isVisible());
    ASSERT_EQ (view.getNumBars(), 1);
    EXPECT_EQ (view.getBar (0)->getX(), listView->getRight());
    EXPECT_EQ (editor->getX(), view.getBar (0)->getRight());
    EXPECT_EQ (editor->getRight(), 500);
    EXPECT_EQ (editor->getWidth(), 150);        // 30 % of the width
    ASSERT_NE (editor->getItem(), nullptr);
    EXPECT_EQ (editor->getItem()->getName(), "snare");
    EXPECT_EQ (host.getStateFor ("Busses.Editor")->getStringAttribute ("visible"), "1");

    list.getSelection().deselectAll();
    test::pumpMessages();
    EXPECT_FALSE (editor->isVisible());
    EXPECT_EQ (view.getNumBars(), 0);
    EXPECT_EQ (listView->getWidth(), 500);
    EXPECT_EQ (host.getStateFor ("Busses.Editor")->getStringAttribute ("visible"), "0");
}
