// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

class ViewPort;

/** The track of a viewport's scroll bar: a live miniature of the whole content with the visible
    part framed. A press jumps there, a drag (also on the content) scrolls, the wheel steps.
    [message thread] */
class ViewPortNavigator : public juce::Component,
                          public juce::ComponentListener,
                          private juce::AsyncUpdater
{
public:
    ViewPortNavigator (ViewPort& viewport, bool isHorizontal);
    ~ViewPortNavigator() override;

    /** The framed area, in the track's coordinates. */
    juce::Rectangle<int> getVisibleArea() const;

    /** Takes the snapshot of the content now (normally after each change of it). */
    void takeSnapshot();
    const juce::Image& getSnapshot() const noexcept      { return snapshot; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override   { triggerAsyncUpdate(); }
    void componentChildrenChanged (juce::Component&) override              { triggerAsyncUpdate(); }

private:
    void handleAsyncUpdate() override                                       { takeSnapshot(); }
    static bool isOnSlider (const juce::MouseEvent& e);

    juce::Component::SafePointer<ViewPort> viewport;
    juce::Component::SafePointer<juce::Component> content;
    bool horizontal;
    juce::Image snapshot;
    double scrollYAtPress = 0.0, scrollXAtPress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPortNavigator)
};

/** A viewport's scroll bar: two repeating arrow buttons around the navigator track. */
class ViewPortScrollbar : public juce::Component,
                          public juce::Button::Listener
{
public:
    ViewPortScrollbar (ViewPort& viewport, bool isHorizontal);
    ~ViewPortScrollbar() override;

    IconButton& getFirstButton() noexcept                { return first; }
    IconButton& getSecondButton() noexcept               { return second; }
    ViewPortNavigator& getTrack() noexcept               { return *track; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::Component::SafePointer<ViewPort> viewport;
    bool horizontal;
    IconButton first, second;
    std::unique_ptr<ViewPortNavigator> track;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPortScrollbar)
};

/** The editor's scrolling container: it owns one content component and scrolls it along one
    axis by proportions, with a scroll bar showing a miniature of the content. A vertical one can
    carry a resize edge that sets its maximum height. The scroll position and the maximum height
    live in the UI state under the component ID (read once, written on change); values read
    there are checked: non-finite ones are ignored, positions clamped to [0, 1] and the maximum
    height to 0 (no limit) .. maxHeightLimit. [message thread]
*/
class ViewPort : public juce::Component,
                 public juce::ComponentListener,
                 private juce::AsyncUpdater,
                 public juce::ComponentBoundsConstrainer
{
public:
    /** The largest maximum height taken from the UI state. */
    static constexpr int maxHeightLimit = 16384;

    ViewPort (std::unique_ptr<juce::Component> content, int orientation);
    ~ViewPort() override;

    juce::Component* getContent() const noexcept        { return content.get(); }
    int getOrientation() const noexcept                 { return orientation; }

    double getScrollX() const noexcept                  { return scrollX; }
    double getScrollY() const noexcept                  { return scrollY; }
    void setScrollX (double proportion);
    void setScrollY (double proportion);
    double getScrollProportion() const                  { return orientation == 1 ? scrollX : scrollY; }
    void setScrollProportion (double proportion);

    int getViewLength() const                           { return orientation == 1 ? getWidth() : getHeight(); }
    int getScrollOffsetX() const;
    int getScrollOffsetY() const;

    void setMaxHeight (int newMaxHeight);
    int getMaxHeight() const noexcept                   { return maxHeight; }
    int getPreferredHeight() const;
    void updateSize();
    void storeUIState();

    ViewPortScrollbar& getVerticalBar() noexcept        { return *verticalBar; }
    ViewPortScrollbar& getHorizontalBar() noexcept      { return *horizontalBar; }
    juce::ResizableEdgeComponent& getEdge() noexcept     { return *edge; }

    /** Lays the content and the bars out now (also done asynchronously after changes). */
    void layout();

    void parentHierarchyChanged() override;
    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void resizeStart() override;
    void resizeEnd() override;

private:
    void handleAsyncUpdate() override                   { layout(); }
    void edgeShown();

    double scrollY = 0.0, scrollX = 0.0;
    int orientation;
    int maxHeight = 0;
    bool resizing = false, restored = false;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<ViewPortScrollbar> verticalBar, horizontalBar;
    std::unique_ptr<juce::ResizableEdgeComponent> edge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPort)
};

} // namespace tarq::gui
