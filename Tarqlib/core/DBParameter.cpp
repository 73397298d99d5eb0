// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBParameter.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace tarq::core
{

// Keeps a linear gain in step with a value in decibels. Each update goes to the base class first,
// then the gain is computed from the value now stored. The audio mapping is the base's with its
// curve replaced, and text conversion works on the decibel value, not the gain.
DBParameter::DBParameter (const juce::String& name, double minimumDb, double maximumDb, double defaultDb)
    : SimpleParameter (name, minimumDb, maximumDb, defaultDb)
{
    setDrawFromOrigin (true);
    setBarOrigin (0.0);
    setIconName ("volume");
    setAdditiveModulation (false);
    setAdditiveBase (false);

    // The base constructor set the value before this class's override existed.
    updateAudioValue (getValue());
}

void DBParameter::updateAudioValue (double newValueDb)
{
    SimpleParameter::updateAudioValue (newValueDb);
    gain = gainOf (getValue());
}

Parameter::AudioMapping DBParameter::getAudioMapping() const
{
    auto mapping = SimpleParameter::getAudioMapping();
    mapping.curve = AudioMapping::Curve::decibelGain;
    return mapping;
}

double DBParameter::gainOf (double levelDb) const noexcept
{
    // NaN counts as the minimum, and other levels are clamped before the conversion: within the
    // range, -6 dB gives 10^(-0.3), about 0.5, and 0 dB gives 1.
    const auto level = std::isnan (levelDb) ? getMinimum() : std::max (getMinimum(), std::min (levelDb, getMaximum()));
    return std::pow (10.0, level / 20.0);
}

juce::String DBParameter::getTextForValue (const Parameter& parameter)
{
    return toFixedText (parameter.getValue(), 2) + "db";
}

double DBParameter::getValueForText (const Parameter& parameter, const juce::String& text)
{
    return readLeadingNumber (text).value_or (parameter.getValue());
}

} // namespace tarq::core
