// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/XmlAble.h"

#include <atomic>

namespace tarq::fx
{

/** A point in the unit square turned into three gains, one per corner of an equilateral
    triangle (A left, B top, C right) inscribed in the circle of centre (0.5, 0.5) and radius
    0.5: the closer the point to a corner, the larger its gain. The point is kept inside that
    circle. Stored as "tripannertripanner" with "type" "Tripanner", "x" and "y".

    Threading: setPosition() and XML [message thread]; the gains are single float stores that
    the audio thread may read without a lock. */
class Tripanner : public core::XmlAble
{
    TARQ_XMLABLE (Tripanner)

public:
    Tripanner();
    ~Tripanner() override;

    /** Keeps the point within the circle (a point outside moves onto it along its radius),
        recomputes the gains and sends a change message. */
    void setPosition (float x, float y);

    float getX() const noexcept                     { return x; }
    float getY() const noexcept                     { return y; }

    float getGainA() const noexcept                 { return gainA.load (std::memory_order_relaxed); }
    float getGainB() const noexcept                 { return gainB.load (std::memory_order_relaxed); }
    float getGainC() const noexcept                 { return gainC.load (std::memory_order_relaxed); }

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** "y" and "x" (a missing one keeps the coordinate), then setPosition(). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    float x = 0.5f, y = 0.5f;
    std::atomic<float> gainA { 0.0f }, gainB { 0.0f }, gainC { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tripanner)
};

} // namespace tarq::fx
