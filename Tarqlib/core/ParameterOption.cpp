// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterOption.h"

namespace tarq::core
{

// Constructs a named parameter value in two forms, one carrying an icon and one carrying a
// listener and tag; whatever a form does not take keeps its in-class default.
ParameterOption::ParameterOption (const juce::String& name, double optionValue, const juce::String& icon)
    : iconName (icon), value (optionValue)
{
    setName (name);
}

ParameterOption::ParameterOption (const juce::String& name, double optionValue, Listener* optionListener, void* optionTag)
    : value (optionValue), tag (optionTag), listener (optionListener)
{
    setName (name);
}

ParameterOption::~ParameterOption() = default;

} // namespace tarq::core
