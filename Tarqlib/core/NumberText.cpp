// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarq::core
{

namespace
{
    juce::String nonFiniteText (double value)
    {
        if (std::isnan (value))
            return "nan";

        return value < 0 ? "-inf" : "inf";
    }

    /** Rounds a shortest scientific text ("d.ddde±x") of a positive number to a fixed count of
        decimals, half away from zero, and returns the digits with the decimal point. */
    std::string roundScientific (const char* begin, const char* end, int decimals)
    {
        std::string digits;
        int exponent = 0;

        for (auto* p = begin; p != end; ++p)
        {
            if (*p >= '0' && *p <= '9')
            {
                digits.push_back (*p);
            }
            else if (*p == 'e')
            {
                exponent = std::atoi (p + 1);
                break;
            }
        }

        // digits[0] has the weight 10^exponent; digit k has the weight 10^(exponent - k).
        // Keep the digits down to the weight 10^-decimals.
        const int keep = exponent + decimals + 1;  // count of digits kept from digits[0]
        std::string kept;
        bool roundUp = false;

        if (keep <= 0)
        {
            roundUp = keep == 0 && digits[0] >= '5';
        }
        else
        {
            kept = digits.substr (0, (size_t) std::min<int> (keep, (int) digits.size()));
            kept.append ((size_t) std::max<int> (0, keep - (int) digits.size()), '0');
            roundUp = keep < (int) digits.size() && digits[(size_t) keep] >= '5';
        }

        // kept holds the value times 10^decimals, as a whole number in decimal digits.
        if (kept.empty())
            kept = "0";

        if (roundUp)
        {
            int i = (int) kept.size() - 1;

            for (; i >= 0; --i)
            {
                if (kept[(size_t) i] == '9')
                {
                    kept[(size_t) i] = '0';
                }
                else
                {
                    ++kept[(size_t) i];
                    break;
                }
            }

            if (i < 0)
                kept.insert (kept.begin(), '1');
        }

        if ((int) kept.size() <= decimals)
            kept.insert (kept.begin(), (size_t) (decimals + 1 - (int) kept.size()), '0');

        if (decimals > 0)
            kept.insert (kept.end() - decimals, '.');

        return kept;
    }

    template <typename Float>
    juce::String fixedText (Float value, int decimals)
    {
        if (! std::isfinite (value))
            return nonFiniteText ((double) value);

        decimals = juce::jlimit (0, 40, decimals);
        const bool negative = value < 0;
        char buffer[64];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, std::abs (value),
                                           std::chars_format::scientific);
        *result.ptr = 0;  // the exponent is read with atoi
        auto text = roundScientific (buffer, result.ptr, decimals);

        if (negative)
            text.insert (text.begin(), '-');

        return juce::String (text);
    }
}

juce::String toStoredText (double value)
{
    if (! std::isfinite (value))
        return nonFiniteText (value);

    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.20g", value);
    return juce::String (buffer);
}

juce::String toFixedText (double value, int decimals)  { return fixedText (value, decimals); }
juce::String toFixedText (float value, int decimals)   { return fixedText (value, decimals); }

double readNumber (const juce::String& text)
{
    return text.getDoubleValue();
}

bool isNumberText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    std::strtod (utf8.c_str(), &end);
    return end != nullptr && *end == '\0' && end != utf8.c_str();
}

} // namespace tarq::core
