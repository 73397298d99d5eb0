// SPDX-License-Identifier: GPL-3.0-or-later
#include "TunParameter.h"

#include <cmath>

namespace tarq::core
{

// Keeps a pitch ratio in step with the semitone value.
TunParameter::TunParameter()
    : SimpleParameter ("tun", -48.0, 48.0, 0.0)
{
    setDrawFromOrigin (true);
    setBarOrigin (0.0);
    setIconName ("note");
    updateAudioValue (getValue());
}

void TunParameter::updateAudioValue (double newValueSemitones)
{
    SimpleParameter::updateAudioValue (newValueSemitones);
    // Computed from getValue() after the base class's update: 12 gives 2.0, -12 gives 0.5.
    pitchRatio = std::pow (2.0, getValue() / 12.0);
}

} // namespace tarq::core
