// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopSegmentGUI.h"

#include "AutomationLoopGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/modulation/AutomationLoop.h"

#include <cmath>

namespace tarq::editors
{

namespace
{
    // Draws the curve between two neighbouring automation nodes and edits it through a handle in
    // its middle. Changes of the node, its curve or its value arrive in changeListenerCallback,
    // which lays out the previous segment as well as this one. updateLayout turns node times and
    // values into bounds, startY, extent, rising and the handle, and painting, hit testing and the
    // curve path work from these. A gesture on the handle bends the curve and records an undo step
    // on release, or, without movement, changes the selection and may open the menu.
    constexpr int mirrorId = 5;
}

LoopSegmentGUI::LoopSegmentGUI (modulation::AutomationNode& n)
    : node (&n)
{
    n.addChangeListener (this);
    n.getCurveParameter().addChangeListener (this);
    n.getValueParameter().addChangeListener (this);
    // The view has no parent yet, so this call only sets the cursor. The bounds and the handle
    // stay empty until updateLayout runs with an AutomationLoopGUI as parent.
    changeListenerCallback (&n);
}

LoopSegmentGUI::~LoopSegmentGUI()
{
    if (auto* n = node.get())
    {
        n->removeChangeListener (this);
        n->getCurveParameter().removeChangeListener (this);
        n->getValueParameter().removeChangeListener (this);
    }
}

modulation::AutomationNode* LoopSegmentGUI::getNode() const
{
    return node.get();
}

AutomationLoopGUI* LoopSegmentGUI::getEditor() const
{
    // Null while the view has no parent or sits in another kind of component; the callers then
    // skip the work that needs the editor.
    return dynamic_cast<AutomationLoopGUI*> (getParentComponent());
}

void LoopSegmentGUI::updateCursor()
{
    auto* n = node.get();

    if (n != nullptr && n->getCurveType() == modulation::AutomationNode::flex)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (auto* parent = getParentComponent())
        setMouseCursor (parent->getMouseCursor());
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LoopSegmentGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateCursor();

    if (auto* editor = getEditor())
    {
        // The previous segment ends at this node, so its curve has to follow when this node
        // changes. The first segment, index 0, has none before it.
        const int index = editor->indexOfSegmentView (this);

        if (auto* previous = index > 0 ? editor->getSegmentView (index - 1) : nullptr)
            previous->updateLayout();
    }

    updateLayout();
}

void LoopSegmentGUI::updateLayout()
{
    auto* n = node.get();
    auto* editor = getEditor();

    if (n == nullptr || editor == nullptr)
        return;

    updateCursor();

    const int s = AutomationLoopGUI::handleSize;
    const double w = editor->getWidth();
    const double h = editor->getHeight();
    auto* next = n->getNextNode();

    // With width 400, handle size 10 and nodes at times 0.25 and 0.5, x0 is 90 and x1 is 190. The
    // width becomes 190 - 90 + 20 = 120, so the view covers 90 to 210, one handle size beyond each
    // node.
    const double x0d = w * n->getTime() - s;
    const double x1d = next != nullptr ? w * next->getTime() - s : w;

    // Converting an infinite or NaN double to int is undefined behaviour, so such a layout is
    // dropped and the former one stays.
    if (! std::isfinite (x0d) || ! std::isfinite (x1d))
        return;

    const int x0 = (int) x0d;
    const int x1 = (int) x1d;
    setBounds (x0, 0, juce::jmax (0, x1 - x0 + 2 * s), (int) h);

    // Larger values lie lower in the view. At height 200, values 0.25 and 0.75 give startY 50,
    // extent 100 and rising true; equal values give extent 0 and rising false. The last node has
    // no target, so its curve is a flat line.
    startY = h * n->getNodeValue();
    extent = next != nullptr ? h * next->getNodeValue() - startY : 0.0;
    rising = next != nullptr && next->getNodeValue() > n->getNodeValue();

    // Centres the handle on the curve's halfway point, so it moves as the curve is bent.
    handle = { (int) (getWidth() / 2 - s / 2.0),
               (int) (n->applyCurve (0.5, rising) * extent + startY - s / 2.0),
               s, s };
    repaint();
}

juce::Path LoopSegmentGUI::createCurvePath() const
{
    juce::Path path;
    auto* n = node.get();

    if (n == nullptr)
        return path;

    const float s = (float) AutomationLoopGUI::handleSize;
    // Takes off the handle margin that updateLayout added on both sides, which leaves the pixels
    // between the two nodes.
    const int length = getWidth() - 2 * AutomationLoopGUI::handleSize;

    path.startNewSubPath (s, (float) startY);

    // One point per pixel. For nodes at the same x the length is 0, so the loop and its division
    // are skipped.
    for (int u = 0; u < length; ++u)
        path.lineTo (s + (float) u, (float) (n->applyCurve ((double) u / length, rising) * extent + startY));

    // The loop stops one pixel short, so this point brings the curve to exactly the next node's
    // value.
    path.lineTo (s + (float) juce::jmax (0, length), (float) (n->applyCurve (1.0, rising) * extent + startY));
    return path;
}

bool LoopSegmentGUI::hitTest (int x, int y)
{
    return handle.contains (x, y);
}

void LoopSegmentGUI::paint (juce::Graphics& g)
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    const auto colour = n->isNodeSelected() ? gui::TobbelLook::getInstance()->highlightColour : juce::Colours::white;
    const auto path = createCurvePath();
    const auto area = path.getBounds();

    // A copy is closed along the bottom edge for the fill, so that the stroke below follows the
    // curve alone and not the sides.
    auto fill = path;
    fill.lineTo (area.getRight(), (float) getHeight());
    fill.lineTo (area.getX(), (float) getHeight());
    fill.closeSubPath();
    g.setColour (colour.withAlpha (0.3f));
    g.fillPath (fill);

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    const float d = AutomationLoopGUI::handleSize * 0.8f;
    const juce::Rectangle<float> circle ((float) handle.getX(), (float) handle.getY(), d, d);

    // A filled handle marks a flex segment, an outlined one the other types. The outline is drawn
    // half a pixel inwards so that its one-pixel line stays within the circle.
    if (n->getCurveType() == modulation::AutomationNode::flex)
        g.fillEllipse (circle);
    else
        g.drawEllipse (circle.reduced (0.5f), 1.0f);
}

void LoopSegmentGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;

    if (l == nullptr)
        return;

    lastY = e.y;
    n->getCurveParameter().updateNormalisedValue();
    // Kept for mouseUp, which finishes the selection only if this press returned true.
    selectionResult = l->getNodeSelection().addToSelectionOnMouseDown (n, e.mods);
}

void LoopSegmentGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* n = node.get();

    if (n == nullptr || getHeight() <= 0)
        return;

    auto* next = n->getNextNode();
    // The sign follows the slope, as the handle lies on a falling or a rising curve. At height
    // 200, moving up 20 pixels adds 0.1 to the shape when the next value is smaller, and otherwise
    // takes 0.1 away.
    const double direction = next != nullptr && next->getNodeValue() < n->getNodeValue() ? 1.0 : -1.0;
    const double amount = n->getCurveShape() + (lastY - e.y) * direction / getHeight();
    // Each event adds only the movement since the last one to the current shape.
    lastY = e.y;

    if (std::isfinite (amount))
        n->setCurveShape (amount);
}

void LoopSegmentGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;

    if (l == nullptr)
        return;

    if (e.getDistanceFromDragStart() != 0)
    {
        // With no history to be found the bend stays in place, just without an undo step.
        if (auto* history = core::HistorySource::findHistory (this))
        {
            history->beginNewTransaction ("change curve");
            n->getCurveParameter().recordUndoStep (history);
        }

        return;
    }

    if (selectionResult)
        l->getNodeSelection().addToSelectionOnMouseUp (n, e.mods, false, selectionResult);

    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
        showMenu();
}

void LoopSegmentGUI::showMenu()
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    juce::PopupMenu menu;
    const char* names[] = { "linear", "exponential", "flex", "sine" };

    // The names stand in the order of the curve type numbers 0 to 3. Item ids are one higher,
    // because a JUCE menu reports 0 when it is dismissed; mirrorId follows as 5.
    for (int type = 0; type < 4; ++type)
        menu.addItem (type + 1, names[type], true, n->getCurveType() == type);

    menu.addSeparator();
    menu.addItem (mirrorId, "mirror y");

    // The choice arrives in a callback that may run after the view or the node has been deleted,
    // so both are held weakly and checked again there.
    juce::Component::SafePointer<LoopSegmentGUI> safeThis (this);
    juce::WeakReference<modulation::AutomationNode> weakNode (n);

    gui::UserChoices::getCurrent().showMenu (menu, [safeThis, weakNode] (int chosen)
    {
        auto* chosenNode = weakNode.get();

        if (safeThis == nullptr || chosenNode == nullptr || chosenNode != safeThis->getNode())
            return;

        if (chosen >= 1 && chosen <= 4)
            chosenNode->setCurveType (chosen - 1);
        else if (chosen == mirrorId)
            safeThis->mirrorValues();
    });
}

void LoopSegmentGUI::mirrorValues()
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;

    if (l == nullptr)
        return;

    auto* history = core::HistorySource::findHistory (this);

    // Opened once before the loop, so the steps of all nodes fall into one transaction.
    if (history != nullptr)
        history->beginNewTransaction ("mirror y");

    for (int i = l->getNumNodes(); --i >= 0;)
    {
        if (auto* each = l->getNode (i))
        {
            auto& value = each->getValueParameter();
            // Comes before the change and recordUndoStep after it, the same order as for a bend. A
            // value of 0.25 becomes 0.75.
            value.updateNormalisedValue();
            each->setNodeValue ((float) (1.0 - each->getNodeValue()));
            value.recordUndoStep (history);
        }
    }
}

} // namespace tarq::editors
