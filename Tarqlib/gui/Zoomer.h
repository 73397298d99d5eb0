// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ClassMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

class Zoomed;

/** The zoom state of a window onto a larger component: horizontal and vertical zoom factors and
    the target's position as fractions of the available size. */
struct ZoomState
{
    float xzoom = 1.0f;
    float yzoom = 1.0f;
    float xoff = 0.0f;
    float yoff = 0.0f;
};

/** A window onto a target component that can be zoomed and panned. It holds the zoom state (and
    writes it as a "guistate" element, so editors keep each object's zoom with the object); the
    zoom and pan logic is the attached Zoomed's. It never owns the Zoomed. Every value stored is
    finite. [message thread]
*/
class Zoomer : public juce::Component,
               public core::ClassMessageBroadcaster,
               public juce::ChangeListener,
               public juce::ChangeBroadcaster
{
public:
    Zoomer();
    ~Zoomer() override;

    /** Detaches the previous Zoomed (its target leaves the zoomer, nothing is deleted) and
        attaches the new one: its target is shown inside and sized; then class message 0. */
    void setZoomed (Zoomed* zoomed);
    Zoomed* getZoomed() const;

    float getXzoom() const noexcept                       { return state.xzoom; }
    float getYzoom() const noexcept                       { return state.yzoom; }
    float getXoff() const noexcept                        { return state.xoff; }
    float getYoff() const noexcept                        { return state.yoff; }

    /** The setters ignore non-finite values. */
    void setXzoom (float value);
    void setYzoom (float value);
    void setXoff (float value);
    void setYoff (float value);

    /** A new "guistate" element with the four values (the caller owns it). */
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    /** Reads the four values (a missing attribute gives its default; a non-finite one is
        refused); zooms on the zoomable axes of the attached Zoomed stay within [1, limit].
        Then, when a Zoomed is attached and the zoomer has a size, it is laid out again. */
    void restoreStateXml (const juce::XmlElement& element);

    virtual void zoomerHook() {}

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    friend class Zoomed;

    ZoomState state;
    juce::WeakReference<Zoomed> zoomed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zoomer)
};

/** The frame drawn during a rubber-band drag: its outline, 1 pixel, in black. */
class RectComp : public juce::Component
{
public:
    RectComp()                                            { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override;
};

/** The zoom and pan logic of a target component shown in a Zoomer. It listens to the target's
    mouse events (and its children's): the wheel zooms around the pointer (with Shift held,
    vertically), the middle button or the space bar with the left button pans, and with Ctrl a
    rubber band is drawn (it zooms nothing). Zoom factors stay within [1, limit] on each zoomable
    axis; an axis whose limit is below 1 is not zoomed (the target keeps its own size along it).
    Panning never uncovers the zoomer's background. It does not own its target. [message thread]
*/
class Zoomed : public juce::MouseListener,
               public juce::ComponentListener,
               public juce::ChangeBroadcaster,
               public juce::ChangeListener,
               public core::ClassMessageBroadcaster,
               public juce::ComponentBoundsConstrainer
{
public:
    explicit Zoomed (juce::Component& target);
    ~Zoomed() override;

    void setMaxZoomX (float limit);
    void setMaxZoomY (float limit);
    virtual float getMaxZoomX() const                     { return maxZoomX; }
    virtual float getMaxZoomY() const                     { return maxZoomY; }
    bool isZoomableX() const                              { return getMaxZoomX() >= 1.0f; }
    bool isZoomableY() const                              { return getMaxZoomY() >= 1.0f; }

    /** The target's parent size (the zoomer's); without a parent, the size of the display area
        that holds the target (0 without one). */
    virtual int getAvailableWidth() const;
    virtual int getAvailableHeight() const;
    virtual bool keepsAspectRatio() const                 { return false; }

    /** A picture of the target for the navigator strip; nothing fills it, so it is empty. */
    virtual juce::Image getThumbnail (int width, int height);
    virtual void zoomedHook() {}

    /** Read the attached zoomer's state, else the Zoomed's own copy. */
    float getXzoom() const;
    float getYzoom() const;
    float getXoff() const;
    float getYoff() const;

    /** Write the copy and the attached zoomer's state; non-finite values are ignored. */
    void setXzoom (float value);
    void setYzoom (float value);
    void setXoff (float value);
    void setYoff (float value);

    /** Sizes and places the target from the zoom state (nothing without a zoomer or a size). */
    void applyBounds();

    /** Multiplies the zoom factors (kept within their limits) around a point given in the
        target's coordinates, which stays where it is. */
    void zoomBy (float factorX, float factorY, float centreX, float centreY);

    /** Zoom 1 and 1, offsets 0 and 0. */
    void resetZoom();

    juce::Component* getTarget() const                    { return target.getComponent(); }
    Zoomer* getZoomer() const                             { return zoomer.getComponent(); }
    const RectComp& getRubberBand() const noexcept        { return rubberBand; }

    /** The cursor shown while panning. */
    static juce::MouseCursor getPanCursor();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    friend class Zoomer;

    static bool isPanGesture (const juce::MouseEvent& e);
    juce::Rectangle<int> getAvailableArea() const;
    void sendChangeIfListened();
    ZoomState& getState();

    ZoomState copy;
    int pressX = 0, pressY = 0;
    RectComp rubberBand;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    juce::ComponentDragger dragger;
    juce::Component::SafePointer<juce::Component> target;
    juce::Image thumbnail;
    juce::Component::SafePointer<Zoomer> zoomer;
    float maxZoomX = 0.0f, maxZoomY = 0.0f;
    bool isPanning = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Zoomed)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zoomed)
};

} // namespace tarq::gui
