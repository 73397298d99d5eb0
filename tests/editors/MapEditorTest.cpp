// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AutomationLoopGUI.h"
#include "Tarqlib/editors/MapEditor.h"
#include "Tarqlib/editors/MapEditorII.h"
#include "Tarqlib/editors/VeloMapGraph.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/MidiModulationNode.h"
#include "Tarqlib/modulation/VeloMap.h"

#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <cmath>

using namespace tarq;
using modulation::VeloMap;
using editors::MapEditorII;
using test::SyntheticInput;

namespace
{
    // Tests the velocity map editor by clicking its tabs, drawing on its surface, choosing from
    // its menu and feeding it inputs, then reading the map, the history and the painted image.
    // MapRig ties together a host, a map of 128 entries and an editor of 400 x 300. Edits go from
    // the surface into the map's drawn values and the host's history, while client inputs go
    // through the map to the vertical lines in the overlay. Messages are pumped, or dispatched by
    // hand, before a result that depends on them is checked.
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    /** A user of a map whose input a test (standing for the audio thread) sets. */
    struct InputClient : modulation::VeloMapClient
    {
        // Relaxed order is enough because the number stands alone: no other data is published
        // along with it.
        int getCurrentInput() const override        { return input.load (std::memory_order_relaxed); }
        std::atomic<int> input { 0 };
    };

    /** A map editor of 400 x 300 in a test host. */
    struct MapRig
    {
        // The editor is built in the body, when the host and the map already exist.
        MapRig()
        {
            editor = std::make_unique<MapEditorII> (map);
            host.show (*editor, { 10, 10, 400, 300 });
            test::pumpMessages();
        }

        editors::MapEditor& tabs()              { return editor->getEditor(); }

        /** Clicks the tab of that index in the tab bar. */
        void clickTab (int index)
        {
            auto* button = tabs().getTabbedButtonBar().getTabButton (index);
            SyntheticInput::click (*button);
            test::pumpMessages();
        }

        // Returns a copy, so that values taken before an edit can be compared with those after it.
        std::vector<double> drawnValues()
        {
            auto& d = map.getDrawnMap();
            return { d.getValues(), d.getValues() + d.getNumSteps() };
        }

        // The editor is declared last and so is destroyed first, while its map and host are still
        // there. Holding it by pointer also lets a test destroy it early and go on using the map.
        test::TestHost host { 600, 500 };
        VeloMap map { "test map", 128, 1.0 };
        std::unique_ptr<MapEditorII> editor;
    };
}

TEST (MapEditorII, LaysOutTheBarTheTabsAndTheOverlay)
{
    MapRig rig;
    // The bar takes the top 24 pixels and the tabs the other 276. The overlay starts at 15 and
    // reaches the same bottom edge, 15 + 285 = 300.
    EXPECT_EQ (rig.editor->getPresetBar().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
    EXPECT_EQ (rig.tabs().getBounds(), juce::Rectangle<int> (0, 24, 400, 276));
    EXPECT_EQ (rig.editor->getOverlay().getBounds(), juce::Rectangle<int> (0, 15, 400, 285));
    EXPECT_EQ (rig.tabs().getTabBarDepth(), 15);
    EXPECT_EQ (rig.tabs().getTabNames(), (juce::StringArray { "curve", "draw", "disabled" }));
    EXPECT_EQ (rig.tabs().getCurrentTabIndex(), 0);
    {
        const auto mismatches = test::Snapshots::checkExpectation (*rig.editor, test::expectationFile ("editors-map-editor"),
                                                  "editors-map-editor");
        EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    }

    // Without a map there is nothing to show, and the tabs are removed.
    rig.tabs().setMap (nullptr);
    EXPECT_EQ (rig.tabs().getNumTabs(), 0);
}

TEST (MapEditorII, TabsSetTheModeOutsideTheHistory)
{
    MapRig rig;
    rig.clickTab (2);
    EXPECT_EQ (rig.map.getMode(), 2);

    // Mode 2, the tab named disabled, gives 1.0 for each input. The fatal check stops at the first
    // wrong entry instead of reporting up to 128 of them.
    for (int i = 0; i < rig.map.getNumSteps(); ++i)
        ASSERT_EQ (rig.map.getTable()[i], 1.0) << i;

    rig.clickTab (0);
    EXPECT_EQ (rig.map.getMode(), 0);
    // The untouched curve is a straight line, entry i being i / 127.
    EXPECT_NEAR (rig.map.getTable()[64], 64.0 / 127.0, 1e-15);
    // The mode was changed twice by now, and neither change can be undone.
    EXPECT_FALSE (rig.host.history.canUndo());
}

TEST (MapEditorII, APresetShowsItsModeAndKeepsThePages)
{
    MapRig rig;
    // Starts on tab 1, so that the move to tab 2 below can come from the preset alone.
    rig.clickTab (1);
    auto* graph = rig.tabs().getGraph();
    auto* curve = rig.tabs().getCurveEditor();
    ASSERT_NE (graph, nullptr);

    // A second map in mode 2 serves just to write the preset that is then handed to the map under
    // test.
    VeloMap other ("other", 128, 1.0);
    other.setMode (2);
    auto preset = other.writeMapXml (1);
    rig.map.presetChanged (nullptr, *preset, nullptr, 1);
    test::pumpMessages();

    EXPECT_EQ (rig.map.getMode(), 2);
    EXPECT_EQ (rig.tabs().getCurrentTabIndex(), 2);
    // The same addresses as before: the preset changes what the pages show but does not replace
    // them.
    EXPECT_EQ (rig.tabs().getGraph(), graph);
    EXPECT_EQ (rig.tabs().getCurveEditor(), curve);
}

TEST (MapEditorII, DrawingDuringChangeMessagesKeepsTheSurfaceAndIsOneStep)
{
    MapRig rig;
    rig.clickTab (1);
    auto* graph = rig.tabs().getGraph();
    ASSERT_NE (graph, nullptr);
    const auto w = (float) graph->getWidth(), h = (float) graph->getHeight();

    // The top left corner is entry 0 with the value 1, and the bottom right corner is entry 127
    // with the value 0. The eight moves follow that diagonal.
    SyntheticInput::press (*graph, { 0.0f, 0.0f });

    for (int step = 1; step <= 8; ++step)
    {
        SyntheticInput::drag (*graph, { w * step / 8.0f, h * step / 8.0f });
        rig.map.sendChangeMessage();        // as the MIDI node posts after every new value
        rig.map.inputsMoved();
        test::pumpMessages();
        // If a change message rebuilt the page in the middle of a drag, the surface holding the
        // mouse would be gone, so the address is checked after each move.
        ASSERT_EQ (rig.tabs().getGraph(), graph);
    }

    SyntheticInput::release (*graph, { w, h });
    test::pumpMessages();

    const auto values = rig.drawnValues();

    // The diagonal gives entry i the value 1 - i / 127. The tolerance leaves room for the rounding
    // of float pixel positions.
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (values[(size_t) i], 1.0 - i / 127.0, 1e-4) << i;

    EXPECT_EQ (rig.host.history.getUndoDescription(), "change map");
    rig.host.history.undo();
    test::pumpMessages();
    // Eight moves with messages between them make one step, so a single undo empties the list and
    // brings back the rising line, where entry 10 is 10 / 127.
    EXPECT_FALSE (rig.host.history.canUndo());
    EXPECT_NEAR (rig.drawnValues()[10], 10.0 / 127.0, 1e-9);

    // A release that changed nothing records nothing.
    SyntheticInput::click (*graph, { w, h * (1.0f - 1.0f) });
    const auto unchanged = rig.drawnValues();
    SyntheticInput::click (*graph, { w, 0.0f });
    test::pumpMessages();
    EXPECT_EQ (rig.drawnValues(), unchanged);
    EXPECT_FALSE (rig.host.history.canUndo());
}

TEST (MapEditorII, ShapeMenuGivesTheShapesEachAsOneStep)
{
    MapRig rig;
    rig.clickTab (1);
    auto* graph = rig.tabs().getGraph();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    const int n = 128;

    // The expected value is worked out from the index and, for the flip, from the value before the
    // edit.
    struct Case { const char* item; std::function<double (int, double)> expected; };
    // With n = 128 the sine peaks at entry 32, the rect steps from 0 to 1 at entry 64 and the ramp
    // reaches 1 at entry 127.
    const Case cases[] = {
        { "sine",   [] (int i, double) { return 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * i / n); } },
        { "rect",   [] (int i, double) { return i < n / 2 ? 0.0 : 1.0; } },
        { "ramp",   [] (int i, double) { return (double) i / (n - 1); } },
        { "flip y", [] (int, double before) { return 1.0 - before; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // An empty history at the start of each case lets one undo prove that the shape was one
        // step.
        rig.host.history.clearUndoHistory();
        const auto before = rig.drawnValues();
        // The answer is set before the click and given out after it, so the menu stays open in
        // between.
        choices.chooseItem (c.item);
        SyntheticInput::click (*graph, { 100.0f, 100.0f }, rightButton);
        choices.deliverPendingAnswers();

        const auto after = rig.drawnValues();

        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (after[(size_t) i], c.expected (i, before[(size_t) i]), 1e-12) << i;

        EXPECT_EQ (rig.host.history.getUndoDescription(), "change map");
        rig.host.history.undo();
        EXPECT_FALSE (rig.host.history.canUndo());
        EXPECT_EQ (rig.drawnValues(), before);
        // The shape is put back, so the next case starts from it: flip y turns the ramp over and
        // entry 0 becomes 1.
        rig.host.history.redo();
    }

    // A right-button drag opens no menu and draws nothing.
    const auto before = rig.drawnValues();
    // Forgets the menus opened by the cases above, so that an empty list speaks for this drag.
    choices.clearRequests();
    SyntheticInput::dragFromTo (*graph, { 10.0f, 10.0f }, { 200.0f, 200.0f }, rightButton);
    EXPECT_TRUE (choices.getRequests().empty());
    EXPECT_EQ (rig.drawnValues(), before);

    // The menu answered after the editor went does nothing.
    choices.chooseItem ("rect");
    SyntheticInput::click (*graph, { 100.0f, 100.0f }, rightButton);
    // The graph pointer is dead from here on. The map belongs to the rig and lives on, which is
    // how the test can see that the late answer changed nothing.
    rig.editor.reset();
    choices.deliverPendingAnswers();
    EXPECT_EQ (rig.drawnValues(), before);
}

TEST (MapEditorII, ARampOfOneStepIsOne)
{
    double value = 0.0;
    // The usual i / (n - 1) would be 0 / 0 for one step, so this length needs a value of its own.
    // The variable starts at 0 to make the write visible.
    VeloMap::fillDrawnShape (VeloMap::DrawnShape::ramp, &value, 1);
    EXPECT_EQ (value, 1.0);
}

TEST (MapEditorII, InputLinesStandAtTheClientsInputs)
{
    MapRig rig;
    InputClient a, b, c;
    a.input = 0;
    b.input = 64;
    c.input = 127;

    for (auto* client : { &a, &b, &c })
        client->setMap (&rig.map);

    rig.map.inputsMoved();
    test::pumpMessages();
    // An input i stands at i / 127 x 399, cut to a whole pixel: 64 gives 201.07 and so 201, and
    // 127 gives the last column, 399.
    EXPECT_EQ (rig.editor->getInputLineXs(), (juce::Array<int> { 0, 201, 399 }));

    const auto image = rig.editor->createComponentSnapshot (rig.editor->getLocalBounds());
    const auto accent = gui::TobbelLook::getInstance()->highlightColour;

    for (int x : { 0, 201, 399 })
    {
        SCOPED_TRACE (x);
        // The lines begin below the preset bar and the tab bar, at 24 + 15 = 39, and run to the
        // bottom row, 299.
        EXPECT_EQ (image.getPixelAt (x, 39), accent);
        EXPECT_EQ (image.getPixelAt (x, 299), accent);
        EXPECT_NE (image.getPixelAt (x, 37), accent);
    }

    EXPECT_NE (image.getPixelAt (100, 150), accent);

    for (int tab : { 0, 1, 2 })
    {
        rig.clickTab (tab);
        test::Snapshots::savePng (*rig.editor, "editors-map-tab-" + rig.tabs().getTabNames()[tab]);
        test::Snapshots::saveDump (*rig.editor, "editors-map-tab-" + rig.tabs().getTabNames()[tab]);
    }

    // A table of one entry draws no line.
    VeloMap single ("single", 1, 1.0);
    MapEditorII small (single);
    small.setSize (100, 100);
    a.setMap (&single);
    // Scaling by the last index would divide by zero with a single entry.
    EXPECT_TRUE (small.getInputLineXs().isEmpty());
    // The single map dies before the client, so the client leaves it first.
    a.setMap (nullptr);
}

TEST (MapEditorII, TheInputTimerStopsOneTickAfterTheInputsStop)
{
    MapRig rig;
    EXPECT_FALSE (rig.editor->isWatchingInputs());

    InputClient client;
    client.setMap (&rig.map);
    // The change message starts the timer. It is delivered here without turning the message
    // loop, so that the timer's own ticks (40 ms) never run on a busy machine between the
    // delivery and the ticks below, which are the test's own.
    const auto deliverMove = [&]
    {
        rig.map.inputsMoved();
        rig.map.getInputBroadcaster().dispatchPendingMessages();
    };

    deliverMove();
    EXPECT_TRUE (rig.editor->isWatchingInputs());

    // Changed after the timer has started, so the first tick finds a new value and keeps the timer
    // running. The second finds the same value and stops it.
    client.input = 30;
    rig.editor->timerCallback();
    EXPECT_TRUE (rig.editor->isWatchingInputs());
    // 30 / 127 x 399 is 94.25, so the line stands at 94.
    EXPECT_EQ (rig.editor->getInputLineXs(), (juce::Array<int> { (int) (30.0 / 127 * 399) }));

    rig.editor->timerCallback();
    EXPECT_FALSE (rig.editor->isWatchingInputs());

    // The next move starts it again; with no clients it never runs.
    client.input = 31;
    deliverMove();
    EXPECT_TRUE (rig.editor->isWatchingInputs());
    client.setMap (nullptr);
    rig.map.inputsMoved();
    // The timer is still running at this point and is ended by its own ticks, so the message loop
    // turns until the state is reached instead of for a fixed time.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! rig.editor->isWatchingInputs(); }));
}

TEST (MapEditorII, TheMapAndTheMidiNodeShowItThroughTheirMakers)
{
    test::TestHost host;
    VeloMap map ("m", 128, 1.0);
    auto fromMap = static_cast<gui::ContextEditorSource&> (map).createContextEditor();
    EXPECT_NE (dynamic_cast<MapEditorII*> (fromMap.get()), nullptr);

    modulation::MidiModulationNode node ("velocity");
    auto fromNode = node.createEditor();
    auto* editor = dynamic_cast<MapEditorII*> (fromNode.get());
    ASSERT_NE (editor, nullptr);
    // Comparing addresses shows that the editor works on the node's own map and not on a copy.
    EXPECT_EQ (editor->getMap(), &node.getVelocityMap());

    // In the context area the node shows its map too (its icon in a source row asks for this).
    auto context = static_cast<gui::ContextEditorSource&> (node).createContextEditor();
    auto* contextEditor = dynamic_cast<MapEditorII*> (context.get());
    ASSERT_NE (contextEditor, nullptr);
    EXPECT_EQ (contextEditor->getMap(), &node.getVelocityMap());
}

TEST (MapEditorII, AGoneMapLeavesAQuietEditor)
{
    test::TestHost host;
    auto map = std::make_unique<VeloMap> ("gone", 128, 1.0);
    InputClient client;
    client.setMap (map.get());
    auto editor = std::make_unique<MapEditorII> (*map);
    host.show (*editor, { 0, 0, 300, 200 });
    // Opens the drawing tab while the map exists, so that there can be a surface to drag on
    // afterwards.
    editor->getEditor().setCurrentTabIndex (1);
    test::pumpMessages();

    // Turns the usual order round: the map goes while the editor and a client are still attached.
    // The tick, the repaint and the drag that follow must each cope without it.
    map.reset();
    test::pumpMessages();
    editor->timerCallback();
    editor->repaint();
    test::pumpMessages();
    EXPECT_TRUE (editor->getInputLineXs().isEmpty());

    if (auto* graph = editor->getEditor().getGraph())
        SyntheticInput::dragFromTo (*graph, { 0.0f, 0.0f }, { 50.0f, 50.0f });

    editor.reset();
}

TEST (MapEditorII, APressOnEitherSurfaceTakesTheKeyboardForTheEditorsUndoKey)
{
    // The undo key goes to the component with the keyboard: a press on the drawing surface or
    // on the curve editor gives it to that surface, inside the editor whose commands undo.
    MapRig rig;

    // The display's keyboard belongs to one window at a time, and tests running beside this one
    // open windows of their own: each press is tried again until it lands while this window
    // holds the keyboard, which is when a component can take it.
    const auto windowHasKeyboard = [&rig]
    {
        auto* peer = rig.host.getPeer();
        return peer != nullptr && peer->isFocused();
    };
    // Answers whether the surface took the keyboard, or nothing when the window did not hold it
    // during any of the 20 attempts. Keeping the two apart stops a busy display from counting as a
    // failure.
    const auto pressTakesKeyboard = [&] (juce::Component& surface, juce::Point<float> at) -> std::optional<bool>
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            rig.host.toFront (true);
            test::pumpMessagesUntil (windowHasKeyboard, 1000);

            if (! windowHasKeyboard())
                continue;

            SyntheticInput::press (surface, at);
            test::pumpMessages();
            // Both states are read after the same press and before the release. If the window had
            // lost the keyboard by then, the surface's answer means nothing and the press is tried
            // again.
            const bool held = windowHasKeyboard();
            const bool taken = surface.hasKeyboardFocus (false);
            SyntheticInput::release (surface, at);
            test::pumpMessages();

            if (held)
                return taken;
        }

        return std::nullopt;
    };

    // The curve editor on the first tab, the drawing surface on the second.
    for (const int tab : { 0, 1 })
    {
        rig.clickTab (tab);
        // The two surfaces have different types, so both are cast to the base class that the
        // conditional needs in common.
        juce::Component* surface = tab == 0 ? static_cast<juce::Component*> (rig.tabs().getCurveEditor())
                                            : static_cast<juce::Component*> (rig.tabs().getGraph());
        ASSERT_NE (surface, nullptr) << tab;
        const auto takesIt = pressTakesKeyboard (*surface, tab == 0 ? juce::Point<float> (30.0f, 30.0f)
                                                                 : juce::Point<float> (10.0f, 10.0f));

        // Skipping leaves the whole test, so the second tab is not tried once the first has had no
        // answer.
        if (! takesIt.has_value())
            GTEST_SKIP() << "other windows kept the display's keyboard";

        EXPECT_TRUE (*takesIt) << tab;
    }
}
