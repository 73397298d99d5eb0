// SPDX-License-Identifier: GPL-3.0-or-later
#include "Marker.h"

#include "Loop.h"

#include <cmath>

namespace tarq::sampler
{

// Holds a position as a fraction of a part's length. Moves go through setPosition, which snaps,
// limits and compares the value before it stores it and notifies; restoring from XML sets the
// parameter directly instead. Part and loop are held weakly, so they are checked for null at each
// use.
Marker::Marker()
    : core::SimpleParameter ({}, 0.0, 1.0, 0.0)
{
    // Bounds are applied by setPosition when asked for, so that a region can pass a marker
    // across its partner while it moves.
    disableClamping();
}

Marker::~Marker()
{
    // removeMarker calls back into this marker to clear its loop and listener, so it must run
    // while the marker is still whole.
    if (auto* owner = loop.get())
        owner->removeMarker (this);

    masterReference.clear();
}

void Marker::copyFrom (const Marker& other)
{
    setPosition (other.getValue(), true, false);
}

void Marker::setLoop (Loop* newLoop)
{
    loop = newLoop;
}

Loop* Marker::getLoop() const
{
    return loop.get();
}

double Marker::toValue (double fraction) const
{
    auto* owner = part.get();

    if (! snapping || owner == nullptr)
        return fraction;

    const auto length = owner->getLength();

    if (length <= 0.0)
        return fraction;

    // Snapping works in frames: with length 1000, 0.25 asks for frame 250, and an answer of 260
    // gives 0.26.
    return owner->adjustPosition (fraction * length) / length;
}

bool Marker::setPosition (double fraction, bool clamp, bool snap)
{
    if (! std::isfinite (fraction))
        return false;

    auto v = snap ? toValue (fraction) : fraction;

    // The bounds may depend on a partner marker that was moved without clamping; the inner jmax
    // keeps the upper limit from falling below the lower one.
    if (clamp)
        v = juce::jlimit (getMinimum(), juce::jmax (getMinimum(), getMaximum()), v);

    // Compared after snapping and limiting, so a drag that lands on the same spot stays silent.
    if (v == getValue())
        return false;

    setValue (v);
    sendClassMessage (0);
    sendChangeMessage();
    return true;
}

double Marker::getPositionInFrames() const
{
    if (auto* owner = part.get())
        return getValue() * owner->getLength();

    return getValue();
}

void Marker::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    addParameterXml (element, restoreMode);
}

void Marker::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    const auto before = getValue();
    restoreParameterXml (element, restoreMode, history);

    // A stored fraction outside the part names no frame of it.
    if (getValue() < 0.0 || getValue() > 1.0)
        setValue (juce::jlimit (0.0, 1.0, getValue()));

    if (getValue() != before)
        sendClassMessage (0);
}

} // namespace tarq::sampler
