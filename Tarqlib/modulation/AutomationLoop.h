// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAbleList.h"
#include "Tarqlib/sampler/Sequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tarq::modulation
{

class AutomationLoop;
class AutomationNode;

/** Is told what happens to an automation loop and its nodes. The loop itself raises
    loopChanged(); the curve editors raise the node gestures. Every hook is empty by default. */
class AutomationLoopListener
{
public:
    virtual ~AutomationLoopListener() = default;

    /** The loop's nodes changed: asynchronously after insertions and removals, when a node
        reports a change, and at once after the loop was read from XML. */
    virtual void loopChanged() {}

    /** A node was released without having been dragged. */
    virtual void nodeClicked (AutomationNode& /*node*/, const juce::MouseEvent& /*event*/) {}

    /** A node moved: every drag step, and once more when a dragged node is released. */
    virtual void nodeMoved (AutomationNode& /*node*/) {}
};

/** One point of an automation curve: a time position within its loop (0..1 of the loop's length),
    a value in 0..1, and the shape of the curve that leads from it to the next node.

    The time is the node's own parameter value, as a marker's is; its range is the marker range
    ("minpos", "maxpos"), applied only where a caller asks for clamping. Values are stored upside
    down relative to what the loop renders: a value v renders as 1 - v.

    [message thread]
*/
class AutomationNode : public core::SimpleParameter,
                       public core::XmlAbleListItem
{
    TARQ_XMLABLE (AutomationNode)

public:
    enum CurveType { linear = 0, exponential = 1, flex = 2, sine = 3 };

    /** A node of the loop (held weakly) at time 0 with value 0 and the flex shape k = 0.5. */
    explicit AutomationNode (AutomationLoop* loop);
    ~AutomationNode() override;

    /** Out of its loop nothing else reaches a node: it can always go later. */
    bool detachForLaterDeletion() override                          { return true; }

    //==============================================================================
    /** The time position within the loop. */
    double getTime() const noexcept                 { return getValue(); }

    /** Sets the time, limited to the marker range when asked. With snap, while the node's flag
        (getMarkerFlag) is set, the time first snaps to its loop's grid (Sequence::adjustPosition,
        which leaves it alone while the loop's snapping is off): a drag or an addition with the
        right button lands on the ruler's lines. Restores and rescales set times exactly. */
    void setPosition (double time, bool clampToMarkerRange, bool snap = false);

    /** The marker range that "minpos" and "maxpos" store. */
    double getMinimumPosition() const               { return getMinimum(); }
    double getMaximumPosition() const               { return getMaximum(); }
    void setPositionRange (double minimum, double maximum);

    /** The snap flag that editors set (the right mouse button of the addition or the drag). */
    uint8_t getMarkerFlag() const noexcept          { return markerFlag; }
    void setMarkerFlag (uint8_t flag) noexcept      { markerFlag = flag; }

    //==============================================================================
    /** Clamps to 0..1; answers false (and changes nothing) when the clamped value is the current
        one, otherwise sets the value without history, sends a change message and answers true. */
    bool setNodeValue (float newValue);
    double getNodeValue() const noexcept            { return valueParameter.getValue(); }
    core::SimpleParameter& getValueParameter() noexcept    { return valueParameter; }

    /** The shape factor k of the flex curve (0.01..0.99); sends a change message. */
    void setCurveShape (double k);
    double getCurveShape() const noexcept           { return curveParameter.getValue(); }
    core::SimpleParameter& getCurveParameter() noexcept    { return curveParameter; }

    /** Stores a different type and sends a change message. */
    void setCurveType (int type);
    int getCurveType() const noexcept               { return curveType; }

    /** A fixed node cannot be deleted from the curve's menu. */
    void setFixed (bool shouldBeFixed) noexcept     { fixed = shouldBeFixed; }
    bool isFixed() const noexcept                   { return fixed; }

    /** Whether the node is in its loop's selection. */
    bool isNodeSelected() const;

    /** The neighbours in the loop's order, or null at either end. */
    AutomationNode* getPreviousNode() const;
    AutomationNode* getNextNode() const;

    /** The loop, or null once it has gone. */
    AutomationLoop* getLoop() const;

    /** The curve from this node towards the next at x (clamped to 0..1); rising tells whether
        the stored value rises towards the next node, which mirrors the exponential shape. */
    double applyCurve (double x, bool rising) const;

    /** The shape of a curve type with the flex factor k at x (clamped to 0..1); 0 for unknown
        types. [any thread] */
    static double curveValue (int type, double k, double x, bool rising) noexcept;

    //==============================================================================
    /** Joining its loop's list follows the loop's selection; leaving it stops that. */
    void listChanged (core::List* newList) override;

    /** "minpos", "maxpos", "pos", "value", "fixed", "curve" and "mode". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Missing numbers read as 0 (the curve is raised to 0.01), numbers that are not finite are
        skipped; a missing "mode" keeps the curve type. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    friend class AutomationLoop;

    /** Posts the node's change message when its loop's selection changes. */
    struct SelectionFollower : public juce::ChangeListener
    {
        explicit SelectionFollower (AutomationNode& n) : node (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { node.sendChangeMessage(); }
        AutomationNode& node;
    };

    void followSelection (bool shouldFollow);

    core::SimpleParameter curveParameter { "curve", 0.01, 0.99, 0.5 };
    core::SimpleParameter valueParameter { "value", 0.0, 1.0, 0.0 };
    int curveType = flex;
    bool fixed = false;
    uint8_t markerFlag = 0;
    juce::WeakReference<AutomationLoop> loop;
    juce::SelectedItemSet<AutomationNode*>* followedSelection = nullptr;
    SelectionFollower selectionFollower { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomationNode)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationNode)
};

/** An editable curve: nodes kept sorted by time, each leading to the next with its own shape.
    Velocity maps render it into their tables, flexible envelopes use it as their shape, and the
    curve editors drag its nodes.

    Times are fractions of the loop's length, which only grows (rescaleNodeTimes(), on release of
    a dragged node while growOnRelease is set).

    The loop is a Sequence: its length counts beats of its tempo (120 bpm until its owner sets
    another), so a time ruler can show it, and the ruler's "snap" switch is the sequence's. Every
    change of the length sends the loop's change message.

    Threading: [message thread] only. The audio thread never reads a loop: it reads what an owner
    rendered from it.
*/
class AutomationLoop : public sampler::Sequence,
                       public core::XmlAbleList<AutomationNode>,
                       private juce::AsyncUpdater,
                       private juce::ChangeListener
{
    TARQ_XMLABLE (AutomationLoop)

public:
    AutomationLoop();
    ~AutomationLoop() override;

    //==============================================================================
    /** Adds a node (unless the maximum count is reached): time clamped to the marker range,
        value set, then moved to the end through the history, which sorts it in by time. With a
        history the step is named "add node". */
    void addNode (float value, float time, bool markerFlag, core::TarqHistory* history);

    /** Stable sort of the nodes by time, then a change message. */
    void sortNodes();

    /** Lengthens the loop to 1.2 x the span of its nodes when that is longer: the first node
        moves to 0 and the others keep their distance from it in the owner's unit. */
    void rescaleNodeTimes();

    /** Writes the curve into the table's first steps entries, upside down (see the class
        comment of AutomationNode): for each pair of neighbouring nodes the entries from the
        first node's entry up to the next node's. Time 1 is the last entry, which the last node
        reaches exactly; in a table that wraps around (one cycle, as an LFO's wave) time 1 is
        one entry past the end, where the cycle starts again, and is not written. Entries
        outside the nodes' span are left as they are. */
    void renderCurve (double* table, int steps, bool wrapsAround = false) const;

    //==============================================================================
    int getNumNodes() const                             { return getNumItems(); }
    AutomationNode* getNode (int index) const           { return dynamic_cast<AutomationNode*> (getItem (index)); }

    /** The span that time 1.0 stands for, in the owner's unit ("length"): beats for a
        flexible envelope. */
    double getLength() const noexcept override          { return length; }

    /** Sends the change message when the length changed. */
    void setLength (double newLength);

    /** A loop is placed in no arrangement. */
    std::unique_ptr<juce::Component> createPlacement() override    { return {}; }

    /** 0: no limit. */
    void setMaximumNodeCount (int count) noexcept       { maximumNodeCount = count; }
    int getMaximumNodeCount() const noexcept            { return maximumNodeCount; }

    /** Read by the curve editors. */
    int getSegmentResolution() const noexcept           { return segmentResolution; }
    void setSegmentResolution (int resolution) noexcept { segmentResolution = resolution; }
    bool getDragSwitch (int index) const noexcept       { return dragSwitches[index & 1]; }
    void setDragSwitch (int index, bool on) noexcept    { dragSwitches[index & 1] = on; }

    /** Whether every release of a dragged node may lengthen the loop (on by default). */
    bool isGrowingOnRelease() const noexcept            { return growOnRelease; }
    void setGrowOnRelease (bool shouldGrow) noexcept    { growOnRelease = shouldGrow; }

    juce::SelectedItemSet<AutomationNode*>& getNodeSelection() noexcept { return selection; }

    /** Listeners are not owned; each is added once. */
    void addLoopListener (AutomationLoopListener* listener)     { listeners.addIfNotAlreadyThere (listener); }
    void removeLoopListener (AutomationLoopListener* listener)  { listeners.removeAllInstancesOf (listener); }
    const juce::Array<AutomationLoopListener*>& getLoopListeners() const    { return listeners; }

    /** A new view of the curve from the node to the next one, made by the maker the editors
        install; null without one. The caller owns it. */
    virtual std::unique_ptr<juce::Component> createSegmentGUI (AutomationNode& node);

    using SegmentGUIMaker = std::function<std::unique_ptr<juce::Component> (AutomationNode&)>;

    /** Installs the maker of segment views (the editors do). [message thread] */
    static void setSegmentGUIMaker (SegmentGUIMaker maker);

    /** Tells every listener loopChanged(), last first, at once. */
    void notifyLoopChanged();

    /** The editors' gestures, told to every listener, last first. */
    void notifyNodeClicked (AutomationNode& node, const juce::MouseEvent& event);
    void notifyNodeMoved (AutomationNode& node);

    //==============================================================================
    /** A new node of this loop; the element is not looked at. */
    std::unique_ptr<AutomationNode> createItem (const juce::XmlElement* element) override;

    /** The tag of the node elements that reading takes (other children are skipped). */
    virtual juce::String getNodeTag() const             { return AutomationNode::getClassTypeString().toLowerCase(); }

    /** Inserts at the time-sorted place (after a node of equal time), whatever index is asked,
        and follows the node's changes. */
    void insertItem (core::ListItem* item, int index) override;

    /** Stops following the node, then takes it out. */
    void removeItem (core::ListItem* item) override;

    /** "length", then one child per node. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** "length" when present; the nodes are replaced (into the history's trash with a history);
        then loopChanged() at once and a change message. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    void forgetItem (core::ListItem* item) override;

private:
    void handleAsyncUpdate() override                   { notifyLoopChanged(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { notifyLoopChanged(); }
    void follow (AutomationNode& node, bool shouldFollow);

    juce::Array<AutomationLoopListener*> listeners;
    int maximumNodeCount = 0;
    double length = 100.0;
    int segmentResolution = 16;
    bool dragSwitches[2] = { false, false };
    bool growOnRelease = true;
    juce::SelectedItemSet<AutomationNode*> selection;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomationLoop)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationLoop)
};

} // namespace tarq::modulation
