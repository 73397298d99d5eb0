// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Marker.h"

namespace tarq::sampler
{

class Loop;

/** A span of a part between a start and an end marker ("Start" and "End", 0 and 1 when made),
    as fractions of the part's length. Every edit sends one class message and one change message
    when something moved, however many markers it moved; each marker's own move updates the
    other's drag limits.

    Stored as "start" and "length" (end minus start), under the tag the owner gives ("region").

    Threading: [message thread].
*/
class Region : public core::ClassMessageBroadcaster,
               public core::ClassMessageListener,
               public juce::ChangeBroadcaster,
               public core::CopyableObject<Region>
{
public:
    Region();
    ~Region() override;

    /** Takes the other's name, start and end exactly (no clamping, no snapping). */
    void copyFrom (const Region& other) override;

    /** A marker moved: the other one's drag limit follows. */
    void handleClassMessage (core::ClassMessageBroadcaster* source, int message) override;

    /** The span's length in the part's frames (truncated); 0 without a part. */
    virtual int getLengthInFrames() const;

    /** Called after every change of the span; empty. */
    virtual void regionChanged() {}

    //==============================================================================
    double getStart() const noexcept                    { return start.getValue(); }
    double getEnd() const noexcept                      { return end.getValue(); }
    double getLength() const noexcept                   { return end.getValue() - start.getValue(); }

    /** The positions in the part's frames (the fractions without a part). */
    double getStartInFrames() const                     { return start.getPositionInFrames(); }
    double getEndInFrames() const                       { return end.getPositionInFrames(); }

    StartMarker& getStartMarker() noexcept              { return start; }
    EndMarker& getEndMarker() noexcept                  { return end; }
    const StartMarker& getStartMarker() const noexcept  { return start; }
    const EndMarker& getEndMarker() const noexcept      { return end; }

    void setName (const juce::String& newName)          { name = newName; }

    /** Whether views let the region be moved; a change sends a change message. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                     { return enabled; }

    /** How strongly views flash the region at its next change message (0 to 1; 0: no flash). */
    void setHighlight (float level) noexcept            { highlight = juce::jlimit (0.0f, 1.0f, level); }
    float getHighlight() const noexcept                 { return highlight; }
    const juce::String& getName() const noexcept        { return name; }

    //==============================================================================
    /** Moves the span to start at the fraction, keeping its length, within 0 .. 1. */
    void setStart (double fraction);

    /** Sets the start, then the length (with clamping: within 0 .. 1, the end not before the
        start). The markers move in the order that lets the span pass its old place. */
    void setStartAndLength (double startFraction, double lengthFraction, bool clamp);

    /** Moves the end to start + length; the length is at least the minimum length (0) when the
        region has a part. */
    void setLength (double lengthFraction, bool clamp);

    /** The shortest span, in frames, that the end's drag limit keeps; 0 by default. */
    void setMinimumLengthInFrames (double frames)       { minimumLengthInFrames = juce::jmax (0.0, frames); }

    /** The part for the region and both markers (held weakly); resets the drag limits. */
    void setPart (Part* newPart);
    Part* getPart() const                               { return part.get(); }

    /** The loop of the region and both markers (held weakly). */
    void setLoop (Loop* newLoop);
    Loop* getLoop() const;

    //==============================================================================
    /** Reads "start" (default 0) and "length" (default 1), kept within 0 .. 1. */
    void restoreXml (const juce::XmlElement& element);

    /** The element "start" / "length" under the given tag. */
    std::unique_ptr<juce::XmlElement> createXml (const juce::String& tag = "region") const;

private:
    /** Collects the marker moves of one edit into one notification. */
    struct Edit
    {
        explicit Edit (Region& r) : region (r)  { ++region.editDepth; }
        ~Edit();
        Region& region;
    };

    void moveTo (double startFraction, double endFraction, bool clamp, bool snap);
    double minimumLengthFraction() const;
    void notifyChanged();

    juce::String name;
    StartMarker start;
    EndMarker end;
    juce::WeakReference<Loop> loop;
    juce::WeakReference<Part> part;
    double minimumLengthInFrames = 0.0;
    float highlight = 0.0f;
    bool enabled = true;
    int editDepth = 0;
    bool changedInEdit = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Region)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Region)
};

} // namespace tarq::sampler
