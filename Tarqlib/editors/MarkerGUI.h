// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::sampler
{
class Marker;
}

namespace tarq::editors
{

/** The handle of a Marker: a 10-pixel strip whose line, at the handle's offset, stands at the
    marker's position in the parent (the loop view). Dragging moves the marker, snapping to the
    part's grid while the right button is held; the release tells the loop's listeners and, for an
    undoable marker whose position changed, records one "marker change" step. It shows while the
    marker's visible flag is set and its owner allows it (a region view hides the handles of a
    disabled region). It holds the marker weakly and does nothing once it has gone.
    [message thread]
*/
class MarkerGUI : public juce::Component,
                  public juce::ChangeListener
{
public:
    static constexpr int handleWidth = 10;

    explicit MarkerGUI (sampler::Marker* marker, int lineOffset = 0);
    ~MarkerGUI() override;

    sampler::Marker* getMarker() const;
    int getLineOffset() const noexcept                  { return lineOffset; }

    /** Places the handle from the marker's position and the parent's size. */
    virtual void updatePosition();

    /** Whether the owner lets the handle show (the marker's visible flag decides as well). */
    void setAllowedToShow (bool allowed);
    void updateVisibility();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentSizeChanged() override                   { updatePosition(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<sampler::Marker> marker;
    const int lineOffset;
    double dragStart = 0.0;
    bool allowedToShow = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerGUI)
};

/** The start handle of a region: its line at its left edge. */
class RegionStartMarkerGUI : public MarkerGUI
{
public:
    explicit RegionStartMarkerGUI (sampler::Marker* marker) : MarkerGUI (marker, 0) {}
};

/** The end handle of a region: its line at its right edge (x 9 of 10). */
class RegionEndMarkerGUI : public MarkerGUI
{
public:
    explicit RegionEndMarkerGUI (sampler::Marker* marker) : MarkerGUI (marker, handleWidth - 1) {}
};

} // namespace tarq::editors
