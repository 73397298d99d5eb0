// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutomationNodeGUI.h"

#include "AutomationLoopGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/AutomationLoop.h"

#include <cmath>

namespace tarq::editors
{

// Defined here so that the header needs only a forward declaration and no include of the loop
// editor. It holds the state of the whole loop, because dragging one handle can move other nodes
// as well.
struct AutomationNodeGUI::DragStart
{
    AutomationLoopGUI::LoopState state;
};

AutomationNodeGUI::AutomationNodeGUI (modulation::AutomationNode& n)
    : node (&n)
{
    // Keeps the handles above the curve segments, whatever order the editor adds them in.
    setAlwaysOnTop (true);
    n.addChangeListener (this);
    n.getValueParameter().addChangeListener (this);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

AutomationNodeGUI::~AutomationNodeGUI()
{
    // The value parameter is reached through the node, so both registrations can be undone only
    // while the node exists.
    if (auto* n = node.get())
    {
        n->removeChangeListener (this);
        n->getValueParameter().removeChangeListener (this);
    }
}

modulation::AutomationNode* AutomationNodeGUI::getNode() const
{
    return node.get();
}

AutomationLoopGUI* AutomationNodeGUI::getEditor() const
{
    return dynamic_cast<AutomationLoopGUI*> (getParentComponent());
}

bool AutomationNodeGUI::nodeIsInItsLoop() const
{
    // Having a loop pointer is not enough: the loop must also list the node. The mouse handlers
    // test this each time, as a node can leave during a gesture.
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    return l != nullptr && l->indexOf (n) >= 0;
}

void AutomationNodeGUI::updatePosition()
{
    auto* n = node.get();
    auto* parent = getParentComponent();

    if (n == nullptr || parent == nullptr)
        return;

    // For example, at time 0.25 and value 0.5 in a 400 by 200 parent the centre is (100, 100), so
    // a 16-pixel handle starts at (92, 92). A position that is not finite leaves the handle where
    // it is.
    const int s = AutomationLoopGUI::handleSize;
    const double x = parent->getWidth() * n->getTime();
    const double y = parent->getHeight() * n->getNodeValue();

    if (std::isfinite (x) && std::isfinite (y))
        setBounds (juce::roundToInt (x) - s / 2, juce::roundToInt (y) - s / 2, s, s);
}

// moveBy() adds the whole offset since the press to these values, not the step since the last
// event. From 0.5, offsets of 0.1 and then 0.2 give 0.6 and then 0.7, so limiting in between does
// not add up to an error.
void AutomationNodeGUI::rememberDragStart()
{
    if (auto* n = node.get())
    {
        startValue = n->getNodeValue();
        startTime = n->getTime();
    }
}

// Applies the offset and then reads time and value back from the node, so the answer reflects what
// the node accepted and not what was asked for. rememberDragStart() must have run first.
AutomationNodeGUI::MoveResult AutomationNodeGUI::moveBy (double dy, double dx, bool snap)
{
    MoveResult result;
    auto* n = node.get();

    if (n == nullptr || ! std::isfinite (dy) || ! std::isfinite (dx))
        return result;

    auto* l = n->getLoop();
    const double timeBefore = n->getTime();
    const double valueBefore = n->getNodeValue();

    n->setMarkerFlag (snap ? 1 : 0);

    if (! n->isFixed())
    {
        // The lower limit is set anew on each move because the previous node may itself have moved
        // in the same drag. Without a previous node the limit is 0.
        auto* previous = n->getPreviousNode();
        n->setPositionRange (previous != nullptr ? previous->getTime() : 0.0, n->getMaximumPosition());
    }

    n->setNodeValue ((float) (startValue + dy));

    const double time = startTime + dx;

    // On a loop that grows on release, a free node may be dragged beyond the end: a start of 0.9
    // with an offset of 0.25 gives 1.15 and takes this branch. mouseUp() then has the loop rescale
    // its node times.
    if (time >= 1.0 && ! n->isFixed() && l != nullptr && l->isGrowingOnRelease())
        n->setPosition (juce::jmax (time, n->getMinimumPosition()), false, true);
    else
        n->setPosition (time, true, true);

    result.timeChanged = n->getTime() != timeBefore;
    result.valueChanged = n->getNodeValue() != valueBefore;
    return result;
}

void AutomationNodeGUI::paint (juce::Graphics& g)
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    g.setColour (n->isNodeSelected() ? gui::TobbelLook::getInstance()->highlightColour : juce::Colours::white);
    g.fillEllipse (getLocalBounds().toFloat());
}

void AutomationNodeGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* editor = getEditor();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    // Cleared before the tests, so that a press which returns early cannot be followed by a drag.
    dragging = false;

    if (l == nullptr || editor == nullptr || ! nodeIsInItsLoop())
        return;

    toFront (false);
    selectionResult = l->getNodeSelection().addToSelectionOnMouseDown (n, e.mods);

    // Every view stores its start, not just the selected ones, because the nodes after this one
    // may be shifted along too.
    for (int i = 0; i < editor->getNumNodeViews(); ++i)
        editor->getNodeView (i)->rememberDragStart();

    dragStart = std::make_unique<DragStart>();
    // Has to be taken before the first move, as mouseUp() records the difference from this state.
    dragStart->state = AutomationLoopGUI::captureState (*l);
    dragging = true;
}

void AutomationNodeGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* editor = getEditor();

    if (! dragging || n == nullptr || editor == nullptr || ! nodeIsInItsLoop())
    {
        dragging = false;
        return;
    }

    const int w = editor->getWidth();
    const int h = editor->getHeight();

    if (w <= 0 || h <= 0)
        return;

    auto* l = n->getLoop();
    const auto offset = e.getOffsetFromDragStart();
    // Pixels become fractions of the editor: 50 pixels down in a height of 200 is 0.25. The size
    // test above prevents a division by zero.
    const double dy = (double) offset.y / h;
    const double dx = (double) offset.x / w;
    const bool snap = e.mods.isRightButtonDown();

    const auto moved = moveBy (dy, dx, snap);

    // When the dragged node stays put, for instance because it is held at a limit, the other nodes
    // are not moved either.
    if (! moved.timeChanged && ! moved.valueChanged)
        return;

    auto& selection = l->getNodeSelection();

    for (int i = 0; i < editor->getNumNodeViews(); ++i)
    {
        auto* other = editor->getNodeView (i);

        // The selected nodes are moved here and the following unselected ones below, so no node is
        // handled by both passes.
        if (other != this && other->getNode() != nullptr && selection.isSelected (other->getNode()))
            other->moveBy (dy, dx, snap);
    }

    if (moved.timeChanged)
    {
        // The two switches decide separately whether the following nodes take over the time offset
        // and the value offset.
        const double dxFollowing = l->getDragSwitch (0) ? dx : 0.0;
        const double dyFollowing = l->getDragSwitch (1) ? dy : 0.0;

        if (dxFollowing != 0.0 || dyFollowing != 0.0)
        {
            const int own = editor->indexOfNodeView (this);

            // If this view is not in the editor its index is -1, and the test on "own" keeps the
            // loop from starting at 0 and moving every node.
            for (int i = own + 1; own >= 0 && i < editor->getNumNodeViews(); ++i)
            {
                auto* other = editor->getNodeView (i);

                if (other->getNode() != nullptr && ! selection.isSelected (other->getNode()))
                    other->moveBy (dyFollowing, dxFollowing, false);
            }
        }
    }

    l->notifyNodeMoved (*n);
    l->sortNodes();
    // Several drag events that arrive before the update runs share a single layout.
    editor->triggerAsyncUpdate();
}

void AutomationNodeGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* editor = getEditor();
    const bool wasDragging = dragging;
    dragging = false;
    // Moving the start state out first means that it is gone on every path below, including the
    // early returns.
    auto start = std::move (dragStart);

    if (! wasDragging || n == nullptr || editor == nullptr || ! nodeIsInItsLoop() || start == nullptr)
        return;

    auto* l = n->getLoop();
    const bool moved = e.getDistanceFromDragStart() != 0;

    if (! moved)
    {
        // The selection set splits a click in two: the result of the press has to be handed back
        // on release, for example to reduce a multiple selection to the clicked node.
        if (selectionResult)
            l->getNodeSelection().addToSelectionOnMouseUp (n, e.mods, false, selectionResult);

        l->notifyNodeClicked (*n, e);
        return;
    }

    // Rescaling must come before recordNodesMoved(), so that the recorded end state contains the
    // rescaled times and the loop's length after it.
    if (l->isGrowingOnRelease())
        l->rescaleNodeTimes();

    l->notifyNodeMoved (*n);
    editor->recordNodesMoved (start->state);
    editor->triggerAsyncUpdate();
}

void AutomationNodeGUI::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* n = node.get();

    // Fixed nodes (a map's end nodes) are part of the curve's frame: they stay.
    if (n == nullptr || n->isFixed() || ! nodeIsInItsLoop())
        return;

    // Removal goes through the history alone: if none is found, the node stays.
    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("remove node");
        n->moveToTrash (history);
    }
}

void AutomationNodeGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Serves both broadcasters, the node and its value parameter, so the handle follows changes
    // made elsewhere, undo included.
    updatePosition();
    repaint();
}

} // namespace tarq::editors
