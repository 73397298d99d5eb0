// SPDX-License-Identifier: GPL-3.0-or-later
#include "PercentageParameter.h"

#include "NumberText.h"

namespace tarq::core
{

// Converts between a stored proportion and its percent text: the display multiplies by 100 and
// typed text is divided by 100, so 0.255 shows as "25.50%" and typing that gives 0.255 back.
PercentageParameter::PercentageParameter (const juce::String& name, double defaultValue, double minimum, double maximum)
    : SimpleParameter (name, minimum, maximum, defaultValue)
{
    setDrawFromOrigin (true);
    setStepCount (0, 10.0);
}

juce::String PercentageParameter::getTextForValue (const Parameter& parameter)
{
    return toFixedText (parameter.getValue() * 100.0, 2) + "%";
}

double PercentageParameter::getValueForText (const Parameter& parameter, const juce::String& text)
{
    // Signs go wherever they stand in the text. The range is not applied here: "150%" gives 1.5.
    if (auto number = readLeadingNumber (text.removeCharacters ("%")))
        return *number / 100.0;

    return parameter.getValue();
}

//==============================================================================
BitParameter::BitParameter()
    : PercentageParameter ("bitdepth", 0.5, 0.0, 1.0)
{
    setIconName ("bitcrush");
    setStyleName ("bitcrush");
}

} // namespace tarq::core
