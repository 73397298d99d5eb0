// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBParameter.h"

#include "NumberText.h"

#include <cmath>

namespace tarq::core
{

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
    gain = std::pow (10.0, getValue() / 20.0);
    setAudioValue ((float) gain);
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
