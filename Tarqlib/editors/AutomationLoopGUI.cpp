// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutomationLoopGUI.h"

#include "AutomationNodeGUI.h"
#include "LoopSegmentGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/AutomationLoop.h"

#include <cmath>

namespace tarq::editors
{

namespace
{
    /** Puts every node of a loop back to a recorded state: times, values and the length. */
    class NodesMovedAction : public juce::UndoableAction
    {
    public:
        // Both states are taken by value and moved in, so the action owns its records. The loop
        // and the nodes inside them stay weak references, because an undo history can keep an
        // action longer than the objects it refers to.
        NodesMovedAction (modulation::AutomationLoop& l, AutomationLoopGUI::LoopState b, AutomationLoopGUI::LoopState a)
            : loop (&l), before (std::move (b)), after (std::move (a)) {}

        // On the first run after a drag the loop already holds the "after" state, so this writes
        // the same values again; it is on a redo that it brings them back. Both directions report
        // success even when the loop has gone and nothing was written.
        bool perform() override     { apply (after); return true; }
        bool undo() override        { apply (before); return true; }

    private:
        void apply (const AutomationLoopGUI::LoopState& state)
        {
            auto* l = loop.get();

            if (l == nullptr)
                return;

            // Each record names its node by reference and not by index, so the loop may have been
            // reordered since. A node that has gone is skipped and the others are still put back.
            for (const auto& s : state.nodes)
            {
                if (auto* n = s.node.get())
                {
                    n->setPosition (s.time, false);
                    n->setNodeValue ((float) s.value);
                }
            }

            l->setLength (state.length);
            // Sorting comes after all times are written, since the restored times can put the
            // nodes in another order than the current one.
            l->sortNodes();
        }

        juce::WeakReference<modulation::AutomationLoop> loop;
        AutomationLoopGUI::LoopState before, after;
    };
}

//==============================================================================
bool AutomationLoopGUI::LoopState::operator== (const LoopState& other) const
{
    // Comparing the sizes first keeps the index into the other list in range below. All
    // comparisons are exact, without a tolerance: the smallest change in a time or value counts as
    // a change.
    if (length != other.length || nodes.size() != other.nodes.size())
        return false;

    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].node != other.nodes[i].node || nodes[i].time != other.nodes[i].time
             || nodes[i].value != other.nodes[i].value)
            return false;

    return true;
}

// Takes a snapshot in which every node is a weak reference, so a stored state never keeps a node
// alive. Two snapshots are compared index by index, which works only because both are sorted by
// the same key.
AutomationLoopGUI::LoopState AutomationLoopGUI::captureState (modulation::AutomationLoop& l)
{
    LoopState state;
    state.length = l.getLength();

    for (int i = 0; i < l.getNumNodes(); ++i)
        if (auto* n = l.getNode (i))
            state.nodes.push_back ({ n, n->getTime(), n->getNodeValue() });

    // Compared node by node, whatever order a drag left them in.
    std::sort (state.nodes.begin(), state.nodes.end(), [] (const NodeState& a, const NodeState& b)
    {
        // The order by address has no musical meaning; it only has to be the same each time. If A
        // passes B in a drag, the loop lists A, B before and B, A after, yet both snapshots come
        // out in one order and only times and values decide.
        return a.node.get() < b.node.get();
    });

    return state;
}

// Expects the loop to hold the final values already: the caller captures "before" when the drag
// starts, and the "after" state is read from the loop here.
void AutomationLoopGUI::recordNodesMoved (const LoopState& before)
{
    auto* l = loop.get();

    if (l == nullptr)
        return;

    auto after = captureState (*l);

    // Without this test a gesture that ends where it began would leave an undo step that does
    // nothing.
    if (after == before)
        return;

    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("nodes moved");
        history->perform (new NodesMovedAction (*l, before, std::move (after)));
    }
}

//==============================================================================
AutomationLoopGUI::AutomationLoopGUI (modulation::AutomationLoop& l)
    : loop (&l)
{
    // A press in the editor, on a node or a segment's handle takes the keyboard, so the
    // editor's undo key reaches the curve.
    setWantsKeyboardFocus (true);
    // The lasso lies over the editor while it is dragged; taking no clicks, it leaves the mouse to
    // the components beneath it.
    lasso.setInterceptsMouseClicks (false, false);
    lasso.setAlwaysOnTop (true);
    // Added hidden: dragLasso() shows it and endLasso() hides it again.
    addChildComponent (lasso);

    l.addChangeListener (this);
    // The editor normally has no size yet, so this makes the views but skips their layout; the
    // first resized() does that.
    rebuild();
}

AutomationLoopGUI::~AutomationLoopGUI()
{
    // An AsyncUpdater must not be destroyed with an update pending, and a node drag may just have
    // triggered one.
    cancelPendingUpdate();

    if (auto* l = loop.get())
        l->removeChangeListener (this);

    // The views are deleted while this component and its other members are still whole, rather
    // than later during member destruction.
    while (! segmentViews.isEmpty())
        segmentViews.removeLast();

    while (! nodeViews.isEmpty())
        nodeViews.removeLast();
}

modulation::AutomationLoop* AutomationLoopGUI::getLoop() const
{
    return loop.get();
}

std::unique_ptr<LoopSegmentGUI> AutomationLoopGUI::createSegmentGUI (modulation::AutomationNode& node)
{
    if (auto* l = loop.get())
    {
        auto made = l->createSegmentGUI (node);

        // Ownership changes hands only when the cast succeeds. If the loop made another kind of
        // component, "made" still owns and deletes it, and the plain segment below is used.
        if (auto* segment = dynamic_cast<LoopSegmentGUI*> (made.get()))
        {
            made.release();
            return std::unique_ptr<LoopSegmentGUI> (segment);
        }
    }

    return std::make_unique<LoopSegmentGUI> (node);
}

AutomationNodeGUI* AutomationLoopGUI::findNodeView (const modulation::AutomationNode* node) const
{
    // The null test matters because a view whose node has gone also answers null; without it, a
    // search for null would find such a view.
    for (auto* view : nodeViews)
        if (node != nullptr && view->getNode() == node)
            return view;

    return nullptr;
}

// Compares the loop's nodes with the list used last time and, if they differ, removes, moves and
// inserts views until they match. Afterwards segmentViews and nodeViews run in parallel: index i
// belongs to the loop's node i in both. The drag code relies on this order to find the nodes that
// follow.
void AutomationLoopGUI::rebuild()
{
    auto* l = loop.get();
    juce::Array<modulation::AutomationNode*> current;

    if (l != nullptr)
        for (int i = 0; i < l->getNumNodes(); ++i)
            if (auto* n = l->getNode (i))
                current.add (n);

    bool same = current.size() == builtFrom.size();

    // The remembered nodes are weak references, so a deleted one reads as null and counts as a
    // difference, even if a new node now has the same address.
    for (int i = 0; same && i < current.size(); ++i)
        same = builtFrom.getReference (i).get() == current.getUnchecked (i);

    if (! same)
    {
        builtFrom.clearQuick();

        for (auto* n : current)
            builtFrom.add (n);

        // Views of nodes that left the loop go, last first; the others stay, whatever their order.
        for (int i = nodeViews.size(); --i >= 0;)
        {
            auto* n = nodeViews.getUnchecked (i)->getNode();

            if (n == nullptr || ! current.contains (n))
            {
                // Both arrays lose the same index, or the remaining segments would be paired with
                // the wrong handles.
                segmentViews.remove (i);
                nodeViews.remove (i);
            }
        }

        for (int i = 0; i < current.size(); ++i)
        {
            auto* n = current.getUnchecked (i);
            int existing = -1;

            // Slots before i are already settled, so the search starts at i. With views A, B, C
            // and nodes B, A, C, the first pass finds B at 1 and moves it to 0; A and C are then
            // found in place.
            for (int j = i; j < nodeViews.size() && existing < 0; ++j)
                if (nodeViews.getUnchecked (j)->getNode() == n)
                    existing = j;

            if (existing >= 0)
            {
                nodeViews.move (existing, i);
                segmentViews.move (existing, i);
                continue;
            }

            auto segment = createSegmentGUI (*n);
            addAndMakeVisible (*segment);
            // The array takes over ownership here, hence the release() after the segment has been
            // added as a child.
            segmentViews.insert (i, segment.release());

            auto* nodeView = new AutomationNodeGUI (*n);
            addAndMakeVisible (*nodeView);
            nodeViews.insert (i, nodeView);
            ++numViewsCreated;
        }

        // Handles are always-on-top components too, so new ones would otherwise cover the lasso.
        lasso.toFront (false);
    }

    // Runs even when the nodes are the same, since a change message can also mean that only times
    // or values have changed.
    handleAsyncUpdate();
}

void AutomationLoopGUI::handleAsyncUpdate()
{
    // Without an area there is nothing to place; resized() calls this again once there is one.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    for (auto* segment : segmentViews)
        segment->updateLayout();

    for (auto* view : nodeViews)
        view->updatePosition();

    repaint();
}

void AutomationLoopGUI::resized()
{
    handleAsyncUpdate();
}

void AutomationLoopGUI::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
}

void AutomationLoopGUI::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && loop != nullptr)
    {
        lasso.beginLasso (e.getEventRelativeTo (this), this);
        lassoActive = true;
    }
}

void AutomationLoopGUI::mouseDrag (const juce::MouseEvent& e)
{
    if (lassoActive)
        lasso.dragLasso (e.getEventRelativeTo (this));
}

void AutomationLoopGUI::mouseUp (const juce::MouseEvent& e)
{
    if (lassoActive)
    {
        lasso.endLasso();
        lassoActive = false;
    }

    if (e.getDistanceFromDragStart() == 0)
        if (auto* l = loop.get())
            l->getNodeSelection().deselectAll();
}

void AutomationLoopGUI::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* l = loop.get();

    if (l == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto p = e.getEventRelativeTo (this).position;
    // In an editor of 400 by 200 pixels, a double click at (100, 150) gives time 0.25 and value
    // 0.75. The limits catch positions outside the edges.
    const double value = juce::jlimit (0.0, 1.0, (double) p.y / getHeight());
    const double time = juce::jlimit (0.0, 1.0, (double) p.x / getWidth());

    if (! std::isfinite (value) || ! std::isfinite (time))
        return;

    l->addNode ((float) value, (float) time, e.mods.isRightButtonDown(), core::HistorySource::findHistory (this));
}

void AutomationLoopGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == loop.get())
        rebuild();
}

void AutomationLoopGUI::findLassoItemsInArea (juce::Array<modulation::AutomationNode*>& results,
                                              const juce::Rectangle<int>& area)
{
    // A handle must lie wholly inside the lasso: one that spans x from 92 to 108 is not picked by
    // a lasso that ends at 100.
    for (auto* view : nodeViews)
        if (area.contains (view->getBounds()))
            if (auto* n = view->getNode())
                results.add (n);
}

juce::SelectedItemSet<modulation::AutomationNode*>& AutomationLoopGUI::getLassoSelection()
{
    if (auto* l = loop.get())
        return l->getNodeSelection();

    // The interface wants a reference, so an own, separate set stands in once the loop has gone.
    return noSelection;
}

} // namespace tarq::editors
