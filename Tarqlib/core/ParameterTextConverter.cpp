// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterTextConverter.h"

#include "NumberText.h"
#include "Parameter.h"

#include <cmath>

namespace tarq::core
{

// Supplies the default value and label texts, and the check that typed text really begins with a
// number. Each destructor clears its weak-reference master, so parameters still holding the object
// read null.
ParameterTextConverter::~ParameterTextConverter()
{
    masterReference.clear();
}

juce::String ParameterTextConverter::getTextForValue (const Parameter& parameter)
{
    return toFixedText (parameter.getValue(), 2);
}

juce::String ParameterTextConverter::getLabelText (const Parameter& parameter)
{
    return parameter.getDisplayName();
}

ParameterTextReader::~ParameterTextReader()
{
    masterReference.clear();
}

std::optional<double> ParameterTextReader::readLeadingNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();

    // One sign and then one point may precede the first digit: "-.5" passes, while "+-5", "-" and
    // "abc" yield nothing.
    if (*p == '+' || *p == '-')
        ++p;

    if (*p == '.')
        ++p;

    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;

    const auto value = readNumber (text);

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

ParamaterRecalculator::~ParamaterRecalculator()
{
    masterReference.clear();
}

} // namespace tarq::core
