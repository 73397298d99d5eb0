// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class AutomationNode;
}

namespace tarq::editors
{

class AutomationLoopGUI;

/** The round handle of one node in an AutomationLoopGUI: dragging it moves the node (and the
    other selected nodes, and the following ones where the loop shifts them), never past its
    predecessor; a double click removes the node. A whole drag is one "nodes moved" step.

    Holds its node weakly; a node that leaves the loop during a drag ends the drag without
    effect. [message thread]
*/
class AutomationNodeGUI : public juce::Component,
                          public juce::ChangeListener
{
public:
    explicit AutomationNodeGUI (modulation::AutomationNode& node);
    ~AutomationNodeGUI() override;

    /** The node, or null once it has gone. */
    modulation::AutomationNode* getNode() const;

    /** Centres the view on the node's place in the parent editor. */
    void updatePosition();

    /** Remembers the node's time and value as the start of a drag. */
    void rememberDragStart();

    /** Moves the node by fractions of the editor from its drag start; answers whether the time
        and whether the value changed. */
    struct MoveResult { bool timeChanged = false, valueChanged = false; };
    MoveResult moveBy (double dy, double dx, bool snap);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    AutomationLoopGUI* getEditor() const;
    bool nodeIsInItsLoop() const;

    juce::WeakReference<modulation::AutomationNode> node;
    double startValue = 0.0, startTime = 0.0;
    bool selectionResult = false;
    bool dragging = false;
    struct DragStart;
    std::unique_ptr<DragStart> dragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationNodeGUI)
};

} // namespace tarq::editors
