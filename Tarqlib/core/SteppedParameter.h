// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** Whole steps from 1 to a maximum, one option per step, named with Roman numerals ("I",
    "XII") or with decimal numbers. Typed text is read as a Roman numeral, else as a leading
    integer. [message thread] */
class SteppedParameter : public SimpleParameter
{
public:
    SteppedParameter (const juce::String& name, int maximum, int defaultStep, bool romanNumerals);

    bool usesRomanNumerals() const noexcept         { return roman; }

    /** The Roman numeral of the truncated value. */
    juce::String getTextForValue (const Parameter& parameter) override;

    /** The Roman numeral's value; when the text is no Roman numeral, its leading integer; when
        it holds neither (or is empty), the current value. */
    double getValueForText (const Parameter& parameter, const juce::String& text) override;

    /** Greedy Roman numeral: 4 is "IV", 9 "IX", 1994 "MCMXCIV"; 0 and below give an empty text,
        4000 and above a run of "M". */
    static juce::String toRoman (int number);

    /** Reads a Roman numeral in either case ("IIII" and "iv" both give 4; an empty text 0). Any
        other character, spaces included, fails with "bad roman format". Values beyond the int
        range saturate. */
    static juce::Result fromRoman (const juce::String& text, int& result);

private:
    bool roman;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteppedParameter)
};

} // namespace tarq::core
