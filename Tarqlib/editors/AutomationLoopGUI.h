// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::modulation
{
class AutomationLoop;
class AutomationNode;
}

namespace tarq::editors
{

class AutomationNodeGUI;
class LoopSegmentGUI;

/** The editor of one automation loop: one curve segment and one round handle per node. Time t
    maps to x = W t, value v to y = H v (value 0 at the top). Empty space takes the lasso (an
    unmoved click deselects every node) and double clicks, which add nodes.

    There is one view per node for as long as the node is in the loop: when the nodes only change
    order (a dragged node passing its neighbour) the views are reordered, not rebuilt, so a
    running drag keeps its view. Holds the loop weakly and draws only its background once it has
    gone. [message thread]
*/
class AutomationLoopGUI : public juce::AsyncUpdater,
                          public juce::Component,
                          public juce::ChangeListener,
                          public juce::LassoSource<modulation::AutomationNode*>
{
public:
    /** The size of a node's handle, in pixels. */
    static constexpr int handleSize = 16;

    explicit AutomationLoopGUI (modulation::AutomationLoop& loop);
    ~AutomationLoopGUI() override;

    /** The loop, or null once it has gone. */
    modulation::AutomationLoop* getLoop() const;

    /** The segment view of a node, as the loop makes it; a plain LoopSegmentGUI when the loop
        makes none. */
    virtual std::unique_ptr<LoopSegmentGUI> createSegmentGUI (modulation::AutomationNode& node);

    /** Brings the views in line with the loop's nodes, then lays them out. */
    void rebuild();

    int getNumNodeViews() const noexcept                        { return nodeViews.size(); }
    AutomationNodeGUI* getNodeView (int index) const noexcept   { return nodeViews[index]; }
    LoopSegmentGUI* getSegmentView (int index) const noexcept   { return segmentViews[index]; }
    int indexOfSegmentView (const LoopSegmentGUI* view) const   { return segmentViews.indexOf (view); }
    int indexOfNodeView (const AutomationNodeGUI* view) const   { return nodeViews.indexOf (view); }
    AutomationNodeGUI* findNodeView (const modulation::AutomationNode* node) const;
    juce::LassoComponent<modulation::AutomationNode*>& getLasso() noexcept  { return lasso; }

    /** How often the views were made, for the tests of the rebuild rules. */
    int getNumViewsCreated() const noexcept                     { return numViewsCreated; }

    //==============================================================================
    /** Lays out every segment and places every node view, when the editor has a size. */
    void handleAsyncUpdate() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void findLassoItemsInArea (juce::Array<modulation::AutomationNode*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<modulation::AutomationNode*>& getLassoSelection() override;

    //==============================================================================
    /** What a node drag starts from: every node's time and value, and the loop's length. The
        release records the difference as one "nodes moved" step. */
    struct NodeState
    {
        juce::WeakReference<modulation::AutomationNode> node;
        double time = 0.0, value = 0.0;
    };

    struct LoopState
    {
        std::vector<NodeState> nodes;
        double length = 0.0;
        bool operator== (const LoopState& other) const;
    };

    /** The current state of every node of the loop. */
    static LoopState captureState (modulation::AutomationLoop& loop);

    /** Records the change from the state before to the loop's current state as one undoable
        "nodes moved" step, when anything changed and a history is found above the editor. */
    void recordNodesMoved (const LoopState& before);

private:
    juce::WeakReference<modulation::AutomationLoop> loop;
    juce::LassoComponent<modulation::AutomationNode*> lasso;
    juce::OwnedArray<LoopSegmentGUI> segmentViews;
    juce::OwnedArray<AutomationNodeGUI> nodeViews;
    juce::Array<juce::WeakReference<modulation::AutomationNode>> builtFrom;
    juce::SelectedItemSet<modulation::AutomationNode*> noSelection;
    bool lassoActive = false;
    int numViewsCreated = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomationLoopGUI)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationLoopGUI)
};

} // namespace tarq::editors
