// SPDX-License-Identifier: GPL-3.0-or-later
#include "RatioParameter.h"

#include "NumberText.h"

namespace tarq::core
{

// Shows a stored value v as the ratio 1 / (1 - v) and turns a typed ratio a back into 1 - 1 / a:
// 0.9 reads "10.00:1", and "10:1" gives 0.9.
RatioParameter::RatioParameter (const juce::String& name, double defaultValue)
    : SimpleParameter (name, 0.0, 1.0, defaultValue)
{
    setStepCount (0, 10.0);
}

juce::String RatioParameter::getTextForValue (const Parameter& parameter)
{
    return toFixedText (1.0 / (1.0 - parameter.getValue()), 2) + ":1";
}

double RatioParameter::getValueForText (const Parameter& parameter, const juce::String& text)
{
    // What follows the colon is ignored, so "4:2" counts as 4.
    const auto before = text.containsChar (':') ? text.upToFirstOccurrenceOf (":", false, false) : text;

    if (auto a = readLeadingNumber (before))
        return 1.0 - 1.0 / *a;   // a of 0 gives minus infinity, which setValue() clamps to 0

    return parameter.getValue();
}

} // namespace tarq::core
