// SPDX-License-Identifier: GPL-3.0-or-later
#include "Region.h"

#include "Loop.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::sampler
{

// Keeps a start and an end marker together as one span and turns their separate moves into single
// notifications. The setters move the markers, whose class messages arrive in
// handleClassMessage(), where the other marker's drag limit is updated. While an Edit is alive
// such a message only sets a flag, and the end of the outermost Edit then calls notifyChanged()
// once. A marker moved outside an Edit notifies at once.
Region::Edit::~Edit()
{
    if (--region.editDepth == 0 && region.changedInEdit)
    {
        // The flag is cleared before the notification, so a listener that edits the region again
        // starts with a fresh flag.
        region.changedInEdit = false;
        region.notifyChanged();
    }
}

Region::Region()
{
    start.setPartner (&end);
    end.setPartner (&start);
    start.setName ("Start");
    end.setName ("End");
    end.setPosition (1.0, false, false);

    // Listening begins after the end has been put at 1.0, so that first move does not run the
    // change handling.
    start.addClassMessageListener (this);
    end.addClassMessageListener (this);
    setPart (nullptr);
}

Region::~Region()
{
    // The loop is told while both markers still exist. It is held weakly, so a loop that was
    // deleted first is skipped.
    if (auto* owner = loop.get())
        owner->removeRegion (this);

    start.removeClassMessageListener (this);
    end.removeClassMessageListener (this);
    masterReference.clear();
}

void Region::copyFrom (const Region& other)
{
    name = other.name;
    moveTo (other.getStart(), other.getEnd(), false, false);
}

double Region::minimumLengthFraction() const
{
    auto* owner = part.get();
    const auto length = owner != nullptr ? owner->getLength() : 0.0;
    // A minimum of 480 frames in a part of 48000 gives 0.01. Without a part, or with an empty one,
    // the answer is 0 and nothing is divided by zero.
    return length > 0.0 ? minimumLengthInFrames / length : 0.0;
}

void Region::handleClassMessage (core::ClassMessageBroadcaster* source, int)
{
    // Only the limit facing the moved marker changes. With the start at 0.25 and a minimum
    // fraction of 0.01, the end can be dragged down to 0.26, and its upper limit stays.
    if (source == &start)
        end.setDragLimits (start.getValue() + minimumLengthFraction(), end.getUpperDragLimit());
    else if (source == &end)
        start.setDragLimits (start.getLowerDragLimit(), end.getValue() - minimumLengthFraction());
    else
        return;

    if (editDepth > 0)
        changedInEdit = true;
    else
        notifyChanged();
}

void Region::notifyChanged()
{
    sendChangeMessage();
    sendClassMessage (0);
    regionChanged();
}

int Region::getLengthInFrames() const
{
    if (auto* owner = part.get())
        return (int) (getLength() * owner->getLength());

    return 0;
}

//==============================================================================
void Region::moveTo (double startFraction, double endFraction, bool clamp, bool snap)
{
    const Edit edit (*this);

    // Moving past the old end, the end goes first, so that neither marker is held back by where
    // the other one was.
    if (startFraction > end.getValue())
    {
        // For a span of 0.1 to 0.2 that moves to 0.5 to 0.7, the end goes to 0.7 before the start
        // goes to 0.5.
        end.setPosition (endFraction, clamp, snap);
        start.setPosition (startFraction, clamp, snap);
    }
    else
    {
        start.setPosition (startFraction, clamp, snap);
        end.setPosition (endFraction, clamp, snap);
    }
}

void Region::setStart (double fraction)
{
    // A NaN would pass through jlimit unchanged and reach both markers, so it is refused here.
    if (! std::isfinite (fraction))
        return;

    const auto length = getLength();
    // The start stops where the whole span still fits: with a length of 0.25 and a maximum of 1, a
    // request for 0.9 gives 0.75. The inner jmax keeps the upper limit from falling below the
    // lower one.
    const auto x = juce::jlimit (start.getMinimum(), juce::jmax (start.getMinimum(), end.getMaximum() - length), fraction);
    moveTo (x, x + length, true, true);
}

void Region::setStartAndLength (double startFraction, double lengthFraction, bool clamp)
{
    if (! std::isfinite (startFraction) || ! std::isfinite (lengthFraction))
        return;

    const Edit edit (*this);

    if (clamp)
        startFraction = juce::jlimit (0.0, 1.0, startFraction);

    // As in moveTo(), the end makes room first when the start passes it. This place is
    // provisional, since setLength() below sets the end again from where the start really landed.
    if (startFraction > end.getValue())
        end.setPosition (startFraction + lengthFraction, clamp);

    start.setPosition (startFraction, clamp);
    setLength (lengthFraction, clamp);
}

void Region::setLength (double lengthFraction, bool clamp)
{
    if (! std::isfinite (lengthFraction))
        return;

    auto* owner = part.get();

    // The minimum applies only when the part has a length. With a minimum fraction of 0.01, a
    // request for 0.005 becomes 0.01.
    if (owner != nullptr && owner->getLength() != 0.0)
        lengthFraction = juce::jmax (lengthFraction, minimumLengthFraction());

    end.setPosition (start.getValue() + lengthFraction, clamp);
}

void Region::setPart (Part* newPart)
{
    part = newPart;
    start.setPart (newPart);
    end.setPart (newPart);

    // The limits restart from the markers' present positions without the minimum length, which
    // comes back in with the next marker message.
    start.setDragLimits (0.0, end.getValue());
    end.setDragLimits (start.getValue(), 1.0);

    if (newPart == nullptr)
        sendClassMessage (0);
}

void Region::setLoop (Loop* newLoop)
{
    loop = newLoop;
    start.setLoop (newLoop);
    end.setLoop (newLoop);
}

Loop* Region::getLoop() const
{
    return loop.get();
}

//==============================================================================
void Region::restoreXml (const juce::XmlElement& element)
{
    auto readFinite = [&element] (const char* attribute, double fallback)
    {
        const auto value = element.hasAttribute (attribute) ? core::readNumber (element.getStringAttribute (attribute)) : fallback;
        return std::isfinite (value) ? value : fallback;
    };

    const auto s = juce::jlimit (0.0, 1.0, readFinite ("start", 0.0));
    // The start is limited first because it is the lower bound here. A start of 0.75 with no
    // stored length ends at 1.0, and a negative length gives an empty span at the start.
    const auto e = juce::jlimit (s, 1.0, s + readFinite ("length", 1.0));
    moveTo (s, e, true, false);
}

std::unique_ptr<juce::XmlElement> Region::createXml (const juce::String& tag) const
{
    auto element = std::make_unique<juce::XmlElement> (tag.isNotEmpty() ? tag : juce::String ("region"));
    element->setAttribute ("start", core::toStoredText (getStart()));
    element->setAttribute ("length", core::toStoredText (getLength()));
    return element;
}

void Region::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    sendChangeMessage();
}

} // namespace tarq::sampler
