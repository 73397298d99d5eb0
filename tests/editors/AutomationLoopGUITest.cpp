// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AutomationLoopGUI.h"
#include "Tarqlib/editors/AutomationNodeGUI.h"
#include "Tarqlib/editors/LoopSegmentGUI.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/AutomationLoop.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using modulation::AutomationLoop;
using modulation::AutomationNode;
using editors::AutomationLoopGUI;
using test::SyntheticInput;

namespace
{
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    /** A loop editor of 400 x 200 in a test host, over a loop of the given (time, value) nodes. */
    struct LoopRig
    {
        // The pairs are (time, value), whereas addNode takes the value first, so the two are
        // swapped in the loop. Adding the nodes leaves no undo step, which the tests that count
        // steps rely on.
        explicit LoopRig (std::initializer_list<std::pair<double, double>> nodes, int w = 400, int h = 200)
        {
            for (auto [t, v] : nodes)
                loop.addNode ((float) v, (float) t, false, nullptr);

            editor = std::make_unique<AutomationLoopGUI> (loop);
            // The editor sits at (20, 20) in the host, so its own coordinates differ from the
            // host's. The positions in these tests are the editor's unless an event is sent to a
            // segment.
            host.show (*editor, { 20, 20, w, h });
            test::pumpMessages();
        }

        AutomationNode& node (int i)                    { return *loop.getNode (i); }
        // Looks the view up by the node's present index. After a reorder the same index can give
        // another view, so a test that follows one node keeps its pointer.
        editors::AutomationNodeGUI& view (int i)        { return *editor->getNodeView (i); }
        editors::LoopSegmentGUI& segment (int i)        { return *editor->getSegmentView (i); }

        /** The centre of a node's handle in the editor. */
        juce::Point<float> centre (int i)               { return view (i).getBounds().getCentre().toFloat(); }

        /** Presses on a node's handle and drags it by the offset in steps, then releases. The
            events are placed in the editor, which does not move while the handle does. */
        void dragNode (int i, juce::Point<float> offset, juce::ModifierKeys mods = {})
        {
            // Read once before the drag, because the handle moves with it and a later reading
            // would shift the end point.
            const auto from = centre (i);
            SyntheticInput::dragFromTo (*editor, from, from + offset, mods);
            test::pumpMessages();
        }

        core::TarqHistory& history()                    { return host.history; }

        // Destruction runs from the bottom up: the editor goes before the loop it shows and the
        // host it is shown in.
        test::TestHost host;
        AutomationLoop loop;
        std::unique_ptr<AutomationLoopGUI> editor;
    };

    /** A mouse event on the component at the position, for calls that no window can deliver
        (a component of size 0). */
    juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> position, int clicks)
    {
        // The press and the event share one position and one time, so the event carries no drag
        // distance of its own.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {},
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false };
    }

    /** Undoes one step and answers whether that was the only one. */
    bool undoIsOneStep (core::TarqHistory& history)
    {
        // An empty history answers false, so a change that was never recorded fails too. The undo
        // really happens, so checks after the call see the restored state. Earlier steps must be
        // cleared or undone first, or the answer is false.
        if (! history.canUndo())
            return false;

        history.undo();
        test::pumpMessages();
        return ! history.canUndo();
    }
}

TEST (AutomationLoopGUI, ViewsSitWhereTheNodesAre)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.25 } };
    ASSERT_EQ (rig.editor->getNumNodeViews(), 2);

    struct Case { int index; juce::Rectangle<int> node, segment, handle; };

    // Node 0 is centred on (0.25 * 400, 0.5 * 200) = (100, 100), so its 16-pixel handle starts at
    // (92, 92). Segment 0 reaches 16 beyond both of its nodes, from 84 to 316. Its handle is given
    // in the segment's coordinates: the centre (116, 75) is (200, 75) in the editor, halfway
    // between the nodes at (100, 100) and (300, 50). The last segment runs on to 432, past the
    // editor's right edge.
    for (auto c : { Case { 0, { 92, 92, 16, 16 }, { 84, 0, 232, 200 }, { 108, 67, 16, 16 } },
                    Case { 1, { 292, 42, 16, 16 }, { 284, 0, 148, 200 }, { 66, 42, 16, 16 } } })
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (rig.view (c.index).getBounds(), c.node);
        EXPECT_EQ (rig.segment (c.index).getBounds(), c.segment);
        EXPECT_EQ (rig.segment (c.index).getHandleBounds(), c.handle);
    }

    // The views are the loop's own segments, made through the maker the editors install.
    EXPECT_NE (rig.loop.createSegmentGUI (rig.node (0)), nullptr);
}

TEST (AutomationLoopGUI, DoubleClickAddsANodeUnlessTheLoopIsFull)
{
    LoopRig rig {};
    // The top left corner is time 0 and value 0: values grow downwards, as the second click shows
    // with y = 199 giving 199 / 200.
    SyntheticInput::doubleClick (*rig.editor, { 0.0f, 0.0f });
    test::pumpMessages();

    ASSERT_EQ (rig.loop.getNumNodes(), 1);
    EXPECT_DOUBLE_EQ (rig.node (0).getTime(), 0.0);
    EXPECT_DOUBLE_EQ (rig.node (0).getNodeValue(), 0.0);
    EXPECT_EQ (rig.history().getUndoDescription(), "add node");
    EXPECT_EQ (rig.editor->getNumNodeViews(), 1);

    SyntheticInput::doubleClick (*rig.editor, { 300.0f, 199.0f });
    test::pumpMessages();
    ASSERT_EQ (rig.loop.getNumNodes(), 2);
    EXPECT_NEAR (rig.node (1).getNodeValue(), 199.0 / 200.0, 1e-6);

    // The loop already holds two nodes, so the next double click reaches the limit and is ignored.
    rig.loop.setMaximumNodeCount (2);
    SyntheticInput::doubleClick (*rig.editor, { 200.0f, 100.0f });
    test::pumpMessages();
    EXPECT_EQ (rig.loop.getNumNodes(), 2);

    // An editor without a size adds nothing.
    rig.loop.setMaximumNodeCount (0);
    // Times and values are positions divided by the editor's size, which gives no usable result at
    // 0.
    rig.editor->setSize (0, 0);
    rig.editor->mouseDoubleClick (eventOn (*rig.editor, { 10.0f, 10.0f }, 2));
    EXPECT_EQ (rig.loop.getNumNodes(), 2);
}

TEST (AutomationLoopGUI, ANodeDraggedLeftStopsAtItsPredecessor)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.5 } };
    // 300 of 400 pixels is 0.75, which would take the node to time 0. It stops at 0.25 instead,
    // the time of node 0.
    rig.dragNode (1, { -300.0f, 0.0f });

    EXPECT_DOUBLE_EQ (rig.node (1).getTime(), rig.node (0).getTime());
    // Two nodes may share a time; their order is then still the one they had before the drag.
    EXPECT_EQ (rig.loop.indexOf (&rig.node (1)), 1);
}

TEST (AutomationLoopGUI, SelectedNodesMoveTogether)
{
    LoopRig rig { { 0.1, 0.2 }, { 0.3, 0.3 }, { 0.5, 0.4 }, { 0.7, 0.5 } };
    auto& selection = rig.loop.getNodeSelection();

    // Node 3 is left out of the selection, so it shows that only selected nodes move along.
    for (int i : { 0, 1, 2 })
        selection.addToSelection (&rig.node (i));

    rig.dragNode (1, { 20.0f, 20.0f }, juce::ModifierKeys::shiftModifier);

    // 20 pixels are 20 / 400 = 0.05 in time and 20 / 200 = 0.1 in value. Nodes 0 to 2 all shift by
    // that much, although only node 1 was dragged.
    for (auto [i, t, v] : { std::tuple { 0, 0.15, 0.3 }, { 1, 0.35, 0.4 }, { 2, 0.55, 0.5 }, { 3, 0.7, 0.5 } })
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (rig.node (i).getTime(), t, 1e-6);
        EXPECT_NEAR (rig.node (i).getNodeValue(), v, 1e-6);
    }
}

TEST (AutomationLoopGUI, ShiftedFollowersAndTheLengthAreUndoneInOneStep)
{
    LoopRig rig { { 0.0, 0.5 }, { 0.2, 0.5 }, { 0.4, 0.5 }, { 0.6, 0.5 } };
    // With this switch on, the nodes after the dragged one shift by the same amount, selected or
    // not. Those before it stay.
    rig.loop.setDragSwitch (0, true);
    const double length = rig.loop.getLength();

    // Node 1 by +0.2: the later nodes follow; the last reaches 0.8, the loop then grows to 1.2 x
    // its span (0.96 of the old length) only when that is longer, so it stays.
    rig.dragNode (1, { 80.0f, 0.0f });

    // 80 of 400 pixels is 0.2, added to nodes 1, 2 and 3 but not to node 0.
    const double moved[] = { 0.0, 0.4, 0.6, 0.8 };

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (rig.node (i).getTime(), moved[i], 1e-6) << i;

    // Once more: now the span 1.0 grows the loop to 1.2 x its length and rescales every time.
    rig.dragNode (1, { 80.0f, 0.0f });
    // Before the release the times are 0, 0.6, 0.8 and 1.0. The loop becomes 1.2 times as long and
    // each time is divided by 1.2, so the last node ends at about 0.833 and keeps its place in
    // absolute terms.
    EXPECT_NEAR (rig.loop.getLength(), length * 1.2, 1e-3);
    EXPECT_NEAR (rig.node (3).getTime(), 1.0 / 1.2, 1e-5);
    EXPECT_EQ (rig.history().getUndoDescription(), "nodes moved");

    // One undo must take back the moved nodes, the rescaling and the new length together. It
    // returns to the state after the first drag, not to the start.
    rig.history().undo();
    test::pumpMessages();

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (rig.node (i).getTime(), moved[i], 1e-6) << i;

    EXPECT_DOUBLE_EQ (rig.loop.getLength(), length);

    rig.history().redo();
    test::pumpMessages();
    EXPECT_NEAR (rig.loop.getLength(), length * 1.2, 1e-3);
    EXPECT_NEAR (rig.node (3).getTime(), 1.0 / 1.2, 1e-5);

    // This undoes the second drag again. The helper then undoes the first and finds nothing left,
    // so two drags made exactly two steps.
    rig.history().undo();
    EXPECT_TRUE (undoIsOneStep (rig.history()));

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (rig.node (i).getTime(), 0.2 * i, 1e-6) << i;
}

TEST (AutomationLoopGUI, ADragPastTheSuccessorReordersAndKeepsItsView)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.5, 0.5 }, { 0.75, 0.5 } };
    // With growth off, releasing the button cannot rescale the times, so they can be compared with
    // plain pixel distances.
    rig.loop.setGrowOnRelease (false);
    auto* dragged = &rig.node (0);
    auto* draggedView = &rig.view (0);
    // Taken before the drag: if the count is the same afterwards, no view was rebuilt on the way.
    const int created = rig.editor->getNumViewsCreated();

    auto& e = *rig.editor;
    const auto from = rig.centre (0);
    SyntheticInput::press (e, from);

    // Six steps of 25 pixels make 150, or 0.375 in time: 0.25 + 0.375 = 0.625, between the nodes
    // at 0.5 and 0.75. To the right a node may pass its neighbour, while to the left it is
    // stopped.
    for (int step = 1; step <= 6; ++step)
    {
        SyntheticInput::drag (e, from + juce::Point<float> (step * 25.0f, 0.0f));
        test::pumpMessages();   // the loop's change messages arrive while the button is down
    }

    SyntheticInput::release (e, from + juce::Point<float> (150.0f, 0.0f));
    test::pumpMessages();

    EXPECT_EQ (rig.loop.indexOf (dragged), 1);
    EXPECT_NEAR (dragged->getTime(), 0.625, 1e-6);
    // The view belongs to the node and not to the index: the same view is found through the node
    // and now also at index 1. Replacing it in mid-drag would lose the component being dragged.
    EXPECT_EQ (rig.editor->findNodeView (dragged), draggedView);
    EXPECT_EQ (rig.editor->getNodeView (1), draggedView);
    EXPECT_EQ (rig.editor->getNumViewsCreated(), created);
    EXPECT_EQ (rig.history().getUndoDescription(), "nodes moved");
    EXPECT_TRUE (undoIsOneStep (rig.history()));
    // Undo restores the order as well as the time, and the view goes back to index 0 with its
    // node.
    EXPECT_EQ (rig.loop.indexOf (dragged), 0);
    EXPECT_DOUBLE_EQ (dragged->getTime(), 0.25);
    EXPECT_EQ (rig.editor->getNodeView (0), draggedView);
}

TEST (AutomationLoopGUI, TheLastNodePastTheEdgeGrowsTheLoopOnRelease)
{
    struct Case { const char* name; bool rescale; double lastTime, lengthFactor; };

    // 240 pixels add 0.6, so the node is let go at 1.1. When rescaling, the loop grows to 1.2 *
    // 1.1 = 1.32 times its length and the node ends at 1.1 / 1.32, about 0.833. Otherwise the time
    // is limited to 1.0 and the length stays.
    for (auto c : { Case { "rescaling", true, 1.1 / 1.32, 1.32 }, Case { "not rescaling", false, 1.0, 1.0 } })
    {
        SCOPED_TRACE (c.name);
        LoopRig rig { { 0.0, 0.5 }, { 0.5, 0.5 } };
        rig.loop.setGrowOnRelease (c.rescale);
        const double length = rig.loop.getLength();

        rig.dragNode (1, { 240.0f, 0.0f });

        EXPECT_NEAR (rig.node (0).getTime(), 0.0, 1e-6);
        EXPECT_NEAR (rig.node (1).getTime(), c.lastTime, 1e-5);
        EXPECT_NEAR (rig.loop.getLength(), length * c.lengthFactor, 1e-3);

        // The moved node and the grown length are one step here too.
        EXPECT_TRUE (undoIsOneStep (rig.history()));
        EXPECT_DOUBLE_EQ (rig.node (1).getTime(), 0.5);
        EXPECT_DOUBLE_EQ (rig.loop.getLength(), length);
    }

    // A click without movement changes nothing, and records nothing.
    LoopRig rig { { 0.2, 0.5 }, { 0.5, 0.5 } };
    const double length = rig.loop.getLength();
    // Growth on release is left as it is by default, so this also shows that a release without a
    // drag does not rescale.
    SyntheticInput::click (*rig.editor, rig.centre (1));
    test::pumpMessages();
    EXPECT_NEAR (rig.node (0).getTime(), 0.2, 1e-6);
    EXPECT_DOUBLE_EQ (rig.loop.getLength(), length);
    EXPECT_FALSE (rig.history().canUndo());
    EXPECT_TRUE (rig.node (1).isNodeSelected());
}

TEST (AutomationLoopGUI, EmptySpaceDeselectsAndTheLassoTakesWhatLiesInside)
{
    LoopRig rig { { 0.1, 0.1 }, { 0.3, 0.3 }, { 0.5, 0.5 }, { 0.9, 0.9 } };
    auto& selection = rig.loop.getNodeSelection();
    // Selected beforehand and outside the lasso (its handle is at 352..368, 172..188), so it shows
    // that the lasso replaces the selection rather than adding to it.
    selection.addToSelection (&rig.node (3));

    // From (30, 40) to (210, 110): the handles of node 1 (112..128, 52..68) and node 2
    // (192..208, 92..108) lie inside; node 0's (32..48, 12..28) does not.
    SyntheticInput::dragFromTo (*rig.editor, { 30.0f, 40.0f }, { 210.0f, 110.0f });
    test::pumpMessages();

    EXPECT_FALSE (selection.isSelected (&rig.node (0)));
    EXPECT_TRUE (selection.isSelected (&rig.node (1)));
    EXPECT_TRUE (selection.isSelected (&rig.node (2)));
    EXPECT_FALSE (selection.isSelected (&rig.node (3)));
    EXPECT_FALSE (rig.editor->getLasso().isVisible());

    // No handle lies at this point, so the click empties the selection. Neither this nor the lasso
    // leaves an undo step.
    SyntheticInput::click (*rig.editor, { 300.0f, 20.0f });
    EXPECT_EQ (selection.getNumSelected(), 0);
    EXPECT_FALSE (rig.history().canUndo());
}

TEST (AutomationLoopGUI, ASegmentTakesClicksOnlyOnItsHandle)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.25 } };
    auto& segment = rig.segment (0);

    // Inside the segment's bounds but off the handle: the editor gets the click (and a double
    // click there adds a node).
    const auto off = rig.editor->getLocalPoint (&segment, juce::Point<int> (40, 150));
    // The segment covers this point, (124, 150) in the editor, yet is not returned: it takes part
    // in hit testing only where its handle is.
    EXPECT_EQ (rig.editor->getComponentAt (off), rig.editor.get());
    const auto on = rig.editor->getLocalPoint (&segment, segment.getHandleBounds().getCentre());
    EXPECT_EQ (rig.editor->getComponentAt (on), &segment);

    SyntheticInput::doubleClick (*rig.editor, off.toFloat());
    test::pumpMessages();
    EXPECT_EQ (rig.loop.getNumNodes(), 3);
}

TEST (AutomationLoopGUI, ACurveDragIsOneStepAndAFlatSegmentIgnoresIt)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.25 } };
    auto& segment = rig.segment (0);
    const double before = rig.node (0).getCurveShape();

    // These positions are in the segment's coordinates, since the segment itself receives the
    // drag; node drags go to the editor.
    const auto from = segment.getHandleBounds().getCentre().toFloat();
    SyntheticInput::dragFromTo (segment, from, from + juce::Point<float> (0.0f, -40.0f));
    test::pumpMessages();

    // The next value is lower: moving up by 40 of 200 pixels raises k by 0.2.
    EXPECT_NEAR (rig.node (0).getCurveShape(), before + 0.2, 1e-6);
    EXPECT_EQ (rig.history().getUndoDescription(), "change curve");
    EXPECT_TRUE (undoIsOneStep (rig.history()));
    EXPECT_DOUBLE_EQ (rig.node (0).getCurveShape(), before);

    rig.editor->setSize (400, 0);
    rig.editor->setSize (400, 0);
    // At height 0 the pixels moved cannot be turned into a share of the height, so the drag must
    // leave the shape alone.
    segment.setSize (segment.getWidth(), 0);
    segment.mouseDrag (eventOn (segment, { 10.0f, -50.0f }, 1));
    EXPECT_DOUBLE_EQ (rig.node (0).getCurveShape(), before);
}

TEST (AutomationLoopGUI, SegmentMenuSetsTheTypeAndMirrorsInOneStep)
{
    LoopRig rig { { 0.25, 0.2 }, { 0.75, 0.9 } };
    // While the scope object lives, menus go to `choices`, which records each request and holds
    // the scripted answer until deliverPendingAnswers is called.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    auto& segment = rig.segment (0);
    const auto onHandle = segment.getHandleBounds().getCentre().toFloat();

    // A right-button drag opens no menu.
    SyntheticInput::dragFromTo (segment, onHandle, onHandle + juce::Point<float> (0.0f, 10.0f), rightButton);
    EXPECT_TRUE (choices.getRequests().empty());
    // The steps counted below must start from an empty history, whatever the drag above has left
    // in it.
    rig.history().clearUndoHistory();

    // The answer has to be queued before the click that opens the menu.
    choices.chooseItem ("mirror y");
    SyntheticInput::click (segment, rig.segment (0).getHandleBounds().getCentre().toFloat(), rightButton);
    // Ends the test if no menu was requested, as the next line reads the first entry.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto& menu = choices.getRequests()[0];
    EXPECT_EQ (menu.getMenuTexts(), (juce::StringArray { "linear", "exponential", "flex", "sine", "mirror y" }));
    // The tick marks the current type, so a node that was given no type is "flex".
    EXPECT_TRUE (menu.findMenuEntry ("flex")->isTicked);
    choices.deliverPendingAnswers();

    // Each value v becomes 1 - v at both ends of the segment: 0.2 to 0.8 and 0.9 to 0.1. The two
    // changes are undone together.
    EXPECT_NEAR (rig.node (0).getNodeValue(), 0.8, 1e-6);
    EXPECT_NEAR (rig.node (1).getNodeValue(), 0.1, 1e-6);
    EXPECT_EQ (rig.history().getUndoDescription(), "mirror y");
    EXPECT_TRUE (undoIsOneStep (rig.history()));
    EXPECT_NEAR (rig.node (0).getNodeValue(), 0.2, 1e-6);
    EXPECT_NEAR (rig.node (1).getNodeValue(), 0.9, 1e-6);

    // A type is set outside the history; a menu answered after its segment went does nothing.
    choices.chooseItem ("linear");
    SyntheticInput::click (segment, rig.segment (0).getHandleBounds().getCentre().toFloat(), rightButton);
    choices.deliverPendingAnswers();
    EXPECT_EQ (rig.node (0).getCurveType(), AutomationNode::linear);
    EXPECT_FALSE (rig.history().canUndo());

    choices.chooseItem ("sine");
    SyntheticInput::click (rig.segment (0), rig.segment (0).getHandleBounds().getCentre().toFloat(), rightButton);
    // The editor and its segments are destroyed while the menu is still open. The answer that
    // follows must find its target gone, so "sine" is not applied and the type remains linear.
    rig.editor.reset();
    choices.deliverPendingAnswers();
    EXPECT_EQ (rig.node (0).getCurveType(), AutomationNode::linear);
}

TEST (AutomationLoopGUI, AFlexHandleIsFilledWithTheUpDownCursor)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.5 } };

    struct Case { int type; bool filled; };

    for (auto c : { Case { AutomationNode::flex, true }, Case { AutomationNode::linear, false } })
    {
        SCOPED_TRACE (c.type);
        rig.node (0).setCurveType (c.type);
        // The view takes up the new type when the loop's messages are delivered, so cursor and
        // drawing are checked only after this.
        test::pumpMessages();
        auto& segment = rig.segment (0);

        // Only the flex handle has a cursor of its own; over the linear one the pointer looks as
        // it does over the editor.
        const auto expectedCursor = c.filled ? juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor)
                                             : rig.editor->getMouseCursor();
        EXPECT_TRUE (segment.getMouseCursor() == expectedCursor);

        // The handle's centre is inside the circle: filled in white, or left dark by an outline.
        juce::Image image (juce::Image::ARGB, segment.getWidth(), segment.getHeight(), true);
        {
            // The inner block ends the Graphics object before the pixels are read, so that drawing
            // to the image is finished by then.
            juce::Graphics g (image);
            segment.paintEntireComponent (g, false);
        }
        const auto h = segment.getHandleBounds();
        const auto centre = image.getPixelAt (h.getX() + 6, h.getY() + 3);
        EXPECT_EQ (centre.getBrightness() > 0.9f, c.filled);
    }
}

TEST (AutomationLoopGUI, DoubleClickOnANodeRemovesIt)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.5 } };
    // Kept so that undo can be checked to restore this very node at its old index, not a copy.
    auto* removed = &rig.node (1);
    SyntheticInput::doubleClick (*rig.editor, rig.centre (1));
    test::pumpMessages();

    EXPECT_EQ (rig.loop.getNumNodes(), 1);
    EXPECT_EQ (rig.editor->getNumNodeViews(), 1);
    EXPECT_EQ (rig.history().getUndoDescription(), "remove node");

    rig.history().undo();
    test::pumpMessages();
    EXPECT_EQ (rig.loop.indexOf (removed), 1);
    EXPECT_EQ (rig.editor->getNumNodeViews(), 2);

    // Fixed nodes stay.
    rig.node (0).setFixed (true);
    // The count is still two afterwards, so being fixed also protects a node from removal by
    // double click.
    SyntheticInput::doubleClick (*rig.editor, rig.centre (0));
    test::pumpMessages();
    EXPECT_EQ (rig.loop.getNumNodes(), 2);
}

TEST (AutomationLoopGUI, ANodeRemovedDuringItsDragEndsTheDrag)
{
    LoopRig rig { { 0.25, 0.5 }, { 0.75, 0.5 } };
    auto* node = &rig.node (1);
    const auto from = rig.centre (1);
    SyntheticInput::press (*rig.editor, from);
    SyntheticInput::drag (*rig.editor, from + juce::Point<float> (-20.0f, 0.0f));

    // Removes the node through the history while the button is still down; pumping then lets the
    // editor drop its view.
    node->moveToTrash (&rig.history());
    test::pumpMessages();
    EXPECT_EQ (rig.editor->getNumNodeViews(), 1);
    // Taken after the removal, so only what the rest of the gesture does can alter these two
    // values.
    const double time = node->getTime();
    const int steps = rig.history().getNumActionsInCurrentTransaction();

    SyntheticInput::drag (*rig.editor, from + juce::Point<float> (-40.0f, 0.0f));
    // Neither the further movement nor the release may touch the node or record an action, and the
    // step must not be renamed as a move.
    SyntheticInput::release (*rig.editor, { 10.0f, 10.0f });
    test::pumpMessages();
    EXPECT_DOUBLE_EQ (node->getTime(), time);
    EXPECT_EQ (rig.history().getNumActionsInCurrentTransaction(), steps);
    EXPECT_NE (rig.history().getUndoDescription(), "nodes moved");
}

TEST (AutomationLoopGUI, ViewsOfAGoneLoopDrawNothing)
{
    auto loop = std::make_unique<AutomationLoop>();
    loop->addNode (0.5f, 0.5f, false, nullptr);
    test::TestHost host;
    AutomationLoopGUI editor (*loop);
    host.show (editor, { 0, 0, 200, 100 });
    // The loop goes before the editor that shows it. From here on getLoop answers null, and each
    // handler has to cope with that.
    loop.reset();
    test::pumpMessages();

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    EXPECT_EQ (editor.getLoop(), nullptr);
    // Nothing is asserted after this: the double click only has to return with no loop to add a
    // node to.
    SyntheticInput::doubleClick (editor, { 50.0f, 50.0f });
}

TEST (AutomationLoopGUI, SnapshotWithASelectedNodeAFlexSegmentAndALasso)
{
    LoopRig rig { { 0.0, 0.8 }, { 0.3, 0.2 }, { 0.6, 0.6 }, { 1.0, 0.4 } };
    rig.node (0).setCurveType (AutomationNode::linear);
    // Sets only the shape, so node 1 keeps the default type, flex, and the picture shows three
    // kinds of curve.
    rig.node (1).setCurveShape (0.85);
    rig.node (2).setCurveType (AutomationNode::sine);
    rig.loop.getNodeSelection().addToSelection (&rig.node (1));
    test::pumpMessages();

    // The button is held down while the images are saved, since the lasso is visible only during
    // the drag.
    SyntheticInput::press (*rig.editor, { 150.0f, 100.0f });
    SyntheticInput::drag (*rig.editor, { 330.0f, 180.0f });
    test::pumpMessages();

    EXPECT_TRUE (rig.editor->getLasso().isVisible());
    EXPECT_TRUE (test::Snapshots::savePng (*rig.editor, "editors-loop-editor").existsAsFile());
    test::Snapshots::saveDump (*rig.editor, "editors-loop-editor");
    SyntheticInput::release (*rig.editor, { 330.0f, 180.0f });
    // Node 2 lies at (240, 120), inside the area from (150, 100) to (330, 180), so the lasso has
    // selected it.
    EXPECT_TRUE (rig.node (2).isNodeSelected());
}

TEST (AutomationLoopGUI, ARightButtonDragSnapsTheTimeToTheLoopsGridAndALeftOneDoesNot)
{
    // A loop of two beats at the default division of four: its grid lines lie every eighth of
    // the editor (50 px of 400). The middle node starts on a line at 0.25; a drag of 37 px to
    // the right leaves it at 0.3425 freely and on the line at 0.375 when it snaps.
    struct Case { const char* name; juce::ModifierKeys mods; bool loopSnaps; double time; };

    // 37 / 400 is 0.0925. From 0.3425 the line at 0.375 is 0.0325 away and the one at 0.25 is
    // 0.0925 away, so the nearer one wins. Snapping needs both the right button and the loop's own
    // setting.
    for (auto c : { Case { "left button", {}, true, 0.25 + 37.0 / 400.0 },
                    Case { "right button", rightButton, true, 0.375 },
                    Case { "right button, the loop's snapping off", rightButton, false, 0.25 + 37.0 / 400.0 } })
    {
        SCOPED_TRACE (c.name);
        LoopRig rig { { 0.0, 0.5 }, { 0.25, 0.5 }, { 0.75, 0.5 } };
        rig.loop.setLength (2.0);
        rig.loop.setSnapping (c.loopSnaps);

        rig.dragNode (1, { 37.0f, 10.0f }, c.mods);

        EXPECT_NEAR (rig.node (1).getTime(), c.time, 1e-6);
        // Only the time snaps: the value moves freely by 10 / 200 = 0.05.
        EXPECT_NEAR (rig.node (1).getNodeValue(), 0.55, 1e-6);
        // The flag follows the button and not the snap, as it is set to 1 even with the loop's
        // snapping off.
        EXPECT_EQ (rig.node (1).getMarkerFlag(), c.mods.isRightButtonDown() ? 1 : 0);
        // The last node at 0.75 would need only 1.2 * 0.75 = 0.9 of the length, so the release
        // does not grow the loop.
        EXPECT_DOUBLE_EQ (rig.loop.getLength(), 2.0);
        EXPECT_EQ (rig.history().getUndoDescription(), "nodes moved");

        EXPECT_TRUE (undoIsOneStep (rig.history()));
        EXPECT_DOUBLE_EQ (rig.node (1).getTime(), 0.25);
        EXPECT_DOUBLE_EQ (rig.node (1).getNodeValue(), 0.5);
    }

    // The selected nodes that move with a right-button drag snap as well; the predecessor's
    // limit still holds after the snap.
    LoopRig rig { { 0.0, 0.5 }, { 0.25, 0.5 }, { 0.5, 0.5 } };
    rig.loop.setLength (2.0);
    rig.loop.getNodeSelection().addToSelection (&rig.node (1));
    rig.loop.getNodeSelection().addToSelection (&rig.node (2));
    // 30 pixels are 0.075, which takes the nodes to 0.325 and 0.575. Each then goes to its own
    // nearest line, 0.375 and 0.625.
    rig.dragNode (2, { 30.0f, 0.0f }, rightButton.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (rig.node (1).getTime(), 0.375, 1e-6);
    EXPECT_NEAR (rig.node (2).getTime(), 0.625, 1e-6);

    // A node added by a right-button double click lands on a line too; one added with the left
    // button stays where the pointer was.
    rig.loop.setGrowOnRelease (false);
    // Double clicks at x and returns the time of the node this added, or -1 if there is none. The
    // new node's index depends on its time, so it is found as the one pointer that was not there
    // before.
    auto added = [&rig] (juce::ModifierKeys mods, float x)
    {
        juce::Array<AutomationNode*> before;

        for (int i = 0; i < rig.loop.getNumNodes(); ++i)
            before.add (&rig.node (i));

        SyntheticInput::doubleClick (*rig.editor, { x, 100.0f }, mods);
        test::pumpMessages();

        for (int i = 0; i < rig.loop.getNumNodes(); ++i)
            if (! before.contains (&rig.node (i)))
                return rig.node (i).getTime();

        return -1.0;
    };
    // 360 / 400 is 0.9, and the nearest line is 7 / 8 = 0.875.
    EXPECT_NEAR (added (rightButton, 360.0f), 0.875, 1e-6);
    // The node just added has its handle at 342..358, so 367 misses it; a double click on the
    // handle would remove that node instead of adding one.
    EXPECT_NEAR (added ({}, 367.0f), 367.0 / 400.0, 1e-6);
}
