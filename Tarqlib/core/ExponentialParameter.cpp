// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExponentialParameter.h"

namespace tarq::core
{

// Builds on the simple parameter and replaces only the curve of its audio mapping.
ExponentialParameter::ExponentialParameter (const juce::String& name, double minimum, double maximum, double defaultValue)
    : SimpleParameter (name, minimum, maximum, defaultValue)
{
    // While the base constructor runs, virtual calls do not reach this class's overrides, so the
    // audio copy is set again here.
    updateAudioValue (getValue());
}

void ExponentialParameter::updateAudioValue (double newValue)
{
    SimpleParameter::updateAudioValue (newValue);
}

Parameter::AudioMapping ExponentialParameter::getAudioMapping() const
{
    auto mapping = SimpleParameter::getAudioMapping();
    mapping.curve = AudioMapping::Curve::squared;
    return mapping;
}

} // namespace tarq::core
