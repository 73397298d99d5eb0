// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's editor with three mixer buses: strips in the mixer, the selected bus's editor
// with its chain, nested rows, resizing and closing.

#include "Vrom/Vrom3ColLayout.h"

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/editors/BusEditor.h"
#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/SplitChainUI.h"
#include "Tarqlib/editors/SubChainUI.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/ListAndEditor.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "InstrumentTestRig.h"
#include "frame/PresetTestOwner.h"
#include "plugin/EQState.h"
#include "plugin/MixerState.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

TEST (MixerEditor, ShowsThreeStripsAndTheSelectedBusWithEveryEffectAndNestedRows)
{
    test::clearDataFolders();
    {
        auto stored = test::stateWithThreeBuses();
        ASSERT_NE (stored, nullptr);
        vrom::test::Instrument instrument;
        instrument.restore (*stored);
        auto& buses = instrument.product->getBusList();
        ASSERT_GE (buses.getNumItems(), 3);

        // The sources of every kind feed the last effect; the velocity feeds the nested bus's
        // last effect through a connection of its own map.
        auto* everyEffect = buses.getTypedItem (0);
        // The last effect of the first bus is the target that the connections lead to, one of the
        // nine for each source feeding it.
        EXPECT_EQ (everyEffect->getTypedItem (everyEffect->getNumItems() - 1)->getModulationConnections().size(), 9);
        // Index 3 is the last of the nested bus's four items, the count checked further down.
        auto* byVelocity = buses.getTypedItem (1)->getTypedItem (3);
        ASSERT_NE (byVelocity, nullptr);
        EXPECT_EQ (byVelocity->getName(), "by velocity");
        EXPECT_EQ (byVelocity->getModulationConnections().size(), 1);
        // The mixer is shown and the bus selected before the editor exists, so the editor has to
        // take both from the instrument when it opens and not from a later change.
        instrument.product->setBussesVisible (true);
        buses.selectItem (buses.getTypedItem (0));

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        test::pumpMessages (100);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        EXPECT_TRUE (main->getBussesPane()->isVisible());

        // The strips are counted over the whole editor, one per bus, whereas the mixer pane holds
        // a single bus editor, the one for the selected bus.
        EXPECT_EQ (test::findComponentsOf<editors::BusGUI> (*editor).size(), 3);
        const auto busEditors = test::findComponentsOf<editors::BusEditor> (*main->getBussesPane());
        ASSERT_EQ (busEditors.size(), 1);
        EXPECT_EQ (busEditors[0]->getBus()->getName(), "every effect");
        // A lower limit and not an exact count, so the test does not depend on how many rows the
        // chain has beyond ten.
        EXPECT_GE (test::findComponentsOf<editors::MultiFXChainElemtGUI> (*busEditors[0]).size(), 10);
        test::Snapshots::savePng (*editor, "mixer-three-buses");

        // The second bus: its sub-chain and split-chain rows.
        buses.selectItem (buses.getTypedItem (1));
        // The selection reaches the views through messages. The bus editors are then searched for
        // afresh, because those found before may have been replaced and their pointers must not be
        // used again.
        test::pumpMessages (100);
        const auto secondEditors = test::findComponentsOf<editors::BusEditor> (*main->getBussesPane());
        ASSERT_EQ (secondEditors.size(), 1);
        EXPECT_EQ (secondEditors[0]->getBus()->getName(), "nested");
        EXPECT_EQ (secondEditors[0]->getBus()->getNumItems(), 4);
        EXPECT_EQ (test::findComponentsOf<editors::SubChainUI> (*editor).size(), 1);
        EXPECT_EQ (test::findComponentsOf<editors::SplitChainUI> (*editor).size(), 1);
        test::Snapshots::savePng (*editor, "mixer-nested-rows");

        // Larger and back again while the nested rows are shown. No size is checked: the layout
        // has to run both ways without trouble before the editor is closed.
        editor->setSize (1200, 700);
        test::pumpMessages (50);
        editor->setSize (900, 556);
        test::pumpMessages (50);
        // The editor goes before the instrument whose frame it shows. Messages still under way
        // from its closing are then delivered while the instrument is alive.
        editor.reset();
        test::pumpMessages (50);
    }
    test::clearDataFolders();
}

TEST (MixerEditor, AnEQEditorOpenedInTheContextAreaGetsRoomForItsGraph)
{
    test::clearDataFolders();
    {
        auto stored = test::stateWithTwoEQs();
        ASSERT_NE (stored, nullptr);
        vrom::test::Instrument instrument;
        instrument.restore (*stored);

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        // Tall enough for the graph and the band list above a pad grid of its minimum height.
        editor->setSize (1200, 1000);
        test::pumpMessages (100);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        auto* context = test::findComponentOf<gui::ContextEditor> (*main->getMiddleBar());
        ASSERT_NE (context, nullptr);
        // Both heights are taken before the EQ opens: the first to show that the area grew, the
        // second as the base of the limit of 0.8 of the column.
        const auto heightBefore = context->getHeight();
        const auto columnHeight = main->getMiddleBar()->getHeight();

        auto* strip = test::findComponentOf<editors::BusGUI> (*editor);
        ASSERT_NE (strip, nullptr);
        test::SyntheticInput::click (*strip, { 30.0f, 10.0f });
        editors::MultiFXChainElemtGUI* row = nullptr;

        // The bus's editor makes its chain's rows as its messages arrive.
        test::pumpMessagesUntil ([&]
        {
            for (auto* r : test::findComponentsOf<editors::MultiFXChainElemtGUI> (*editor))
                if (row == nullptr && r->getEffect() != nullptr && r->getEffect()->getName() == "first eq")
                    row = r;

            return row != nullptr;
        });

        ASSERT_NE (row, nullptr);
        test::SyntheticInput::click (*row, { 26.0f, 12.0f });
        // The graph appears in the context area some messages after the click, and the pump that
        // follows lets the area finish growing before its height is read.
        test::pumpMessagesUntil ([&] { return ! test::findComponentsOf<eqgui::EQBandGraphDotPane> (*context).isEmpty(); });
        test::pumpMessages (100);

        ASSERT_FALSE (test::findComponentsOf<eqgui::EQScenesGUI> (*context).isEmpty());
        auto* graph = test::findComponentOf<eqgui::EQBandGraphDotPane> (*context);
        ASSERT_NE (graph, nullptr);
        EXPECT_GE (graph->getHeight(), 150) << "the context area was " << heightBefore << " px high before";
        // Kept as the height the area chose for itself, against which the drag by hand is measured
        // below.
        const auto grown = context->getHeight();
        EXPECT_GT (grown, heightBefore);
        // The pad grid below keeps at least its share of the column and its pads' height.
        EXPECT_LE (context->getHeight(), juce::roundToInt (0.8 * columnHeight));
        // Pane 1 of the middle column is the pad grid, which pays for the growth of the area above
        // it and must not be pressed below its minimum.
        EXPECT_GE (main->getMiddleBar()->getPane (1)->getHeight(), tarq::editors::PadGridGUI::getMinimumHeightFor (4));
        test::Snapshots::savePng (*editor, "mixer-eq-in-context-area");

        // The user's own size is kept: dragged back up, the area stays where it was put.
        auto* middle = main->getMiddleBar();
        ASSERT_GT (middle->getNumBars(), 0);
        auto* bar = middle->getBar (0);
        const auto centre = bar->getLocalBounds().getCentre().toFloat();
        // Dragging the bar up by 100 px makes the context area above it smaller. The check asks
        // for more than 50 px, so an area of 600 px must end below 550; the rest is room for
        // limits met on the way.
        test::SyntheticInput::dragFromTo (*bar, centre, centre - juce::Point<float> (0.0f, 100.0f));
        test::pumpMessages (100);
        const auto dragged = context->getHeight();
        EXPECT_LT (dragged, grown - 50);
        // One pixel more is enough to run the layout again. An area that still sized itself would
        // jump back towards its grown height here; the user's height may shift by 2 px at most.
        editor->setSize (1200, 1001);
        test::pumpMessages (50);
        EXPECT_NEAR (context->getHeight(), dragged, 2);

        // The band list shown (as its menu entry does) asks for its row too: the graph keeps
        // its room.
        auto* shell = test::findComponentOf<eqgui::EQScenesGUI> (*context);
        ASSERT_NE (shell, nullptr);
        // The holder is made visible directly, with no menu in between, and the context area has
        // to follow from that alone.
        shell->getBandListHolder()->setVisible (true);
        test::pumpMessages (100);
        EXPECT_EQ (shell->getBandListHolder()->getHeight(), 168);
        EXPECT_GE (graph->getHeight(), 150) << "with the band list shown";
        // The area grows by at least the list's full 168 px on top of the dragged height, so the
        // list's row is not taken out of the graph's room.
        EXPECT_GE (context->getHeight(), dragged + 168);
        test::Snapshots::savePng (*editor, "mixer-eq-with-band-list");

        editor.reset();
        test::pumpMessages (50);
    }
    test::clearDataFolders();
}

TEST (MixerEditor, TheEmptyMixerShowsHowToAddABusAndNewInOutputMakesOnlyTheBus)
{
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        instrument.product->setBussesVisible (true);
        // Declared after the instrument, so it is destroyed before it when the block ends, with no
        // explicit reset needed.
        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        auto* mixer = main->getBussesPane();
        ASSERT_NE (mixer, nullptr);
        auto& busses = instrument.product->getBusses();
        // The later counts of 1 mean one new bus because the mixer starts with none.
        ASSERT_EQ (busses.getNumItems(), 0);
        test::pumpMessages (50);

        // The empty mixer says how a bus is made and offers a button that makes one.
        auto* hint = mixer->getEmptyHint();
        ASSERT_NE (hint, nullptr);
        EXPECT_TRUE (hint->isShowing());
        auto* button = test::findComponentOf<juce::TextButton> (*hint);
        ASSERT_NE (button, nullptr);
        test::Snapshots::savePng (*editor, "mixer-empty-with-hint");

        gui::ScriptedUserChoices choices;
        // From here to the end of the block, menus and questions go to the scripted choices, where
        // they are recorded and can be answered without a window. It has to be in place before the
        // first click.
        gui::ScopedUserChoices scope (choices);
        test::SyntheticInput::click (*button);
        test::pumpMessages (50);
        choices.deliverPendingAnswers();
        EXPECT_EQ (busses.getNumItems(), 1);
        // No request at all: the button makes the bus directly, without a menu to choose from.
        EXPECT_TRUE (choices.getRequests().empty());
        EXPECT_FALSE (hint->isVisible());
        // Making the bus is a single step of the history, so one undo removes it and brings the
        // hint back. It also returns the mixer to zero buses for the second part.
        instrument.frame.getHistory().undo();
        test::pumpMessages (50);
        EXPECT_EQ (busses.getNumItems(), 0);
        EXPECT_TRUE (hint->isVisible());

        // A pad's "output", "new": the bus and nothing else, no further menu.
        auto* grid = dynamic_cast<tarq::editors::PadGridGUI*> (main->getMiddleBar()->getPane (1));
        ASSERT_NE (grid, nullptr);
        auto* view = grid->getPadView (0, 0);
        ASSERT_NE (view, nullptr);
        choices.clearRequests();
        // The answer is laid down before the click that opens the menu, and the earlier requests
        // are cleared so that the count below covers this click alone.
        choices.chooseItem ("output > new");
        // The right button in the middle of the pad's view asks for the pad's menu.
        test::SyntheticInput::click (*view, { view->getWidth() / 2.0f, view->getHeight() / 2.0f },
                                     juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        test::pumpMessages (50);
        choices.deliverPendingAnswers();
        test::pumpMessages (100);
        // A second round of messages and answers gives a follow-up menu the time to appear. It
        // would be recorded as a second request, so a count of 1 shows that none came.
        choices.deliverPendingAnswers();
        EXPECT_EQ (busses.getNumItems(), 1);
        EXPECT_EQ (choices.getRequests().size(), 1u);

        // Speaks up when the count is wrong: each request is then listed with its kind, title and
        // menu texts, to show which further menu was asked for.
        for (const auto& r : choices.getRequests())
            if (choices.getRequests().size() != 1)
                ADD_FAILURE_AT (__FILE__, __LINE__) << "request: " << (int) r.kind << " \"" << r.title << "\" "
                                                << r.getMenuTexts().joinIntoString (", ");
    }
    test::clearDataFolders();
}
