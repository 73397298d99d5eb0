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

/** The curve from a node to the next one in an AutomationLoopGUI, with a middle handle that bends
    it ("flex") and opens the segment menu on an unmoved right click. Only the handle takes
    clicks: everywhere else they reach the editor below. A bend is one "change curve" step,
    "mirror y" one step over every node.

    Holds its node weakly and draws nothing once it has gone. [message thread]
*/
class LoopSegmentGUI : public juce::Component,
                       public juce::ChangeListener
{
public:
    explicit LoopSegmentGUI (modulation::AutomationNode& node);
    ~LoopSegmentGUI() override;

    /** The node, or null once it has gone. */
    modulation::AutomationNode* getNode() const;

    /** Spans from one handle size left of this node to one right of the next one (or past the
        editor's right edge for the last node) and places the middle handle. */
    virtual void updateLayout();

    /** The middle handle, relative to the view. */
    juce::Rectangle<int> getHandleBounds() const noexcept       { return handle; }

    /** The curve from this node's centre to the next one's, in the view's coordinates. */
    juce::Path createCurvePath() const;

    /** The segment menu: the four curve types and "mirror y". Acts in its callback. */
    void showMenu();

    /** Every node's value v becomes 1 - v, as one "mirror y" step. */
    void mirrorValues();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    AutomationLoopGUI* getEditor() const;
    void updateCursor();

    juce::WeakReference<modulation::AutomationNode> node;
    juce::Rectangle<int> handle;
    double startY = 0.0;        // the curve's start (this node's value) in pixels
    double extent = 0.0;        // from this node's value to the next one's, in pixels
    bool rising = false;
    int lastY = 0;
    bool selectionResult = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopSegmentGUI)
};

} // namespace tarq::editors
