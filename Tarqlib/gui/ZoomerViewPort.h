// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Zoomer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarq::gui
{

class ZoomerNavigator;

/** The rectangle of a navigator strip that marks the visible part of the zoomed target:
    dragging it pans, dragging its edges or a right drag zooms, a double click resets the zoom.
    It holds no zoom state of its own: its place follows the target. [message thread] */
class ZoomerNavigatorRect : public juce::ComponentBoundsConstrainer,
                            public juce::Component
{
public:
    ZoomerNavigatorRect (ZoomerNavigator& navigator, Zoomer& zoomer);
    ~ZoomerNavigatorRect() override;

    /** Places the rectangle over the visible part of the target (hidden without a Zoomed). */
    void updateFromZoomer();

    /** Zooms and pans the zoomer to show what the rectangle covers. */
    void applyRect();

    juce::ResizableBorderComponent& getBorder() noexcept   { return border; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Point<float> getPointerInNavigator (const juce::MouseEvent& e) const;
    juce::Rectangle<int> getParentArea() const;

    ZoomerNavigator& navigator;
    Zoomer& zoomer;
    juce::ResizableBorderComponent border { this, this };
    juce::ComponentDragger dragger;
    float lastX = 0.0f, lastY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomerNavigatorRect)
};

/** An overview strip of a zoomer: the target's thumbnail (none in this system), darkened outside
    the rectangle that marks the visible part. A release on the strip centres the rectangle
    there. [message thread] */
class ZoomerNavigator : public juce::ChangeListener,
                        public juce::ChangeBroadcaster,
                        public juce::Component
{
public:
    explicit ZoomerNavigator (Zoomer& zoomer);
    ~ZoomerNavigator() override;

    void refreshThumbnail();
    ZoomerNavigatorRect& getRect() noexcept             { return rect; }
    Zoomer& getZoomer() noexcept                        { return zoomer; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override                             { rect.updateFromZoomer(); }

private:
    juce::Image thumbnail;
    Zoomer& zoomer;
    ZoomerNavigatorRect rect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomerNavigator)
};

/** The zoom view of the editors: a Zoomer with a navigator strip along its top. [message thread] */
class ZoomerViewPort : public juce::Component,
                       public juce::ChangeListener,
                       public juce::ComponentListener
{
public:
    enum Side { top, left, right, bottom };

    ZoomerViewPort();
    ~ZoomerViewPort() override;

    /** Shows a new Zoomed (or none) and follows its changes. */
    void setZoomed (Zoomed* zoomed);
    Zoomed* getZoomed() const                           { return zoomed.get(); }

    std::unique_ptr<juce::XmlElement> createStateXml() const    { return zoomer.createStateXml(); }
    void restoreStateXml (const juce::XmlElement& element)      { zoomer.restoreStateXml (element); }

    /** Brings every navigator in line with the zoomer: rectangle, thumbnail, border sides
        (only the zoomable axes have edges to drag). */
    void updateNavigators();

    Zoomer& getZoomer() noexcept                        { return zoomer; }
    ZoomerNavigator* getNavigator (Side side) const     { return navigators[(size_t) side].get(); }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { updateNavigators(); }

private:
    Zoomer zoomer;
    std::array<std::unique_ptr<ZoomerNavigator>, 4> navigators;
    juce::WeakReference<Zoomed> zoomed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomerViewPort)
};

} // namespace tarq::gui
