// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::core
{

/** The two forms in which the system writes numbers, used by every writer and every text.

    Stored values (XML attributes, files) use the general form with up to 20 significant digits
    and no trailing zeros: 0.5 is "0.5", -6 is "-6", the float 1.8 is "1.7999999523162841797".
    Texts for people use a fixed number of decimals, rounded half away from zero on the shortest
    decimal that reads back as the same number: 0.125 with 2 decimals is "0.13", -0.001 is "-0.00".
    Non-finite values are written "nan", "inf" and "-inf" in both forms.
*/
juce::String toStoredText (double value);

/** The fixed-decimal text of a double; decimals below 0 count as 0. */
juce::String toFixedText (double value, int decimals);

/** The fixed-decimal text of a float, rounded on the float's own shortest decimal, so that a
    float 0.285f shows "0.29" with 2 decimals. */
juce::String toFixedText (float value, int decimals);

/** Reads a number leniently: the leading number of the text, 0 when there is none. */
double readNumber (const juce::String& text);

/** Whether the text reads as a whole number after trimming (an optional sign, digits, an
    optional fraction and exponent), with nothing else in it. */
bool isNumberText (const juce::String& text);

} // namespace tarq::core
