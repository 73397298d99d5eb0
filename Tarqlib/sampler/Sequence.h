// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Part.h"
#include "Tempo.h"

namespace tarq::sampler
{

/** A tempo-based span, measured in beats, from which automation loops derive. Its positions snap
    to a grid of 1 / division beats while snapping is on. [message thread] */
class Sequence : public Part
{
public:
    /** 120 bpm, snapping on, a division of 4. */
    Sequence();
    ~Sequence() override;

    /** The nearest grid line (ties to the even line), or the position itself while snapping is
        off. */
    double adjustPosition (double positionInBeats) override;

    /** The length in seconds at the embedded tempo's bpm, or at the given bpm when it is above 0. */
    double getLengthInSeconds (double bpmToUse = 0.0) const;

    void setSnapping (bool shouldSnap)                  { snapping = shouldSnap; }
    bool isSnapping() const noexcept                    { return snapping; }

    /** Grid lines per beat; values below 1 count as 1. */
    void setDivision (int newDivision)                  { division = juce::jmax (1, newDivision); }
    int getDivision() const noexcept                    { return division; }

    Tempo& getTempo() noexcept                          { return tempo; }
    const Tempo& getTempo() const noexcept              { return tempo; }

private:
    Tempo tempo;
    bool snapping = true;
    int division = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sequence)
};

} // namespace tarq::sampler
