// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** A value whose audio copy is its square, for controls that should act finely near the
    minimum. [message thread] */
class ExponentialParameter : public SimpleParameter
{
public:
    ExponentialParameter (const juce::String& name, double minimum, double maximum, double defaultValue);

    /** Stores the value; the audio copy is value x value. */
    void updateAudioValue (double newValue) override;

    /** The (rounded) value times itself. */
    AudioMapping getAudioMapping() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExponentialParameter)
};

} // namespace tarq::core
