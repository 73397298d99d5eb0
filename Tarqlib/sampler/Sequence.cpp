// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sequence.h"

#include <cmath>

namespace tarq::sampler
{

Sequence::Sequence() = default;
Sequence::~Sequence() = default;

double Sequence::adjustPosition (double positionInBeats)
{
    if (! snapping)
        return positionInBeats;

    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::nearbyint (positionInBeats * division) / division;
}

double Sequence::getLengthInSeconds (double bpmToUse) const
{
    const auto bpm = bpmToUse > 0.0 ? bpmToUse : tempo.getBpm();
    return getLength() * 60.0 / bpm;
}

} // namespace tarq::sampler
