// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Part.h"

#include "Tarqlib/core/ClassMessages.h"
#include "Tarqlib/core/CopyableUndoableAction.h"
#include "Tarqlib/core/SimpleParameter.h"

namespace tarq::sampler
{

class Loop;

/** A point in a part, stored as a fraction of the part's length (0 is the first frame, 1 the
    end). A marker is a parameter, so it can be automated, modulated and edited like one; it can
    snap to the part's zero crossings. Each change of its position sends one class message (to
    the region that owns it) and a change message.

    Stored as its XmlAble element ("marker") holding the parameter's element.

    Threading: [message thread].
*/
class Marker : public core::ClassMessageBroadcaster,
               public core::CopyableObject<Marker>,
               public core::SimpleParameter
{
    TARQ_XMLABLE (Marker)

public:
    Marker();
    ~Marker() override;

    /** Takes the other's position exactly (within this marker's bounds), without snapping: an
        undo puts back the very value. */
    void copyFrom (const Marker& other) override;

    /** Moves the marker: snaps the fraction (when snapping is on and snap is set), then, with
        clamp, keeps it within the marker's bounds. Answers false, and sends nothing, when the
        position stays as it was. */
    bool setPosition (double fraction, bool clamp, bool snap = true);

    double getPosition() const noexcept                 { return getValue(); }

    /** The position in the part's frames; the plain fraction without a part. */
    double getPositionInFrames() const;

    /** The part whose length the fraction refers to (held weakly). */
    void setPart (Part* newPart)                        { part = newPart; }
    Part* getPart() const                               { return part.get(); }

    /** The loop the marker belongs to, or null (held weakly). */
    void setLoop (Loop* newLoop);
    Loop* getLoop() const;

    /** The fraction snapped to the part's nearest zero crossing while snapping is on and the
        marker has a part; otherwise the fraction itself. */
    double toValue (double fraction) const;

    void setSnapping (bool shouldSnap)                  { snapping = shouldSnap; }
    bool isSnapping() const noexcept                    { return snapping; }

    /** The range within which views let the marker be dragged; its region keeps it up to date. */
    void setDragLimits (double lower, double upper)     { lowerDragLimit = lower; upperDragLimit = upper; }
    double getLowerDragLimit() const noexcept           { return lowerDragLimit; }
    double getUpperDragLimit() const noexcept           { return upperDragLimit; }

    /** Flags kept for views: whether they show the marker and let it be moved. */
    void setShown (bool shouldShow)                     { shown = shouldShow; }
    bool isShown() const noexcept                       { return shown; }
    void setMovable (bool shouldMove)                   { movable = shouldMove; }
    bool isMovable() const noexcept                     { return movable; }

    /** The parameter's element inside the marker's own. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    juce::WeakReference<Part> part;
    juce::WeakReference<Loop> loop;
    double lowerDragLimit = 0.0, upperDragLimit = 1.0;
    bool snapping = false;
    bool shown = true, movable = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Marker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Marker)
};

/** The start of a region: it never lies past its partner, the region's end. */
class StartMarker : public Marker
{
public:
    void setPartner (const Marker* end)                 { partner = end; }
    double getMaximum() const override                  { return partner != nullptr ? partner->getValue() : 1.0; }

private:
    const Marker* partner = nullptr;
};

/** The end of a region: it never lies before its partner, the region's start. */
class EndMarker : public Marker
{
public:
    void setPartner (const Marker* start)               { partner = start; }
    double getMinimum() const override                  { return partner != nullptr ? partner->getValue() : 0.0; }

private:
    const Marker* partner = nullptr;
};

} // namespace tarq::sampler
