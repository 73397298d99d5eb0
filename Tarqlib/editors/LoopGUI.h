// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MarkerGUI.h"
#include "RegionGUI.h"

#include "Tarqlib/core/ClassMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::sampler
{
class Loop;
class Marker;
class Region;
}

namespace tarq::editors
{

/** The transparent editing layer over a Loop: a handle per marker and a band per region. A right
    drag (on the view beneath, or on a region's bar) selects a range and a double click a
    position, both handed to the loop's listeners with fractions of the view's width. A right drag
    that begins on a marker's handle only moves the marker.

    The views are rebuilt only when the loop's regions or markers are other objects than those
    they were built from; other changes lay them out again, so a change during a drag never
    deletes the handle under the mouse. It holds the loop weakly. [message thread]
*/
class LoopGUI : public juce::Component,
                public juce::ChangeListener,
                public core::ClassMessageListener
{
public:
    explicit LoopGUI (sampler::Loop* loop);
    ~LoopGUI() override;

    void setLoop (sampler::Loop* loop);
    sampler::Loop* getLoop() const;

    /** Builds the views anew when the loop's regions or markers differ from those shown. */
    void rebuild();

    const juce::OwnedArray<RegionGUI>& getRegionViews() const noexcept  { return regionViews; }
    const juce::OwnedArray<MarkerGUI>& getMarkerViews() const noexcept  { return markerViews; }

    /** Whether a right drag is selecting a range now, and its pixels. */
    bool isSelectingRange() const noexcept              { return dragging; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component*) override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleClassMessage (core::ClassMessageBroadcaster*, int) override {}

private:
    bool startsOnMarker (const juce::MouseEvent& e) const;
    void deleteViews();

    juce::WeakReference<sampler::Loop> loop;
    juce::OwnedArray<RegionGUI> regionViews;
    juce::OwnedArray<MarkerGUI> markerViews;
    juce::Array<sampler::Region*> builtRegions;
    juce::Array<sampler::Marker*> builtMarkers;
    int downY = 0, pressX = 0, distance = 0;
    bool rightPress = false, dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopGUI)
};

} // namespace tarq::editors
