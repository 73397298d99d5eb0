// SPDX-License-Identifier: GPL-3.0-or-later
#include "PositionBroadcaster.h"

namespace tarq::core
{

namespace
{
    // Turns a text of up to four separated integers into the rectangle's bounds and announces the
    // result once. The text is cut into tokens at each separator, and each token is read
    // leniently, so malformed text still gives a rectangle: "10,,30" gives 10, 0, 30, 0.
    bool isSeparator (juce::juce_wchar c)
    {
        return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** A signed decimal integer after leading white space; reading stops at the first other
        character. Values beyond the int range saturate. */
    int readLeadingInt (const juce::String& token)
    {
        auto p = token.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        juce::int64 value = 0;

        while (juce::CharacterFunctions::isDigit (*p))
        {
            // Capped after each digit, so a long run of digits cannot overflow 64 bits; the cap
            // lies beyond the int range, which leaves the final limit to saturate.
            value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), (juce::int64) 1 << 32);
            ++p;
        }

        if (negative)
            value = -value;

        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max(), value);
    }
}

PositionBroadcaster::~PositionBroadcaster()
{
    // Weak references give null from here on, before the base classes are destroyed.
    masterReference.clear();
}

void PositionBroadcaster::setFromString (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    int values[4] = {};
    int tokenIndex = 0;
    juce::String token;

    for (;; ++p)
    {
        const auto c = *p;

        // The end of the text closes a token as a separator does, so the last number is stored
        // too.
        if (c == 0 || isSeparator (c))
        {
            if (tokenIndex < 4)
                values[tokenIndex] = readLeadingInt (token);

            ++tokenIndex;
            token.clear();

            // Anything after the fourth token is ignored.
            if (c == 0 || tokenIndex >= 4)
                break;
        }
        else
        {
            token += c;
        }
    }

    setBounds (values[0], values[1], values[2], values[3]);
    sendChangeMessage();
}

} // namespace tarq::core
