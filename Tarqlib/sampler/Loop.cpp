// SPDX-License-Identifier: GPL-3.0-or-later
#include "Loop.h"

#include "Marker.h"
#include "Region.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::sampler
{

// Groups regions and markers and relays their class messages to the loop's own listeners. Adding
// an item sets its back pointer and subscribes the loop to it; removal and destruction undo both,
// so no link outlives either side. Items built from XML are owned here but pass through the same
// add methods. Edits made in views take a separate path, to the loop listeners.
Loop::Loop()
    : guiState (std::make_unique<juce::XmlElement> ("guistate"))
{
}

Loop::~Loop()
{
    // The items that restoreChildren made are still alive here, because their owning arrays are
    // destroyed after this body. With the back pointer cleared, a marker deleted then finds no
    // loop and does not call removeMarker on it.
    for (auto* region : regions)
    {
        region->removeClassMessageListener (this);
        region->setLoop (nullptr);
        region->setPart (nullptr);
    }

    for (auto* marker : markers)
    {
        marker->removeClassMessageListener (this);
        marker->setLoop (nullptr);
    }

    regions.clear();
    markers.clear();
    masterReference.clear();
}

double Loop::getLength() const
{
    if (auto* owner = getOwner())
        return owner->getLength();

    return 0.0;
}

void Loop::addRegion (Region* region)
{
    // A second add of the same region changes nothing and sends no change message.
    if (region == nullptr || regions.contains (region))
        return;

    region->setLoop (this);
    region->addClassMessageListener (this);
    regions.add (region);
    sendChangeMessage();
}

void Loop::removeRegion (Region* region)
{
    if (! regions.contains (region))
        return;

    // This drops the link only: a region made by restoreChildren stays in restoredRegions and is
    // deleted with the loop.
    regions.removeFirstMatchingValue (region);
    region->removeClassMessageListener (this);
    region->setLoop (nullptr);
    sendChangeMessage();
}

void Loop::addMarker (Marker* marker)
{
    if (marker == nullptr || markers.contains (marker))
        return;

    marker->setLoop (this);
    marker->addClassMessageListener (this);
    markers.add (marker);
    sendChangeMessage();
}

void Loop::removeMarker (Marker* marker)
{
    // Also called from the marker's destructor, so a marker that is deleted first leaves no
    // dangling pointer in the list.
    if (! markers.contains (marker))
        return;

    markers.removeFirstMatchingValue (marker);
    marker->setLoop (nullptr);
    marker->removeClassMessageListener (this);
    sendChangeMessage();
}

void Loop::callLoopListeners (double position, juce::Component* originatingView)
{
    // A listener may remove itself or others during its call, so the index is checked again before
    // use. If the call at index 2 shrinks the list to one entry, index 1 is skipped and index 0 is
    // still told.
    for (int i = loopListeners.size(); --i >= 0;)
        if (i < loopListeners.size())
            loopListeners.getUnchecked (i)->loopPositionChanged (position, originatingView);
}

void Loop::notifyLoopListeners (double start, double end, juce::Component* originatingView)
{
    for (int i = loopListeners.size(); --i >= 0;)
        if (i < loopListeners.size())
            loopListeners.getUnchecked (i)->loopSpanChanged (start, end, originatingView);
}

void Loop::notifyMarkerReleased (Marker& marker, const juce::MouseEvent& e)
{
    for (int i = loopListeners.size(); --i >= 0;)
        if (i < loopListeners.size())
            loopListeners.getUnchecked (i)->markerReleased (marker, e);
}

void Loop::restoreChildren (const juce::XmlElement& element)
{
    auto number = [] (const juce::XmlElement& child, const char* attribute, double fallback)
    {
        // A missing attribute and a value that is not finite both give the fallback, so a bare
        // region element starts at 0 with length 1.
        const auto value = child.hasAttribute (attribute) ? core::readNumber (child.getStringAttribute (attribute)) : fallback;
        return std::isfinite (value) ? value : fallback;
    };

    // Nothing is cleared first: restored items join those already in the loop.
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagNameIgnoringNamespace ("marker"))
        {
            auto* marker = restoredMarkers.add (std::make_unique<Marker>());
            // Placed before addMarker, so the loop is not yet listening and relays no message for
            // it. A stored 1.3 becomes 1.0, and snapping is off to keep the stored fraction.
            marker->setPosition (juce::jlimit (0.0, 1.0, number (*child, "position", 0.0)), true, false);
            addMarker (marker);
        }
        else if (child->hasTagNameIgnoringNamespace ("region"))
        {
            auto* region = restoredRegions.add (std::make_unique<Region>());
            region->setStartAndLength (number (*child, "start", 0.0), number (*child, "length", 1.0), true);
            addRegion (region);
        }
    }
}

void Loop::handleClassMessage (core::ClassMessageBroadcaster*, int message)
{
    // Only the message number goes on, not which region or marker sent it.
    sendClassMessage (message);
}

} // namespace tarq::sampler
