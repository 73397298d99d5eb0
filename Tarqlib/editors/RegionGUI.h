// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MarkerGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::sampler
{
class Region;
}

namespace tarq::editors
{

/** The band of a Region in a loop view, with its two handles placed in the loop view beside it.
    Only its 10-pixel bar takes the mouse (at the top for the loop view's first region, at the
    bottom for the others); dragging the bar moves the region, keeping its length, and a drag
    that moved the start is one "region change" step. A change message with a highlight flashes
    the band, fading over 30 ms ticks. A disabled region cannot be dragged and hides its handles.
    It holds its region weakly and does nothing once it has gone. [message thread]
*/
class RegionGUI : public juce::Component,
                  public juce::ChangeListener,
                  public juce::Timer
{
public:
    static constexpr int barHeight = 10;
    static constexpr int flashIntervalMs = 30;

    /** The handles become children of holder (the loop view). */
    RegionGUI (sampler::Region* region, juce::Component* holder);
    ~RegionGUI() override;

    sampler::Region* getRegion() const;

    /** Places the band and its handles from the region and the parent's size. */
    void layout();

    void setFirstRegion (bool isFirst);
    bool isFirstRegion() const noexcept                 { return firstRegion; }

    float getFlashAlpha() const noexcept                { return flashAlpha; }

    RegionStartMarkerGUI& getStartHandle() noexcept     { return *startHandle; }
    RegionEndMarkerGUI& getEndHandle() noexcept         { return *endHandle; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentSizeChanged() override                   { layout(); }
    void enablementChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

private:
    void updateHandles();

    juce::WeakReference<sampler::Region> region;
    juce::Component::SafePointer<juce::Component> holder;
    std::unique_ptr<RegionStartMarkerGUI> startHandle;
    std::unique_ptr<RegionEndMarkerGUI> endHandle;
    double dragStart = 0.0;
    float flashAlpha = 0.0f;
    bool firstRegion = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionGUI)
};

} // namespace tarq::editors
