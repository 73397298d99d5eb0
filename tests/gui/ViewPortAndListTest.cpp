// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/ViewPort.h"

#include "Tarqlib/core/ListItemFilter.h"
#include "Tarqlib/core/SimpleParameter.h"

#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::test::SyntheticInput;

namespace
{
    // Makes a blank component whose size is all that matters to the scrolling tests. The caller
    // owns it and usually moves it into a viewport.
    std::unique_ptr<juce::Component> contentOf (int w, int h)
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (w, h);
        return c;
    }

    // Names count from 1 while list indices count from 0, so getItem (28) is "item 29". The row
    // numbers worked out in the tests below rely on this shift.
    void fill (test::TestItemList& list, int count, const juce::String& prefix = "item ")
    {
        for (int i = 0; i < count; ++i)
            (new test::TestItem (prefix + juce::String (i + 1)))->moveToList (&list, -1, nullptr);
    }

    /** An item whose editor is a sized label, offered again to every item. */
    struct EditedItem : public test::TestItem
    {
        using TestItem::TestItem;
        std::unique_ptr<juce::Component> createEditor() override
        {
            // Counted so that a test can tell an editor that is shown again from one that was made
            // again.
            ++editorsMade;
            auto label = std::make_unique<juce::Label> ("editor", getName());
            label->setSize (150, 80);
            return label;
        }

        int editorsMade = 0;
    };

    struct RejectAll : public core::ListItemFilter
    {
        // Accepts everything once the flag is false. Setting the flag tells nobody, so a test has
        // to call sendChangeMessage afterwards for the rows to be filtered anew.
        bool acceptsItem (core::ListItem*) override  { return ! rejecting; }
        bool rejecting = true;
    };
}

TEST (ViewPort, PlacesItsContentByProportionAndStepsWithTheButtons)
{
    test::TestHost host;
    gui::ViewPort viewport (contentOf (300, 1000), 0);
    host.show (viewport, { 10, 10, 300, 400 });
    viewport.layout();

    viewport.setScrollY (0.5);
    // Content of 1000 in a height of 400 leaves 600 to scroll, and half of that moves the content
    // up by 300.
    EXPECT_EQ (viewport.getContent()->getY(), -300);
    EXPECT_EQ (viewport.getVerticalBar().getWidth(), gui::TobbelLook::getInstance()->rowHeight);

    viewport.getVerticalBar().getSecondButton().triggerClick();
    // triggerClick posts a message and does not click at once, so messages must be pumped before
    // the result can be read.
    test::pumpMessages();
    // One press moves the proportion by 0.02, from 0.5 to 0.52. The sum is not exact in binary,
    // hence the tolerance.
    EXPECT_NEAR (viewport.getScrollY(), 0.52, 1.0e-9);

    // Proportions outside 0 to 1 are clamped to the nearer end.
    viewport.setScrollProportion (-3.0);
    EXPECT_EQ (viewport.getScrollY(), 0.0);
    viewport.setScrollProportion (7.0);
    EXPECT_EQ (viewport.getScrollY(), 1.0);

    viewport.setComponentID ("view");
    viewport.storeUIState();
    auto* state = host.getStateFor ("view");
    ASSERT_NE (state, nullptr);
    // The entry is changed behind the viewport's back to 0.25. The view already stands at its end,
    // 1.0, so the next press cannot move it; a needless store would overwrite the 0.25.
    state->setAttribute ("scrollPositionY", 0.25);
    viewport.getVerticalBar().getSecondButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (viewport.getScrollY(), 1.0);
    EXPECT_EQ (state->getDoubleAttribute ("scrollPositionY"), 0.25);    // nothing changed, nothing stored

    gui::ViewPort shortOne (contentOf (300, 100), 0);
    host.show (shortOne, { 320, 10, 300, 400 });
    shortOne.setScrollY (0.7);
    shortOne.layout();
    // Content of 100 in 400 has nothing to scroll, so it stays at the top whatever proportion was
    // set, and the bar takes up no width.
    EXPECT_EQ (shortOne.getContent()->getY(), 0);
    EXPECT_EQ (shortOne.getVerticalBar().getWidth(), 0);
}

TEST (ViewPort, RestoresSaneUIStateAndTheMaximumHeight)
{
    struct Case { const char* name; const char* scroll; const char* maxHeight; double expectedScroll; int expectedMax; };

    // Stored values are plain text and may hold anything. NaN needs its own case because every
    // ordering comparison with it is false, so simple clamping can let it through. Negative values
    // end at 0, and huge ones at 1.0 for the scroll position and at maxHeightLimit for the height.
    for (auto c : { Case { "plain", "0.5", "250", 0.5, 250 }, Case { "nan", "nan", "nan", 0.0, 0 },
                    Case { "negative", "-5", "-5", 0.0, 0 }, Case { "huge", "1e9", "1e9", 1.0, gui::ViewPort::maxHeightLimit } })
    {
        SCOPED_TRACE (c.name);
        test::TestHost host;
        auto* state = host.getStateFor ("view");
        state->setAttribute ("scrollPositionY", c.scroll);
        state->setAttribute ("maxHeight", c.maxHeight);

        gui::ViewPort viewport (contentOf (300, 600), 0);
        viewport.setComponentID ("view");
        // ID and bounds are set before the viewport joins the host, since it is then that the
        // stored values are read.
        viewport.setBounds (10, 10, 300, 400);
        host.addAndMakeVisible (viewport);
        EXPECT_EQ (viewport.getScrollY(), c.expectedScroll);
        EXPECT_EQ (viewport.getMaxHeight(), c.expectedMax);

        // The restored maximum also acts on the size: the viewport was given a height of 400 and
        // shrinks to 250.
        if (c.expectedMax == 250)
            EXPECT_EQ (viewport.getHeight(), 250);
    }
}

TEST (ViewPort, DraggingTheEdgeStoresTheMaximumHeight)
{
    test::TestHost host;
    gui::ViewPort viewport (contentOf (300, 600), 0);
    viewport.setComponentID ("view");
    host.show (viewport, { 10, 10, 300, 400 });
    viewport.setMaxHeight (300);
    viewport.updateSize();
    ASSERT_TRUE (viewport.getEdge().isVisible());

    // The size change between these two calls plays the part of the drag. At its end the height
    // reached, 180, replaces the maximum of 300 and is written to the state.
    viewport.resizeStart();
    viewport.setSize (300, 180);
    viewport.resizeEnd();
    EXPECT_EQ (viewport.getMaxHeight(), 180);
    EXPECT_EQ (host.getStateFor ("view")->getIntAttribute ("maxHeight"), 180);
    EXPECT_TRUE (viewport.getEdge().isVisible());
}

TEST (ViewPort, AWheelOverASliderInTheContentDoesNotScroll)
{
    test::TestHost host;
    auto content = contentOf (300, 1000);
    core::SimpleParameter gain ("gain", 0.0, 1.0, 0.5);
    gui::ParameterSlider slider (&gain, {}, false);
    content->addAndMakeVisible (slider);
    slider.setBounds (10, 10, 120, 24);
    gui::ViewPort viewport (std::move (content), 0);
    host.show (viewport, { 10, 10, 300, 400 });
    viewport.layout();

    // The wheel belongs to the slider here. By the rate of the next step, where 0.1 moves half the
    // range, this 0.2 would have scrolled to the end had it been passed on.
    SyntheticInput::wheel (slider, { 60.0f, 12.0f }, -0.2f);
    EXPECT_EQ (viewport.getScrollY(), 0.0);
    SyntheticInput::wheel (*viewport.getContent(), { 200.0f, 300.0f }, -0.1f);
    EXPECT_NEAR (viewport.getScrollY(), 0.5, 1.0e-6);
}

TEST (ListComp, RowsFollowTheListAndItsFilters)
{
    test::TestHost host;
    test::TestItemList list;
    gui::ListComp empty (list, 0);
    EXPECT_EQ (empty.getNumItems(), 0);
    EXPECT_EQ (empty.getLength(), 0);

    gui::ContentSizedComponent stack (0);
    stack.setSize (100, 0);
    stack.addItem (contentOf (100, 10).release());
    stack.updateSize();
    // An item lower than a row is raised to the row height: the 10 given above becomes rowHeight,
    // and the length follows from it.
    EXPECT_EQ (stack.getItem (0)->getHeight(), gui::TobbelLook::getInstance()->rowHeight);
    EXPECT_EQ (stack.getLength(), gui::TobbelLook::getInstance()->rowHeight);

    struct Case { int orientation; };

    for (auto c : { Case { 0 }, Case { 1 } })
    {
        SCOPED_TRACE (c.orientation);
        test::TestItemList items;
        fill (items, 2);
        gui::ListComp rows (items, c.orientation);
        // Orientation 0 runs downwards and 1 runs sideways. The size along the list is given as 0
        // because it comes from the rows; the size across it is fixed here.
        host.show (rows, { 10, 10, c.orientation == 0 ? 200 : 0, c.orientation == 0 ? 0 : 24 });
        fill (items, 1, "added ");
        test::pumpMessages();
        ASSERT_EQ (rows.getNumItems(), 3);
        auto* last = rows.getItem (0);      // the last item added sits at the far end
        // Three rows of 24 make a length of 72, so the far one starts at 48. Index 0 is that far
        // row, so component order here runs against the order on screen.
        EXPECT_EQ (c.orientation == 0 ? last->getY() : last->getX(), 48);
        EXPECT_EQ (rows.getLength(), 72);
    }

    fill (list, 3);
    gui::ListComp rows (list, 0);
    host.show (rows, { 10, 100, 200, 0 });
    RejectAll rejecter;
    // Adding a filter takes effect at once; the count is read without pumping messages. A later
    // change inside the filter arrives as a message and does need the pump.
    rows.addFilter (&rejecter);
    EXPECT_EQ (rows.getNumItems(), 0);
    rejecter.rejecting = false;
    rejecter.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (rows.getNumItems(), 3);

    // A change that shows the same items rebuilds nothing.
    const auto rebuilds = rows.getNumRebuilds();
    list.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (rows.getNumRebuilds(), rebuilds);
    // The rejecter is declared after the rows and so destroyed before them; it is taken out while
    // both still exist.
    rows.removeAllFilters();

    // The search box's clear button brings every row back.
    core::TextEditorListItemFilter textFilter;
    gui::SearchBox search;
    search.addListener (&textFilter);
    host.show (search, { 220, 10, 150, 24 });
    rows.addFilter (&textFilter);
    // The second argument asks for a change notification, without which the filter would not learn
    // of the text. Of the three items one contains "item 2".
    search.getEditor().setText ("item 2", true);
    test::pumpMessages();
    EXPECT_EQ (rows.getNumItems(), 1);
    search.getClearButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (rows.getNumItems(), 3);
    EXPECT_EQ (search.getClearButton().getComponentID(), "FilterClearButton");
    rows.removeAllFilters();
}

TEST (ListComp, TheEmptyAreaClearsTheSelectionOrAddsAnItem)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 2);
    gui::ListComp rows (list, 0);
    host.show (rows, { 10, 10, 200, 0 });
    // The two rows end at 48, so a height of 100 leaves empty space below them, and the clicks at
    // y 90 land there.
    rows.setSize (200, 100);

    list.getSelection().selectOnly (list.getItem (0));
    SyntheticInput::click (rows, { 100.0f, 90.0f });
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);

    test::ChangeCounter selectionChanges (list.getSelection());
    SyntheticInput::click (rows, { 100.0f, 90.0f });
    // The selection is already empty at this click, and exactly one change message is expected all
    // the same.
    EXPECT_EQ (selectionChanges.pumpAndCount(), 1);

    SyntheticInput::doubleClick (rows, { 100.0f, 90.0f });
    EXPECT_EQ (list.getNumItems(), 3);
    // The new item goes through the host's history, so the user can undo it under this name.
    EXPECT_EQ (host.history.getUndoDescription(), "add item");
}

TEST (ListCompViewPort, KeepsTheSelectionInView)
{
    test::TestHost host;
    test::TestItemList list;
    fill (list, 30);
    gui::ListCompViewPort viewport (list, 0);
    host.show (viewport, { 10, 10, 220, 240 });
    viewport.layout();
    ASSERT_EQ (viewport.getListComp()->getLength(), 720);

    list.getSelection().selectOnly (list.getItem (14));     // rows 336..360, below the window
    test::pumpMessages();
    // The view moves just far enough: the row's lower edge, 360, meets the lower edge of the 240
    // pixel window, giving an offset of 120. For a row above the window the upper edges meet
    // instead, hence 48 below.
    EXPECT_EQ (viewport.getScrollOffsetY(), 360 - 240);

    list.getSelection().selectOnly (list.getItem (2));      // rows 48..72, above it
    test::pumpMessages();
    EXPECT_EQ (viewport.getScrollOffsetY(), 48);

    // A viewport exactly as long as its content never scrolls.
    {
        test::TestItemList few;
        fill (few, 5);
        gui::ListCompViewPort exact (few, 0);
        // Five rows of 24 are exactly 120, so the range to scroll is zero. Selecting the last row
        // must leave the position at 0 and not produce a value from a division by that range.
        host.show (exact, { 240, 10, 220, 120 });
        exact.layout();
        few.getSelection().selectOnly (few.getItem (4));
        test::pumpMessages();
        EXPECT_EQ (exact.getScrollY(), 0.0);
    }

    // With a search text, a shown row that is selected stays in view.
    core::TextEditorListItemFilter filter;
    juce::TextEditor text;
    text.addListener (&filter);
    viewport.getListComp()->addFilter (&filter);
    text.setText ("item 2", true);      // item 2 and items 20..29
    test::pumpMessages();
    viewport.layout();
    list.getSelection().selectOnly (list.getItem (28));
    test::pumpMessages();
    const auto [start, end] = viewport.getListComp()->getSelectedRange();
    // The range counts shown rows and not list indices. Eleven rows pass the filter and "item 29"
    // is the last, row 10, so it spans 240 to 264. Its place in the unfiltered list would start at
    // 672.
    EXPECT_EQ (start, 240.0f);
    EXPECT_EQ (end, 264.0f);
    EXPECT_GE (start - viewport.getScrollOffsetY(), 0.0f);
    EXPECT_LE (end - viewport.getScrollOffsetY(), 241.0f);     // offsets are truncated to whole pixels
    // The filter is declared after the viewport and is destroyed before it, so it must not stay
    // registered. The refresh that follows brings back all rows without waiting for a message.
    viewport.getListComp()->removeAllFilters();
    viewport.getListComp()->refresh();
    viewport.setScrollY (0.0);

    for (int i : { 3, 4, 7 })
        list.getSelection().addToSelection (list.getItem (i));

    test::pumpMessages();
    viewport.getVerticalBar().getTrack().takeSnapshot();
    EXPECT_TRUE (test::Snapshots::savePng (host, "list-viewport").existsAsFile());
    test::Snapshots::saveDump (viewport, "list-viewport");
}

TEST (AudioItemListEditorComp, ShowsTheLastSelectedItemsEditor)
{
    test::TestHost host;
    test::TestItemList list;
    // The raw pointers are kept because the test compares them with what the panel shows and reads
    // the editor counter of b later on.
    auto* a = new EditedItem ("a");
    auto* b = new EditedItem ("b");
    a->moveToList (&list, -1, nullptr);
    b->moveToList (&list, -1, nullptr);
    gui::AudioItemListEditorComp panel (&list);
    host.show (panel, { 10, 10, 300, 200 });

    list.getSelection().selectOnly (a);
    list.getSelection().addToSelection (b);
    test::pumpMessages();
    ASSERT_NE (panel.getEditor(), nullptr);
    // Both items are selected; b was added last, so its editor is the one shown.
    EXPECT_EQ (panel.getItem(), b);
    auto* shown = panel.getEditor();
    EXPECT_TRUE (shown->isVisible());

    list.getSelection().deselectAll();
    test::pumpMessages();
    // With nothing selected the editor is hidden but kept, so the pointer in shown stays valid for
    // the checks that follow.
    EXPECT_EQ (panel.getEditor(), shown);
    EXPECT_FALSE (shown->isVisible());
    auto picture = host.createComponentSnapshot (panel.getBounds());
    EXPECT_TRUE (test::Snapshots::saveImage (picture, "nothing-selected").existsAsFile());
    test::Snapshots::saveDump (panel, "nothing-selected");

    list.getSelection().selectOnly (b);
    test::pumpMessages();
    // Selecting b again shows the same component, and the counter stays at 1. Its width is
    // stretched from the label's own 150 to the panel's 300.
    EXPECT_EQ (panel.getEditor(), shown);
    EXPECT_TRUE (shown->isVisible());
    EXPECT_EQ (b->editorsMade, 1);
    EXPECT_EQ (shown->getWidth(), 300);

    // A visible vertical bar narrows a stretched editor by its thickness.
    panel.setScrollBarsShown (true, false);
    panel.keepContentHeight = true;
    // An editor of 400 in a panel of 200 overflows, which is what makes the vertical bar appear.
    shown->setSize (shown->getWidth(), 400);
    panel.resized();
    EXPECT_TRUE (panel.getVerticalScrollBar().isVisible());
    EXPECT_EQ (shown->getWidth(), 300 - panel.getScrollBarThickness());
    panel.setScrollBarsShown (false, false, false, false);
    shown->setSize (300, 80);

    panel.followContentHeight = true;
    panel.keepContentHeight = true;
    shown->setSize (shown->getWidth(), 260);
    // The panel now takes its height from the editor, growing from 200 to 260, while its position
    // stays where it was.
    EXPECT_EQ (panel.getHeight(), 260);
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (10, 10));
}

TEST (ViewPort, TheWheelOverANestedListScrollsItUntilItsEndThenTheOuterOne)
{
    // An outer list of 1000 px in 400, holding at y 100 a list of 600 px in 200.
    test::TestHost host;
    auto innerContent = contentOf (280, 600);
    // Taken before the content is moved into the viewport, because innerContent is null
    // afterwards.
    auto* innerRows = innerContent.get();
    auto inner = std::make_unique<gui::ViewPort> (std::move (innerContent), 0);
    auto outerContent = contentOf (300, 1000);
    outerContent->addAndMakeVisible (*inner);
    inner->setBounds (0, 100, 280, 200);
    gui::ViewPort outer (std::move (outerContent), 0);
    host.show (outer, { 10, 10, 300, 400 });
    outer.layout();
    inner->layout();

    // Down over the inner rows (where they show): the inner list moves alone, to its end.
    const auto step = [&]
    {
        // The position is relative to the inner content, which slides up as it scrolls. Adding the
        // offset keeps the pointer 50 pixels below the visible top: at half way, an offset of 200,
        // the event is sent at y 250.
        SyntheticInput::wheel (*innerRows, { 100.0f, (float) inner->getScrollOffsetY() + 50.0f }, -0.1f);
    };

    step();
    // The inner range is 400 pixels and the outer one 600, yet a wheel step of 0.1 moves each by
    // 0.5: the step is a share of the range and not a number of pixels.
    EXPECT_NEAR (inner->getScrollY(), 0.5, 1.0e-6);
    EXPECT_EQ (outer.getScrollY(), 0.0);
    step();
    EXPECT_NEAR (inner->getScrollY(), 1.0, 1.0e-6);
    EXPECT_EQ (outer.getScrollY(), 0.0);

    // At its end the next step scrolls the outer list.
    step();
    // The inner position was already 1.0, so it cannot use the step and the outer list receives
    // all of it.
    EXPECT_NEAR (inner->getScrollY(), 1.0, 1.0e-6);
    EXPECT_NEAR (outer.getScrollY(), 0.5, 1.0e-6);

    // A list with nothing to scroll leaves every step to the list around it.
    inner->setBounds (0, 100, 280, 700);
    inner->layout();
    outer.setScrollY (0.0);
    step();
    EXPECT_NEAR (outer.getScrollY(), 0.5, 1.0e-6);

    // The inner viewport belongs to its unique_ptr in this test and not to the outer content, so
    // it is taken out of the component tree by hand before both are destroyed.
    outer.getContent()->removeChildComponent (inner.get());
}
