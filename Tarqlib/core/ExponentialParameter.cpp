// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExponentialParameter.h"

namespace tarq::core
{

ExponentialParameter::ExponentialParameter (const juce::String& name, double minimum, double maximum, double defaultValue)
    : SimpleParameter (name, minimum, maximum, defaultValue)
{
    updateAudioValue (getValue());
}

void ExponentialParameter::updateAudioValue (double newValue)
{
    SimpleParameter::updateAudioValue (newValue);
}

float ExponentialParameter::getAudioValueFor (double newValue) const noexcept
{
    const auto rounded = isInteger() ? roundToEven (newValue) : newValue;
    return Parameter::getAudioValueFor (rounded * rounded);
}

} // namespace tarq::core
