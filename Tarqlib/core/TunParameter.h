// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** A tuning in semitones, -48 to +48 ("tun"). The owner (sampler sources, file players) reads
    the pitch ratio; modulation adds to the semitone value. [message thread] */
class TunParameter : public SimpleParameter
{
public:
    TunParameter();

    /** 2^(semitones / 12) of the current value. */
    double getPitchRatio() const noexcept           { return pitchRatio; }

    void updateAudioValue (double newValueSemitones) override;

private:
    double pitchRatio = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunParameter)
};

} // namespace tarq::core
