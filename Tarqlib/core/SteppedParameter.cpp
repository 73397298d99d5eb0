// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteppedParameter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tarq::core
{

namespace
{
    // Offers the whole numbers from 1 to a maximum as options and converts between numbers and
    // Roman numerals in both directions. Typed text is tried as a numeral first, then as an
    // ordinary number. A character that is no Roman digit yields 0 here, which makes fromRoman
    // fail.
    int romanDigit (juce::juce_wchar c)
    {
        switch (juce::CharacterFunctions::toUpperCase (c))
        {
            case 'I': return 1;
            case 'V': return 5;
            case 'X': return 10;
            case 'L': return 50;
            case 'C': return 100;
            case 'D': return 500;
            case 'M': return 1000;
            default:  return 0;
        }
    }
}

SteppedParameter::SteppedParameter (const juce::String& name, int maximum, int defaultStep, bool romanNumerals)
    : SimpleParameter (name, 1.0, (double) maximum, (double) defaultStep),
      roman (romanNumerals)
{
    setInteger (true);

    for (int step = 1; step <= maximum; ++step)
        addOption (roman ? toRoman (step) : juce::String (step), (double) step);
}

juce::String SteppedParameter::getTextForValue (const Parameter& parameter)
{
    return toRoman ((int) parameter.getValue());
}

double SteppedParameter::getValueForText (const Parameter& parameter, const juce::String& text)
{
    int number = 0;

    // Empty text parses successfully as 0, hence the second test. "12" fails at its first
    // character and is read below as a number; "7.9" then gives 7.
    if (fromRoman (text, number).wasOk() && text.isNotEmpty())
        return (double) number;

    if (auto leading = readLeadingNumber (text))
        return std::trunc (*leading);

    return parameter.getValue();
}

juce::String SteppedParameter::toRoman (int number)
{
    struct Pair { int value; const char* letters; };
    // The descending order, with the subtractive pairs in place, lets the loop below always take
    // the largest part that fits: 1994 becomes M, CM, XC, IV. Zero or less gives empty text.
    static constexpr Pair table[] = { { 1000, "M" }, { 900, "CM" }, { 500, "D" }, { 400, "CD" },
                                      { 100, "C" }, { 90, "XC" }, { 50, "L" }, { 40, "XL" },
                                      { 10, "X" }, { 9, "IX" }, { 5, "V" }, { 4, "IV" }, { 1, "I" } };
    juce::String text;

    for (const auto& pair : table)
    {
        while (number >= pair.value)
        {
            text << pair.letters;
            number -= pair.value;
        }
    }

    return text;
}

juce::Result SteppedParameter::fromRoman (const juce::String& text, int& result)
{
    std::vector<int> digits;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int digit = romanDigit (*p);

        if (digit == 0)
            return juce::Result::fail ("bad roman format");

        digits.push_back (digit);
    }

    // The closing 0 gives the last digit a smaller neighbour, so it is always added.
    digits.push_back (0);
    long long sum = 0;
    constexpr long long limit = std::numeric_limits<int>::max();

    for (size_t i = 0; i + 1 < digits.size(); ++i)
    {
        // A digit below its right neighbour is subtracted: XIV is 10 - 1 + 5 = 14. The order of
        // digits is not checked, so IIII reads as 4.
        sum += digits[i] >= digits[i + 1] ? digits[i] : -digits[i];
        // Clamping at each digit keeps the sum within int for the cast below, however long the
        // text.
        sum = juce::jlimit (-limit, limit, sum);
    }

    result = (int) sum;
    return juce::Result::ok();
}

} // namespace tarq::core
