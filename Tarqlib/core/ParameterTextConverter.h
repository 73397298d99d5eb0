// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tarq::core
{

class Parameter;

/** Turns a parameter's value into the text that widgets show. Parameters hold their converter
    weakly, so it may be the parameter itself, its owner or another object, and may die first. */
class ParameterTextConverter
{
public:
    virtual ~ParameterTextConverter();

    /** The value with two decimals, rounded half away from zero ("-0.00" for -0.001). */
    virtual juce::String getTextForValue (const Parameter& parameter);

    /** The parameter's display name. */
    virtual juce::String getLabelText (const Parameter& parameter);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterTextConverter)
};

/** Turns typed text into a value for a parameter; held weakly by the parameter. Text it cannot
    read answers the parameter's current value, so such input changes nothing. */
class ParameterTextReader
{
public:
    virtual ~ParameterTextReader();

    virtual double getValueForText (const Parameter& parameter, const juce::String& text) = 0;

    /** The leading number of a text (after spaces), or nothing when the text starts with no
        number or reads as a number that is not finite. */
    static std::optional<double> readLeadingNumber (const juce::String& text);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterTextReader)
};

/** Is told after every value change of the parameters it serves, so that an owner recomputes
    derived values (filter coefficients, smoothing targets, envelope times). Called on the
    thread that changed the value. */
class ParamaterRecalculator
{
public:
    virtual ~ParamaterRecalculator();

    virtual void recalculate (Parameter* parameter) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParamaterRecalculator)
};

} // namespace tarq::core
