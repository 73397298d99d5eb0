// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarq::core;

// Pins down how numbers become text and are read back. The stored form keeps up to twenty
// significant digits so that a double survives the round trip, while the fixed form rounds to a
// given number of decimals. Reading is lenient and takes the number at the start, and a separate
// check judges whether the whole text is a number.
TEST (NumberText, StoredFormIsGeneralWithTwentyDigits)
{
    struct Case { double value; const char* text; };

    // Twenty digits show what is really held: 1.8f widened to double is 1.7999999523162841797.
    // Trailing zeros are dropped, and 1.0e21, with its 22 digits, no longer fits and takes an
    // exponent.
    for (auto c : { Case { 0.5, "0.5" }, Case { -6.0, "-6" }, Case { (double) 1.8f, "1.7999999523162841797" },
                    Case { 0.1, "0.10000000000000000555" }, Case { 0.0, "0" }, Case { 1.0e21, "1e+21" },
                    Case { 12345.0, "12345" }, Case { -0.25, "-0.25" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (toStoredText (c.value), juce::String (c.text));
    }
}

TEST (NumberText, StoredFormReadsBackExactly)
{
    // Compared exactly on purpose: 17 significant digits already identify any double, so 20 must
    // lose nothing.
    for (double v : { 0.1, 1.0 / 3.0, -123.456789, 1.0e-300, 6.02214076e23 })
        EXPECT_EQ (toStoredText (v).getDoubleValue(), v);
}

TEST (NumberText, FixedFormRoundsHalfAwayFromZero)
{
    struct Case { double value; int decimals; const char* text; };

    // Rounding follows the short decimal form, not the binary value: 1.005 is held slightly below
    // that and still gives 1.01. A negative value that rounds to zero keeps its sign, and -1
    // decimals act like 0.
    for (auto c : { Case { 0.125, 2, "0.13" }, Case { -0.125, 2, "-0.13" }, Case { -0.001, 2, "-0.00" },
                    Case { 2.5, 0, "3" }, Case { -2.5, 0, "-3" }, Case { 0.285, 2, "0.29" },
                    Case { 1.005, 2, "1.01" }, Case { 9.995, 2, "10.00" }, Case { 99.5, 0, "100" },
                    Case { 0.0, 3, "0.000" }, Case { 1234.5678, 1, "1234.6" }, Case { 0.0004, 3, "0.000" },
                    Case { 0.0005, 3, "0.001" }, Case { 7.0, 2, "7.00" }, Case { 1.0e-7, 2, "0.00" },
                    Case { 123456789.0, 0, "123456789" }, Case { 0.5, -1, "1" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (toFixedText (c.value, c.decimals), juce::String (c.text));
    }
}

TEST (NumberText, FloatsRoundOnTheirOwnDecimals)
{
    // Passed as a float, not a double: widened, 0.285f is about 0.28499999 and would round to
    // 0.28, but its own short form 0.285 gives 0.29.
    EXPECT_EQ (toFixedText (0.285f, 2), "0.29");
    EXPECT_EQ (toFixedText (1.8f, 1), "1.8");
    EXPECT_EQ (toFixedText (-6.0f, 1), "-6.0");
}

TEST (NumberText, NonFiniteValuesHaveNames)
{
    const auto inf = std::numeric_limits<double>::infinity();

    EXPECT_EQ (toStoredText (inf), "inf");
    EXPECT_EQ (toFixedText (inf, 2), "inf");
    EXPECT_EQ (toStoredText (-inf), "-inf");
    EXPECT_EQ (toFixedText (std::numeric_limits<double>::quiet_NaN(), 1), "nan");
}

TEST (NumberText, ReadsNumbers)
{
    EXPECT_DOUBLE_EQ (readNumber ("12.5dB"), 12.5);
    // 0 is also the answer for text without a number, so only isNumberText tells "abc" from "0".
    // It accepts spaces around the number, but no unit behind it.
    EXPECT_DOUBLE_EQ (readNumber ("abc"), 0.0);
    EXPECT_TRUE (isNumberText (" -1.5e3 "));
    EXPECT_FALSE (isNumberText ("12 dB"));
    EXPECT_FALSE (isNumberText (""));
}
