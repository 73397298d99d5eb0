// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Part.h"

#include "Tarqlib/core/ClassMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::sampler
{

class Marker;
class Region;

/** Hears of edits that a loop view makes: a new span or a new position. Both are empty by
    default. */
class LoopListener
{
public:
    virtual ~LoopListener() = default;
    virtual void loopSpanChanged (double /*start*/, double /*end*/, juce::Component* /*originatingView*/) {}
    virtual void loopPositionChanged (double /*position*/, juce::Component* /*originatingView*/) {}

    /** A view let go of one of the loop's markers after pressing it; the event's component is
        the marker's view. */
    virtual void markerReleased (Marker& /*marker*/, const juce::MouseEvent& /*e*/) {}
};

/** The regions and single markers of one sample that belong together, so that views edit them
    as one. The loop refers to its regions and markers without owning them, except those that
    restoreChildren made, which it deletes with itself. Its length is its owner part's.

    Threading: [message thread].
*/
class Loop : public Part,
             public core::ClassMessageBroadcaster,
             public core::ClassMessageListener
{
public:
    Loop();

    /** Unbinds every region from its part and lets go of its regions and markers. */
    ~Loop() override;

    double getLength() const override;
    std::unique_ptr<juce::Component> createPlacement() override     { return {}; }

    /** Adds a region once: it and its markers belong to this loop from now on. */
    void addRegion (Region* region);
    void removeRegion (Region* region);

    /** Adds a single marker once. */
    void addMarker (Marker* marker);
    void removeMarker (Marker* marker);

    const juce::Array<Region*>& getRegions() const noexcept     { return regions; }
    const juce::Array<Marker*>& getMarkers() const noexcept     { return markers; }

    void addLoopListener (LoopListener* listener)               { loopListeners.addIfNotAlreadyThere (listener); }
    void removeLoopListener (LoopListener* listener)            { loopListeners.removeFirstMatchingValue (listener); }

    /** Tells every loop listener (the last added first) of a new position from a view. */
    void callLoopListeners (double position, juce::Component* originatingView);

    /** Tells every loop listener (the last added first) of a new span from a view. */
    void notifyLoopListeners (double start, double end, juce::Component* originatingView);

    /** Tells every loop listener (the last added first) that a view let go of a marker. */
    void notifyMarkerReleased (Marker& marker, const juce::MouseEvent& e);

    /** Makes a marker for each "marker" child ("position") and a region for each "region" child
        ("start", "length"), in the order of the children, kept within 0 .. 1. */
    void restoreChildren (const juce::XmlElement& element);

    /** The state that views keep with the loop ("guistate"). */
    juce::XmlElement& getGuiState() noexcept                    { return *guiState; }

    /** A region or a marker moved: the loop passes the message on to its own listeners. */
    void handleClassMessage (core::ClassMessageBroadcaster* source, int message) override;

private:
    juce::Array<Region*> regions;
    juce::Array<Marker*> markers;
    juce::Array<LoopListener*> loopListeners;
    juce::OwnedArray<Region> restoredRegions;
    juce::OwnedArray<Marker> restoredMarkers;
    std::unique_ptr<juce::XmlElement> guiState;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Loop)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Loop)
};

} // namespace tarq::sampler
