// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Panes side by side (or stacked) with a 6-pixel bar between each two that the user drags to
    share the space. Hidden panes give their space to the others and lose their bar. Every pane's
    size and visibility is kept in the UI state under the stretcher's component ID (a "row" child
    per pane) and read back once, the first time the stretcher is placed below a UIStateSource.

    Sizes are those of juce::StretchableLayoutManager: 0 or more is pixels, negative a proportion
    of the stretcher's length (its height when vertical, else its width). A fill pane takes what
    the others leave. The stretcher owns its panes. [message thread]
*/
class SimpleStrecher : public juce::Component,
                       public juce::ComponentListener
{
public:
    /** One pane with its limits. It listens to its pane but reacts to nothing itself. */
    class LayoutRow : public juce::ComponentListener
    {
    public:
        LayoutRow (SimpleStrecher& owner, std::unique_ptr<juce::Component> pane, double minimum,
                   double maximum, double preferred, bool fill, bool rememberVisibility);
        ~LayoutRow() override;

        /** Whether the pane's size cannot change (minimum = maximum = preferred). */
        bool isFixed() const noexcept   { return minimum == maximum && maximum == preferred; }

        /** The preferred size in pixels for a stretcher of the given length. */
        int getCurrentSize (int length) const;

        double minimum, maximum, preferred;
        bool fill;
        bool rememberVisibility;
        int layoutIndex = -1;
        std::unique_ptr<juce::Component> component;
        juce::Component::SafePointer<SimpleStrecher> stretcher;

        /** A size read from the UI state, still to be brought within the limits once the
            stretcher's length is known. */
        bool sizeNeedsLimits = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutRow)
    };

    /** vertical: panes stacked top to bottom, else left to right. sizeToContent: the stretcher
        sets its own length to the panes' total (bars included). */
    SimpleStrecher (bool vertical, bool sizeToContent);
    ~SimpleStrecher() override;

    /** Appends a pane (the stretcher owns it), makes it visible and follows its visibility. */
    void addComponent (std::unique_ptr<juce::Component> component, double minimum, double maximum,
                       double preferred, bool fill, bool rememberVisibility);

    /** This stretcher's entry in the UI state (created when missing), or null without an ID or
        without a UIStateSource above. */
    juce::XmlElement* getStateEntry();

    /** Writes every pane's size and visibility into the UI state. */
    void saveState();

    /** Reads the sizes and visibilities from the UI state (once), then rebuilds the layout. */
    void restoreState();

    /** Makes the bars and layout items anew for the panes now visible. */
    void rebuildLayout();

    /** Makes a visible pane at least the given number of pixels long, as a drag of its bar
        would: within its limits and those of its neighbours, the others giving the space. Fill
        and fixed panes keep their size. Returns whether the pane grew. */
    bool growPane (juce::Component& pane, int length);

    int getNumRows() const noexcept                             { return rows.size(); }
    LayoutRow* getRow (int index) const noexcept                { return rows[index]; }
    juce::Component* getPane (int index) const;
    int getNumBars() const noexcept                             { return bars.size(); }
    juce::StretchableLayoutResizerBar* getBar (int index) const { return bars[index]; }
    bool isVertical() const noexcept                            { return vertical; }
    bool hasRestored() const noexcept                           { return restored; }

    /** How often the bars and items were made anew (a test's view of the work done). */
    int getNumRebuilds() const noexcept                         { return rebuilds; }

    void resized() override;
    void parentHierarchyChanged() override                      { restoreState(); }
    void componentVisibilityChanged (juce::Component& component) override;

private:
    int getLength() const noexcept                              { return vertical ? getHeight() : getWidth(); }
    void setLength (int length);
    int getLengthLeftForFill() const;
    void bringRestoredSizesWithinLimits();
    LayoutRow* findRowOf (const juce::Component& component) const;

    juce::Array<juce::Component*> components;
    juce::OwnedArray<LayoutRow> rows;
    juce::OwnedArray<juce::StretchableLayoutResizerBar> bars;
    bool vertical;
    bool sizeToContent;
    bool restored = false;
    bool needsRebuild = false;
    bool isRestoring = false;
    juce::StretchableLayoutManager layout;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleStrecher)
};

} // namespace tarq::gui
