// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tripanner.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::fx
{

Tripanner::Tripanner()
    : XmlAble ("tripanner")
{
    // Goes through setPosition() because the gains start at 0 and are computed nowhere else.
    setPosition (0.5f, 0.5f);
}

Tripanner::~Tripanner() = default;

void Tripanner::setPosition (float newX, float newY)
{
    const float s = std::sqrt (3.0f);
    // The side of the triangle, about 0.866, which puts A near (0.067, 0.75), B at (0.5, 0) and C
    // near (0.933, 0.75).
    const float b = 0.5f / (s / 3.0f);
    const float ax = 0.5f - b / 2.0f, ay = (s / 2.0f) * b;
    const float bx = 0.5f, by = 0.0f;
    const float cx = 0.5f + b / 2.0f, cy = ay;

    // If either coordinate is not finite the current point is kept, both coordinates together.
    if (! std::isfinite (newX) || ! std::isfinite (newY))
    {
        newX = x;
        newY = y;
    }

    // The exact circle: a point beyond it moves onto it along its radius.
    const float dx = newX - 0.5f, dy = newY - 0.5f;
    const float distance = std::sqrt (dx * dx + dy * dy);

    if (distance > 0.5f)
    {
        // The distance is above 0.5 here, so the division is defined. The point (1, 1) lies 0.707
        // from the centre and moves to about (0.854, 0.854).
        newX = 0.5f + dx * 0.5f / distance;
        newY = 0.5f + dy * 0.5f / distance;
    }

    x = newX;
    y = newY;

    const auto distanceTo = [this] (float px, float py) { return std::sqrt ((x - px) * (x - px) + (y - py) * (y - py)); };
    // Across the circle a corner can be a distance of 1 away, more than the side, which makes the
    // term negative; the floor of 0 keeps the square root real.
    gainA.store (std::sqrt (std::max (1.0f - distanceTo (ax, ay) / b, 0.0f)), std::memory_order_relaxed);
    gainB.store (std::sqrt (std::max (1.0f - std::sqrt (distanceTo (bx, by) / b), 0.0f)), std::memory_order_relaxed);
    gainC.store (std::sqrt (std::max (1.0f - std::sqrt (distanceTo (cx, cy) / b), 0.0f)), std::memory_order_relaxed);

    sendChangeMessage();
}

void Tripanner::writeXmlAttributes (juce::XmlElement& element, int)
{
    element.setAttribute ("type", "Tripanner");
    element.setAttribute ("x", core::toStoredText (x));
    element.setAttribute ("y", core::toStoredText (y));
}

void Tripanner::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    const auto read = [&element] (const char* name, float current)
    {
        if (! element.hasAttribute (name))
            return current;

        const double v = element.getDoubleAttribute (name);
        return std::isfinite (v) ? (float) v : current;
    };

    const float newY = read ("y", y);
    const float newX = read ("x", x);
    // Both coordinates are read before the one call, so the circle limit applies to the stored
    // pair and not to a mix of old and new.
    setPosition (newX, newY);
}

} // namespace tarq::fx
