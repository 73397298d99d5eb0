// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutomationLoop.h"

#include "StoredNumbers.h"

#include "Tarqlib/core/ItemRetirement.h"
#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/TarqHistory.h"

#include <algorithm>
#include <cmath>

namespace tarq::modulation
{

namespace
{
    // Implements an automation curve: nodes that each hold a time, a value and a shape, and the
    // loop that keeps them in time order and renders them into a table. A node's time is its own
    // parameter value, while value and shape sit in two further parameters; the loop listens to
    // all three and passes changes on as loopChanged(). Nodes are made by createItem(), filled in,
    // then moved into the list, where insertItem() picks the place. Moving a node afterwards does
    // not reorder the list, so sortNodes() has to follow before code that relies on the order,
    // such as renderCurve(), runs.
    AutomationLoop::SegmentGUIMaker& segmentGUIMaker()
    {
        static AutomationLoop::SegmentGUIMaker maker;
        return maker;
    }
}

//==============================================================================
AutomationNode::AutomationNode (AutomationLoop* owningLoop)
    : core::SimpleParameter ({}, 0.0, 1.0, 0.0),
      loop (owningLoop)
{
    // A marker's range applies only where a caller asks for it (setPosition).
    disableClamping();
    setValue (0.0);
}

AutomationNode::~AutomationNode()
{
    // The loop's selection holds a pointer to selectionFollower, a member of this node, so it is
    // unregistered before the node goes.
    followSelection (false);
    masterReference.clear();
}

void AutomationNode::setPosition (double time, bool clampToMarkerRange, bool snap)
{
    if (! std::isfinite (time))
        return;

    // The flag is tested here, so callers that want snapping set it before they set the position.
    if (auto* l = loop.get(); snap && markerFlag != 0 && l != nullptr)
    {
        const auto beats = l->getLength();

        if (beats > 0.0 && std::isfinite (beats))
        {
            // The grid is in beats while time is a fraction of the loop: with a length of 100,
            // time 0.123 is 12.3 beats, and if the grid answers 12 the node lands on 0.12.
            const auto snapped = l->adjustPosition (time * beats) / beats;

            if (std::isfinite (snapped))
                time = snapped;
        }
    }

    // Clamping comes after snapping, so a grid line outside the marker range gives way to the
    // range's end. The inner jmax keeps the limits in order: a range of 0.6 to 0.2 puts every time
    // at 0.6.
    if (clampToMarkerRange)
        time = juce::jlimit (getMinimum(), juce::jmax (getMinimum(), getMaximum()), time);

    setValue (time);
}

void AutomationNode::setPositionRange (double minimum, double maximum)
{
    setMinimum (minimum);
    setMaximum (maximum);
}

bool AutomationNode::setNodeValue (float newValue)
{
    const double v = juce::jlimit (0.0, 1.0, (double) newValue);

    // Infinite input has already been clamped to 0 or 1; the finite test turns away NaN, which
    // passes through jlimit.
    if (v == valueParameter.getValue() || ! std::isfinite (v))
        return false;

    valueParameter.setValue (v);
    sendChangeMessage();

    return true;
}

void AutomationNode::setCurveShape (double k)
{
    curveParameter.setValue (k);
    sendChangeMessage();
}

// The type is not checked against the enum: an unknown number is kept and written back, and
// curveValue() answers 0 for it.
void AutomationNode::setCurveType (int type)
{
    if (type == curveType)
        return;

    curveType = type;
    sendChangeMessage();
}

bool AutomationNode::isNodeSelected() const
{
    if (auto* l = loop.get())
        return l->getNodeSelection().isSelected (const_cast<AutomationNode*> (this));

    return false;
}

AutomationNode* AutomationNode::getPreviousNode() const
{
    auto* l = loop.get();

    if (l == nullptr)
        return nullptr;

    const int index = l->indexOf (this);
    return index > 0 ? l->getNode (index - 1) : nullptr;
}

AutomationNode* AutomationNode::getNextNode() const
{
    auto* l = loop.get();

    if (l == nullptr)
        return nullptr;

    const int index = l->indexOf (this);
    // The index test matters for a node outside the list: -1 + 1 would otherwise answer the loop's
    // first node.
    return index >= 0 ? l->getNode (index + 1) : nullptr;
}

AutomationLoop* AutomationNode::getLoop() const
{
    return loop.get();
}

double AutomationNode::applyCurve (double x, bool rising) const
{
    return curveValue (curveType, curveParameter.getValue(), x, rising);
}

// Each known shape runs from 0 at x = 0 to 1 at x = 1, so neighbouring segments meet at their
// nodes' values.
double AutomationNode::curveValue (int type, double k, double x, bool rising) noexcept
{
    x = juce::jlimit (0.0, 1.0, x);

    switch (type)
    {
        case linear:
            return x;

        case exponential:
            // The two branches mirror each other: at x = 0.5 the rising one gives about 0.586 and
            // the falling one about 0.414.
            return rising ? 1.0 - (std::pow (2.0, 1.0 - x) - 1.0) : std::pow (2.0, x) - 1.0;

        case flex:
        {
            // k is the height at the middle: for k = 0.25 and x = 0.5 the denominator is (1 - 4) *
            // -0.5 + 0.5 = 2, which gives 0.25. With k = 0.5 the denominator is 1 and the curve is
            // a straight line.
            const double denominator = (1.0 - 1.0 / k) * (x - 1.0) + x;
            return denominator != 0.0 && std::isfinite (denominator) ? x / denominator : 0.0;
        }

        case sine:
            return (std::cos (x * juce::MathConstants<double>::pi - juce::MathConstants<double>::pi) + 1.0) * 0.5;

        default:
            return 0.0;
    }
}

void AutomationNode::listChanged (core::List* newList)
{
    auto* l = loop.get();
    followSelection (l != nullptr && newList == l);
}

// The followed set is remembered by pointer, so it can be left without asking the weak loop
// reference. Repeating a call changes nothing, but the call with false must come while the
// selection still exists.
void AutomationNode::followSelection (bool shouldFollow)
{
    auto* wanted = shouldFollow && loop != nullptr ? &loop->getNodeSelection() : nullptr;

    if (wanted == followedSelection)
        return;

    if (followedSelection != nullptr)
        followedSelection->removeChangeListener (&selectionFollower);

    followedSelection = wanted;

    if (followedSelection != nullptr)
        followedSelection->addChangeListener (&selectionFollower);
}

void AutomationNode::writeXmlAttributes (juce::XmlElement& element, int)
{
    element.setAttribute ("minpos", core::toStoredText (getMinimum()));
    element.setAttribute ("maxpos", core::toStoredText (getMaximum()));
    element.setAttribute ("pos", core::toStoredText (getTime()));
    element.setAttribute ("value", core::toStoredText (getNodeValue()));
    element.setAttribute ("fixed", fixed ? 1 : 0);
    element.setAttribute ("curve", core::toStoredText (getCurveShape()));
    element.setAttribute ("mode", curveType);
}

void AutomationNode::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    // The range is set first because the position is clamped to it: with 0.2 to 0.8, a stored 0.9
    // becomes 0.8. If both range attributes are missing, the range is 0 to 0 and the node ends at
    // time 0.
    setPositionRange (readStoredNumber (element, "minpos", 0.0), readStoredNumber (element, "maxpos", 0.0));
    setPosition (readStoredNumber (element, "pos", 0.0), true);
    setNodeValue ((float) readStoredNumber (element, "value", 0.0));
    fixed = element.getBoolAttribute ("fixed", false);
    curveParameter.setValue (readStoredNumber (element, "curve", 0.0));
    sendChangeMessage();

    if (element.hasAttribute ("mode"))
        setCurveType (element.getIntAttribute ("mode"));
}

//==============================================================================
AutomationLoop::AutomationLoop() = default;

AutomationLoop::~AutomationLoop()
{
    cancelPendingUpdate();
    selection.deselectAll();

    // The selection is a member and is destroyed before the base list, so nodes still in the loop
    // let go of it here.
    for (int i = 0; i < getNumNodes(); ++i)
    {
        if (auto* node = getNode (i))
        {
            follow (*node, false);
            node->followSelection (false);
        }
    }

    masterReference.clear();
}

void AutomationLoop::addNode (float value, float time, bool markerFlag, core::TarqHistory* history)
{
    if (maximumNodeCount != 0 && getNumNodes() >= maximumNodeCount)
        return;

    auto node = createItem (nullptr);
    node->setMarkerFlag (markerFlag ? 1 : 0);
    node->setPosition (time, true, true);
    node->setNodeValue (value);

    if (history != nullptr)
        history->beginNewTransaction ("add node");

    // The raw pointer outlives release(). The list takes ownership only if the move succeeded;
    // insertItem() may refuse an item, and then the unique_ptr deletes the node.
    auto* raw = node.get();
    raw->moveToList (this, -1, history);

    if (raw->getList() == this)
        node.release();
}

void AutomationLoop::sortNodes()
{
    // A stable sort keeps nodes of equal time in their order, which decides the direction of a
    // vertical jump.
    std::stable_sort (ownedItems.begin(), ownedItems.end(), [] (core::ListItem* a, core::ListItem* b)
    {
        auto* na = dynamic_cast<AutomationNode*> (a);
        auto* nb = dynamic_cast<AutomationNode*> (b);
        return na != nullptr && nb != nullptr && na->getTime() < nb->getTime();
    });

    sendChangeMessage();
}

void AutomationLoop::rescaleNodeTimes()
{
    if (getNumNodes() == 0)
        return;

    const double first = getNode (0)->getTime();
    const double last = getNode (getNumNodes() - 1)->getTime();
    const double oldLength = length;
    // With length 100 and nodes from 0.1 to 1.0 the new length is 0.9 * 1.2 * 100 = 108. The last
    // node then moves to 0.9 * 100 / 108, about 0.833. This reads the first and last nodes as the
    // earliest and latest, so the list must be sorted.
    const auto newLength = (double) juce::jmax (0.1f, (float) ((last - first) * 1.2 * oldLength));

    // Written as a negation so that a NaN length also returns.
    if (! (newLength > oldLength))
        return;

    setLength (newLength);
    const double factor = 1.0 / (newLength / oldLength);

    for (int i = 0; i < getNumNodes(); ++i)
    {
        auto* node = getNode (i);
        node->setPosition ((node->getTime() - first) * factor, false);
        node->sendChangeMessage();
    }
}

void AutomationLoop::setLength (double newLength)
{
    if (newLength == length)
        return;

    length = newLength;
    sendChangeMessage();
}

void AutomationLoop::renderCurve (double* table, int steps, bool wrapsAround) const
{
    if (table == nullptr || steps <= 0)
        return;

    // The entries a time of 1 stands for: the last one, or one past it when the table wraps.
    const int span = wrapsAround ? steps : steps - 1;
    const int numNodes = getNumNodes();

    for (int i = 0; i + 1 < numNodes; ++i)
    {
        const auto* a = getNode (i);
        const auto* b = getNode (i + 1);
        const double f = a->getNodeValue();
        const double g = b->getNodeValue();
        const int start = (int) (span * a->getTime());
        // Both ends are truncated alike, so the next segment starts at the entry where this one
        // stops. Two nodes on the same entry give n = 0, and the division by n below is never
        // reached.
        const int n = std::abs ((int) (span * b->getTime()) - start);

        for (int j = 0; j < n; ++j)
        {
            const int index = start + j;

            if (index >= steps)
                break;

            // Five steps without wrapping, values 0 to 1 and a straight shape write 1, 0.75, 0.5
            // and 0.25 here; the last node then writes 0. A negative index is skipped rather than
            // ending the loop, since later entries may lie inside the table.
            if (index >= 0)
                table[index] = 1.0 - (a->applyCurve ((double) j / n, f < g) * (g - f) + f);
        }
    }

    // Every shape ends on its end value, so the last node's own entry holds that value.
    if (numNodes > 1)
    {
        const auto* last = getNode (numNodes - 1);
        const int index = (int) (span * last->getTime());

        if (index >= 0 && index < steps)
            table[index] = 1.0 - last->getNodeValue();
    }
}

std::unique_ptr<juce::Component> AutomationLoop::createSegmentGUI (AutomationNode& node)
{
    if (auto& maker = segmentGUIMaker())
        return maker (node);

    return {};
}

void AutomationLoop::setSegmentGUIMaker (SegmentGUIMaker maker)
{
    segmentGUIMaker() = std::move (maker);
}

void AutomationLoop::notifyLoopChanged()
{
    // The index is tested again because a listener may remove itself or others during the call.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->loopChanged();
}

void AutomationLoop::notifyNodeClicked (AutomationNode& node, const juce::MouseEvent& event)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->nodeClicked (node, event);
}

void AutomationLoop::notifyNodeMoved (AutomationNode& node)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->nodeMoved (node);
}

//==============================================================================
std::unique_ptr<AutomationNode> AutomationLoop::createItem (const juce::XmlElement*)
{
    return std::make_unique<AutomationNode> (this);
}

void AutomationLoop::follow (AutomationNode& node, bool shouldFollow)
{
    if (shouldFollow)
    {
        node.addChangeListener (this);
        node.getValueParameter().addChangeListener (this);
        node.getCurveParameter().addChangeListener (this);
    }
    else
    {
        node.removeChangeListener (this);
        node.getValueParameter().removeChangeListener (this);
        node.getCurveParameter().removeChangeListener (this);
    }
}

void AutomationLoop::insertItem (core::ListItem* item, int)
{
    auto* node = dynamic_cast<AutomationNode*> (item);

    if (node == nullptr || indexOf (item) >= 0)
        return;

    // Reached once per stay in the list, as items already present were turned away above;
    // removeItem() undoes it.
    follow (*node, true);

    juce::Array<AutomationNode*> nodes;

    for (int i = 0; i < getNumNodes(); ++i)
        nodes.add (getNode (i));

    struct ByTime
    {
        static int compareElements (const AutomationNode* a, const AutomationNode* b)
        {
            return a->getTime() < b->getTime() ? -1 : (b->getTime() < a->getTime() ? 1 : 0);
        }
    } comparator;

    // The binary search needs sorted nodes. A new node at 0.5 among 0, 0.5 and 1 gets index 2.
    const int position = juce::findInsertIndexInSortedArray (comparator, nodes.data(), node, 0, nodes.size());
    XmlAbleList<AutomationNode>::insertItem (item, position);
    // Posted rather than called, so a run of insertions reaches the listeners as one
    // loopChanged().
    triggerAsyncUpdate();
}

void AutomationLoop::removeItem (core::ListItem* item)
{
    if (auto* node = dynamic_cast<AutomationNode*> (item))
    {
        follow (*node, false);
        selection.deselect (node);
    }

    XmlAbleList<AutomationNode>::removeItem (item);
    triggerAsyncUpdate();
}

// Unlike removeItem(), this does not call follow(), which would touch the node's parameters, and
// it posts no update.
void AutomationLoop::forgetItem (core::ListItem* item)
{
    // The node is half destroyed: only its address is used.
    for (int i = selection.getNumSelected(); --i >= 0;)
        if (static_cast<core::ListItem*> (selection.getSelectedItem (i)) == item)
            selection.deselect (selection.getSelectedItem (i));

    XmlAbleList<AutomationNode>::forgetItem (item);
}

void AutomationLoop::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("length", core::toStoredText (length));
    XmlAbleList<AutomationNode>::writeXmlAttributes (element, restoreMode);
}

void AutomationLoop::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory* history)
{
    if (element.hasAttribute ("length"))
    {
        const double stored = readStoredNumber (element, "length", length);

        if (stored > 0.0)
            setLength (stored);
    }

    selection.deselectAll();

    // Backwards, because each node leaves the list as it is handled.
    for (int i = getNumNodes(); --i >= 0;)
    {
        auto* node = getNode (i);

        if (node == nullptr)
            continue;

        if (history != nullptr)
        {
            node->moveToTrash (history);
        }
        else
        {
            node->moveToList (nullptr, -1, nullptr);

            // A true answer from retire() leaves the deletion to it; otherwise the node, now in no
            // list, is deleted here.
            if (! core::ScopedItemRetirement::retire (*node))
                delete node;
        }
    }

    for (auto* child : element.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (getNodeTag()))
            continue;

        auto node = createItem (child);
        // The node is read before it joins the list, because insertItem() places it by its time.
        // The maximum node count is not applied to nodes read here.
        node->readXmlAttributes (*child, 0, history);
        auto* raw = node.get();
        raw->moveToList (this, -1, history);

        if (raw->getList() == this)
            node.release();
    }

    // The removals and insertions above queued an update; the direct call below replaces it, so
    // listeners are not told twice for them.
    cancelPendingUpdate();
    notifyLoopChanged();
    sendChangeMessage();
}

} // namespace tarq::modulation
