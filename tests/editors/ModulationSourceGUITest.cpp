// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/EnvelopeFollowerModulationSourceInlineUI.h"
#include "Tarqlib/editors/ModulationConnectionGUI.h"
#include "Tarqlib/editors/ModulationSourceGUI.h"

#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::ModulationSourceGUI;
using test::SyntheticInput;

namespace
{
    const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    /** A window without any history or editor services above its content. */
    struct BareWindow : public juce::Component
    {
        BareWindow()
        {
            setBounds (40, 600, 400, 100);
            addToDesktop (0);
            setVisible (true);
        }

        ~BareWindow() override      { removeFromDesktop(); }
    };

    /** Every connection of the list carries no hover flag. */
    bool noneLit (modulation::ModulationList& connections)
    {
        // Stops at the first highlighted connection. An empty list counts as unlit, so a test that
        // relies on this should first make sure that something was lit.
        for (auto* c : connections.getTypedItems())
            if (c->isHighlighted())
                return false;

        return true;
    }

    /** How far the pixel is from the accent colour at alpha 0.3 painted over the other pixel. */
    int distanceFromHighlight (juce::Colour lit, juce::Colour unlit)
    {
        // Blends the accent over the unlit pixel as the paint code should: over an opaque pixel, a
        // channel of 100 under an accent of 200 gives 0.3 * 200 + 0.7 * 100 = 130. The result sums
        // the differences of red, green and blue, with 0 for an exact match.
        const auto expected = unlit.overlaidWith (gui::TobbelLook::getInstance()->highlightColour.withAlpha (0.3f));
        return std::abs (lit.getRed() - expected.getRed()) + std::abs (lit.getGreen() - expected.getGreen())
             + std::abs (lit.getBlue() - expected.getBlue());
    }
}

TEST (ModulationSourceGUI, TheRowShowsTheIconAndTheName)
{
    test::TestHost host;
    test::ModulationScene scene;
    ModulationSourceGUI row (*scene.lfo1);
    host.show (row, { 10, 10, 200, 24 });

    const auto mismatches = test::Snapshots::checkExpectation (row, test::expectationFile ("editors-source-row"),
                                                               "editors-source-row");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    // Compared with the source's own icon name, so the test holds whatever icon an LFO uses.
    EXPECT_EQ (row.getIconButton().getIconName(), scene.lfo1->getIconName());
    EXPECT_EQ (row.getNameLabel()->getText(), "lfo1");
}

// A press can become either a menu or a drag, so the menu waits for the release and is dropped
// once the mouse has moved. Each case counts the menus requested.
TEST (ModulationSourceGUI, OnlyAnUnmovedRightReleaseOnTheRowOrItsNameOpensTheMenu)
{
    // The flag onName picks the label as the clicked component, moved turns the click into a drag,
    // and removable decides whether the menu entry is enabled, not whether the menu opens.
    struct Case { const char* name; bool onName; bool moved; juce::ModifierKeys mods; bool removable; bool expectMenu; };
    const Case cases[] = {
        { "right release on the row", false, false, rightButton, true, true },
        { "right release on the name", true, false, rightButton, true, true },
        { "right release after a drag", false, true, rightButton, true, false },
        { "left release", false, false, {}, true, false },
        { "left release on the name", true, false, {}, true, false },
        { "a source that must stay", false, false, rightButton, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::TestHost host;
        test::ModulationScene scene;

        // A built-in source still gets its menu, but with remove greyed out. It is marked before
        // the row is created.
        if (! c.removable)
            scene.lfo1->makeBuiltIn();

        ModulationSourceGUI row (*scene.lfo1);
        host.show (row, { 10, 10, 200, 24 });
        // Catches menu requests instead of opening real menus, for as long as the scope object
        // below lives.
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);

        // The label is a child of the row and receives its own mouse events, so a click on it
        // shows that the row hears those too.
        juce::Component& target = c.onName ? static_cast<juce::Component&> (*row.getNameLabel()) : row;
        const juce::Point<float> at { c.onName ? 40.0f : 12.0f, 12.0f };
        const auto start = c.onName ? at : juce::Point<float> { 180.0f, 12.0f };

        // The drag goes 30 pixels down from y = 12 and ends at y = 42, below the row of height 24.
        if (c.moved)
            SyntheticInput::dragFromTo (row, start, start + juce::Point<float> { 0.0f, 30.0f }, c.mods, 4);
        else
            SyntheticInput::click (target, c.onName ? at : start, c.mods);

        choices.deliverPendingAnswers();
        test::pumpMessages();

        // Fatal on a mismatch, because the code below reads the first request and would run past
        // the end of an empty list.
        ASSERT_EQ ((int) choices.getRequests().size(), c.expectMenu ? 1 : 0);

        if (c.expectMenu)
        {
            const auto& request = choices.getRequests()[0];
            EXPECT_EQ (request.getMenuTexts(), juce::StringArray { "remove" });
            ASSERT_NE (request.findMenuEntry ("remove"), nullptr);
            EXPECT_EQ (request.findMenuEntry ("remove")->isEnabled, c.removable);
        }

        // The drag payload is a shared object that outlives the host, so it is emptied before the
        // next case.
        gui::GrandvoTreeItemDragAndDropComponent::getInstance()->clear();
    }
}

// The same source is used with and without a history. The first half must leave both connections
// in place for the second to remove.
TEST (ModulationSourceGUI, RemoveIsOneUndoStepWithTheConnectionsAndNothingWithoutAHistory)
{
    test::ModulationScene scene;
    scene.connect (*scene.lfo1, scene.cutoff);
    scene.connect (*scene.lfo1, scene.resonance);
    ASSERT_EQ (scene.lfo1->getNumConnections(), 2);

    {
        SCOPED_TRACE ("without a history");
        BareWindow window;
        ModulationSourceGUI row (*scene.lfo1);
        window.addAndMakeVisible (row);
        row.setBounds (0, 0, 200, 24);
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);
        // Scripts the answer in advance. It is used up when the menu asks for a choice.
        choices.chooseItem ("remove");
        SyntheticInput::click (row, { 100.0f, 12.0f }, rightButton);
        choices.deliverPendingAnswers();
        // No answer left over means the menu did open and remove was chosen, so the unchanged
        // source below is due to the absent history and not to a missed click.
        EXPECT_EQ (choices.getNumScriptedAnswersLeft(), 0);
        EXPECT_EQ (scene.lfo1->getList(), &scene.context.lfos);
        EXPECT_EQ (scene.lfo1->getNumConnections(), 2);
    }

    test::TestHost host;
    ModulationSourceGUI row (*scene.lfo1);
    host.show (row, { 10, 10, 200, 24 });
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    choices.chooseItem ("remove");
    SyntheticInput::click (row, { 100.0f, 12.0f }, rightButton);
    choices.deliverPendingAnswers();
    test::pumpMessages();

    // Two of the three LFOs remain, and the two connections of the removed one have left their
    // targets as well.
    EXPECT_EQ (scene.context.lfos.getNumSources(), 2);
    EXPECT_EQ (scene.cutoff.getNumConnections(), 0);
    EXPECT_EQ (scene.resonance.getNumConnections(), 0);
    EXPECT_EQ (host.history.getUndoDescription(), "remove modulation source");

    host.history.undo();
    // One undo restores the source to its old list along with both connections, and the targets
    // see them again.
    EXPECT_EQ (scene.lfo1->getList(), &scene.context.lfos);
    EXPECT_EQ (scene.context.lfos.getNumSources(), 3);
    EXPECT_EQ (scene.lfo1->getNumConnections(), 2);
    EXPECT_EQ (scene.cutoff.getNumConnections(), 1);
    EXPECT_EQ (scene.resonance.getNumConnections(), 1);
    // Nothing is left to undo, so removing the source and its connections was recorded as one step
    // and not as three.
    EXPECT_FALSE (host.history.canUndo());
}

TEST (ModulationSourceGUI, DraggingTheRowOntoASliderConnectsTheSource)
{
    test::TestHost host;
    test::ModulationScene scene;
    ModulationSourceGUI row (*scene.lfo1);
    gui::ToolbarSlider slider (&scene.cutoff, {}, false);
    host.show (row, { 10, 10, 200, 24 });
    host.show (slider, { 10, 200, 120, 24 });
    // Raises the window without taking the keyboard focus, so that other desktop windows do not
    // cover the drop position.
    host.toFront (false);

    // The drag is given in coordinates of the row, so the middle of the slider, (60, 12) of 120 by
    // 24, has to be converted first.
    const auto onSlider = row.getLocalPoint (&slider, juce::Point<int> { 60, 12 }).toFloat();
    SyntheticInput::dragFromTo (row, { 100.0f, 12.0f }, onSlider, {}, 12);
    test::pumpMessages (50);

    ASSERT_EQ (scene.cutoff.getNumConnections(), 1);
    // The count alone would not show which source was dropped, so the connection is traced back to
    // the dragged LFO.
    EXPECT_EQ (scene.cutoff.getConnections()[0]->getSource(), scene.lfo1);
    EXPECT_EQ (host.history.getUndoDescription(), "add modulation");

    // The drag image fades away after the drop.
    for (int i = 0; i < 50 && host.isDragAndDropActive(); ++i)
        test::pumpMessages (20);

    // The loop above gives up after 50 rounds, so a drag that never ends fails here instead of
    // hanging the test.
    EXPECT_FALSE (host.isDragAndDropActive());

    host.history.undo();
    EXPECT_EQ (scene.cutoff.getNumConnections(), 0);
    gui::GrandvoTreeItemDragAndDropComponent::getInstance()->clear();
}

// Both the row and the slider inside it react to dragging. The slider has to win, with no
// connection made on the way.
TEST (ModulationSourceGUI, ADragThatStartsOnASliderInsideTheRowMovesTheSliderOnly)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* follower = scene.addFollower ("input");
    ASSERT_NE (follower, nullptr);
    editors::EnvelopeFollowerModulationSourceInlineUI row (*follower);
    gui::ToolbarSlider target (&scene.cutoff, {}, false);
    host.show (row, { 10, 10, 400, 24 });
    host.show (target, { 10, 200, 120, 24 });

    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    // Emptied first, so that the count of zero at the end speaks for this drag and not for an
    // earlier test.
    payload.clear();
    const auto before = follower->getGainParameter().getValue();
    auto& slider = row.getGainSlider();
    bool draggedSomething = false;

    SyntheticInput::press (slider, { 40.0f, 12.0f });

    // Moves up in eight steps, y = 8, -6, -20 and so on to -90, well out of the row, which gives
    // it ample chance to start a drag of its own by mistake.
    for (int y = 8; y >= -90; y -= 14)
    {
        SyntheticInput::drag (slider, { 40.0f, (float) y });
        // Asked after each step and remembered, since a drag that started and ended in between
        // would not show after the release.
        draggedSomething = draggedSomething || host.isDragAndDropActive();
    }

    SyntheticInput::release (slider, { 40.0f, -90.0f });
    test::pumpMessages();

    EXPECT_FALSE (draggedSomething);
    EXPECT_EQ (payload.countModulationSources(), 0);
    // Shows that the slider did receive the movement. This needs a gain that starts below its
    // maximum.
    EXPECT_GT (follower->getGainParameter().getValue(), before);
    EXPECT_EQ (scene.cutoff.getNumConnections(), 0);
}

TEST (ModulationSourceGUI, HoveringLightsEveryConnectionRowAndModulatedSlider)
{
    // Larger than in the other tests, to hold a column of rows and, from x = 340 to 460, a column
    // of sliders beside it.
    test::TestHost host (640, 400);
    test::ModulationScene scene;
    modulation::ModulationConnection* connections[] = {
        scene.connect (*scene.lfo1, scene.cutoff),
        scene.connect (*scene.lfo1, scene.resonance),
        scene.connect (*scene.lfo1, scene.drive)
    };
    // A connection from another source to the same target. It must stay dark while cutoff's slider
    // lights up because of lfo1.
    scene.connect (*scene.lfo2, scene.cutoff);

    ModulationSourceGUI row (*scene.lfo1);
    host.show (row, { 10, 10, 200, 24 });
    juce::OwnedArray<editors::ModulationConnectionGUI> rows;
    juce::OwnedArray<gui::ToolbarSlider> sliders;
    int y = 60;

    for (auto* c : connections)
    {
        ASSERT_NE (c, nullptr);
        auto* r = rows.add (new editors::ModulationConnectionGUI (*c));
        host.show (*r, { 10, y, 300, 24 });
        // Maps the target of the connection back to the scene's parameter that the slider is built
        // from. Whatever is neither cutoff nor resonance is taken as drive, which fits the three
        // connections above.
        auto* s = sliders.add (new gui::ToolbarSlider (c->getTarget() == &scene.cutoff ? &scene.cutoff
                                                      : c->getTarget() == &scene.resonance ? &scene.resonance
                                                                                            : &scene.drive, {}, false));
        host.show (*s, { 340, y, 120, 24 });
        y += 40;
    }

    test::pumpMessages();
    // Pictures taken before the hover. The lit pixels are judged against these, so the test does
    // not depend on fixed background colours.
    juce::Array<juce::Image> unlitRows, unlitSliders;

    for (int i = 0; i < 3; ++i)
    {
        unlitRows.add (rows[i]->createComponentSnapshot (rows[i]->getLocalBounds()));
        unlitSliders.add (sliders[i]->createComponentSnapshot (sliders[i]->getLocalBounds()));
    }

    SyntheticInput::move (row, { 100.0f, 12.0f });
    // Onto a child of the row: still inside it.
    SyntheticInput::move (row.getIconButton(), { 12.0f, 12.0f });
    test::pumpMessages();

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (connections[i]->isHighlighted());
        const auto litRow = rows[i]->createComponentSnapshot (rows[i]->getLocalBounds());
        const auto litSlider = sliders[i]->createComponentSnapshot (sliders[i]->getLocalBounds());
        // The same pixel is compared before and after. The limit of 9 is for all three channels
        // together, about 3 each, which leaves room for rounding in the blend.
        EXPECT_LE (distanceFromHighlight (litRow.getPixelAt (150, 2), unlitRows[i].getPixelAt (150, 2)), 9);
        EXPECT_LE (distanceFromHighlight (litSlider.getPixelAt (4, 12), unlitSliders[i].getPixelAt (4, 12)), 9);
    }

    EXPECT_FALSE (scene.lfo2->getConnections()[0]->isHighlighted());
    test::Snapshots::savePng (host, "editors-source-hover");

    SyntheticInput::leaveWindow (row);
    test::pumpMessages();
    EXPECT_TRUE (noneLit (scene.context.connections));
}

// The lit flags live in the connections, not in the row, so they would stay set if the row went
// away without clearing them.
TEST (ModulationSourceGUI, ARowDeletedWhileHoveredLeavesNothingLit)
{
    test::TestHost host;
    test::ModulationScene scene;
    scene.connect (*scene.lfo1, scene.cutoff);
    scene.connect (*scene.lfo1, scene.resonance);

    auto row = std::make_unique<ModulationSourceGUI> (*scene.lfo1);
    host.show (*row, { 10, 10, 200, 24 });
    SyntheticInput::move (*row, { 100.0f, 12.0f });
    EXPECT_TRUE (row->isLightingConnections());
    // Makes sure that something is lit at this point, otherwise the final check would pass without
    // proving anything.
    EXPECT_FALSE (noneLit (scene.context.connections));

    // The source goes first (a preset load): its connections stay, lit, in their list.
    delete scene.lfo1;
    // The scene keeps a plain pointer to the LFO, which would dangle after the deletion.
    scene.lfo1 = nullptr;
    EXPECT_EQ (row->getSource(), nullptr);
    // The row can no longer reach the connections through its source, which is already null, yet
    // its destructor still has to unlight them.
    row.reset();
    EXPECT_TRUE (noneLit (scene.context.connections));
}
