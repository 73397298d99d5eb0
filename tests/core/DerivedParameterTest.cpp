// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter types with units: their construction, value texts, typed-text readers and the
// numbers they hand to the audio side.

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/ExponentialParameter.h"
#include "Tarqlib/core/MidiChannelParameter.h"
#include "Tarqlib/core/PanParameter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/RatioParameter.h"
#include "Tarqlib/core/SteppedParameter.h"
#include "Tarqlib/core/TargetChannelParameter.h"
#include "Tarqlib/core/TunParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace tarq::core;

namespace
{
    using Maker = std::function<std::unique_ptr<SimpleParameter>()>;

    // Each function here returns a maker, not a parameter, so every table row builds a fresh one
    // and no value carries over between cases. The numbers are minimum, maximum and default.
    Maker volume()      { return [] { return std::make_unique<DBParameter> ("volume", -60, 12, 0); }; }
    Maker tuning()      { return [] { return std::make_unique<TunParameter>(); }; }
    Maker midiChannel() { return [] { return std::make_unique<MidiChannelParameter>(); }; }
    // Unlike volume(), the default comes first here, then the range: 0.5 within 0 to 1.
    Maker percentage()  { return [] { return std::make_unique<PercentageParameter> ("mix", 0.5, 0, 1); }; }
    Maker bits()        { return [] { return std::make_unique<BitParameter>(); }; }
    Maker pan()         { return [] { return std::make_unique<PanParameter> ("pan"); }; }
    // The last argument chooses how the steps are shown: value 9 reads "IX" here and "9" from
    // decimal().
    Maker roman()       { return [] { return std::make_unique<SteppedParameter> ("s", 12, 1, true); }; }
    Maker decimal()     { return [] { return std::make_unique<SteppedParameter> ("s", 12, 1, false); }; }
    Maker ratio()       { return [] { return std::make_unique<RatioParameter> ("ratio", 0.5); }; }
    Maker curve()       { return [] { return std::make_unique<ExponentialParameter> ("curve", 0, 2, 1); }; }
    Maker channel()     { return [] { return std::make_unique<TargetChannelParameter>(); }; }

    /** Types the text as a widget does: through the parameter's reader, then setValue(). */
    double type (Parameter& p, const juce::String& text)
    {
        // The reader is given the parameter along with the text, so it can answer with the present
        // value when the text makes no sense.
        auto* reader = p.getTextReader();

        // NaN compares equal to nothing, so a parameter without a reader fails its case instead of
        // crashing the test.
        if (reader == nullptr)
            return std::nan ("");

        // Going through setValue() means the cases check the value the parameter ends up with,
        // limits included: "-100db" leaves the volume at -60.
        p.setValue (reader->getValueForText (p, text));
        return p.getValue();
    }
}

TEST (DerivedParameters, ConstructionFixesRangeDefaultAndLook)
{
    // The last field is the number of named choices, 0 for a continuous parameter. Where there are
    // choices it follows from the range: 0 to 16 makes 17 for the MIDI channel ("all" and 16
    // channels), 1 to 12 makes 12, and 0 to 4 makes 5.
    struct Case { const char* name; Maker make; juce::String paramName; double min, max, def; juce::String icon; bool fromOrigin; int options; };

    const Case cases[] = {
        { "db",         volume(),      "volume",   -60, 12, 0,   "volume",   true,  0 },
        { "tun",        tuning(),      "tun",      -48, 48, 0,   "note",     true,  0 },
        { "midi",       midiChannel(), "chan",     0,   16, 0,   "midi",     false, 17 },
        { "percentage", percentage(),  "mix",      0,   1,  0.5, "",         true,  0 },
        { "bit",        bits(),        "bitdepth", 0,   1,  0.5, "bitcrush", true,  0 },
        { "pan",        pan(),         "pan",      -1,  1,  0,   "",         true,  0 },
        { "stepped",    roman(),       "s",        1,   12, 1,   "",         false, 12 },
        { "ratio",      ratio(),       "ratio",    0,   1,  0.5, "",         false, 0 },
        { "exp",        curve(),       "curve",    0,   2,  1,   "",         false, 0 },
        { "channel",    channel(),     "chan",     0,   4,  0,   "c_all",    false, 5 },
    };

    for (const auto& c : cases)
    {
        // Names the table row in a failure message, as the checks below are the same lines for
        // each row.
        SCOPED_TRACE (c.name);
        auto p = c.make();
        EXPECT_EQ (p->getName(), c.paramName);
        EXPECT_EQ (p->getMinimum(), c.min);
        EXPECT_EQ (p->getMaximum(), c.max);
        EXPECT_EQ (p->getDefaultValue(), c.def);
        // A new parameter stands at its default without any setValue().
        EXPECT_EQ (p->getValue(), c.def);
        EXPECT_EQ (p->getIconName(), c.icon);
        EXPECT_EQ (p->isDrawnFromOrigin(), c.fromOrigin);
        EXPECT_EQ (p->getNumOptions(), c.options);
        // The origin is 0 in every row, even for the stepped parameter, whose range begins at 1.
        EXPECT_EQ (p->getBarOrigin(), 0.0);
    }

    // Percentages and ratios move a tenth of their range per wheel notch.
    EXPECT_DOUBLE_EQ (percentage()()->getStepSize (0, true), 0.1);
    EXPECT_DOUBLE_EQ (ratio()()->getStepSize (0, true), 0.1);
    // The first pair of brackets gets the maker, the second makes the parameter, which lives until
    // the end of the statement.
    EXPECT_TRUE (roman()()->isInteger());
    // The name shown differs from the parameter's own name, "chan".
    EXPECT_EQ (channel()()->getDisplayName(), "channel");
}

TEST (DerivedParameters, ValueTexts)
{
    struct Case { const char* name; Maker make; double value; juce::String text; };

    // A ratio value v shows as 1 / (1 - v) to one: 0.75 gives 4.00:1, 0.5 gives 2.00:1 and 0 gives
    // 1.00:1. Percentages show a hundred times the value, 0.255 as 25.50%. The value -0.125 is
    // exact in binary, so it is a true tie between two decimals, and it rounds away from zero.
    const Case cases[] = {
        { "db -6",              volume(),      -6,     "-6.00db" },
        { "db 0",               volume(),      0,      "0.00db" },
        { "db rounds halves up", volume(),     -0.125, "-0.13db" },
        { "tun",                tuning(),      12,     "12.00" },
        { "midi all",           midiChannel(), 0,      "all" },
        { "midi 5",             midiChannel(), 5,      "5" },
        { "percentage",         percentage(),  0.255,  "25.50%" },
        { "percentage half",    percentage(),  0.5,    "50.00%" },
        { "bit",                bits(),        0.125,  "12.50%" },
        { "pan",                pan(),         -0.5,   "-0.50" },
        { "roman I",            roman(),       1,      "I" },
        { "roman XII",          roman(),       12,     "XII" },
        { "roman IX",           roman(),       9,      "IX" },
        { "decimal steps",      decimal(),     9,      "9" },
        { "ratio 4:1",          ratio(),       0.75,   "4.00:1" },
        { "ratio 2:1",          ratio(),       0.5,    "2.00:1" },
        { "ratio 1:1",          ratio(),       0,      "1.00:1" },
        { "exp",                curve(),       0.5,    "0.50" },
        { "channel mid",        channel(),     3,      "mid" },
        { "channel side",       channel(),     4,      "side" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = c.make();
        p->setValue (c.value);
        EXPECT_EQ (p->getValueText(), c.text);
    }

    // Without options the converters' own texts show.
    MidiChannelParameter m;
    // Asking getTextForValue() directly goes past the list of options that getValueText() may use,
    // so both ways to a text are covered.
    m.setValue (7);
    EXPECT_EQ (m.getTextForValue (m), "7");
    m.setValue (0);
    EXPECT_EQ (m.getTextForValue (m), "all");

    SteppedParameter s ("s", 12, 3, false);
    // The converter writes Roman numerals even though the flag is false; decimal() above shows "9"
    // through getValueText(), so the flag affects only that way.
    EXPECT_EQ (s.getTextForValue (s), "III");
}

TEST (DerivedParameters, TypedTexts)
{
    struct Case { const char* name; Maker make; double start; juce::String text; double expected; };

    // Typed ratios reverse the shown text: "4:1" gives 1 - 1/4 = 0.75, and a bare "4" means the
    // same. Percent signs are optional and may stand at either end. "MM" reads as 2000 and ends at
    // the maximum, 12. An empty text keeps the old value, although fromRoman() itself accepts it
    // as 0.
    const Case cases[] = {
        { "db with unit",          volume(),      0,    "-6db",   -6 },
        { "db plain",              volume(),      0,    "3.5",    3.5 },
        { "db clamps",             volume(),      0,    "-100db", -60 },
        { "db nonsense keeps",     volume(),      -3,   "loud",   -3 },
        { "tun",                   tuning(),      0,    "7",      7 },
        { "midi 3",                midiChannel(), 0,    "3",      3 },
        { "midi all",              midiChannel(), 5,    "all",    0 },
        { "midi x keeps",          midiChannel(), 5,    "x",      5 },
        { "percent sign",          percentage(),  0.5,  "40%",    0.4 },
        { "percent bare",          percentage(),  0.5,  "40",     0.4 },
        { "percent signs",         percentage(),  0.5,  "%12.5%", 0.125 },
        { "percent nonsense keeps", percentage(), 0.3,  "half",   0.3 },
        { "roman ix",              roman(),       1,    "ix",     9 },
        { "roman IIII",            roman(),       1,    "IIII",   4 },
        { "roman XII",             roman(),       1,    "XII",    12 },
        { "roman falls back to 4", roman(),       1,    "4",      4 },
        { "roman clamps",          roman(),       5,    "MM",     12 },
        { "roman nonsense keeps",  roman(),       5,    "??",     5 },
        { "roman empty keeps",     roman(),       5,    "",       5 },
        { "decimal steps",         decimal(),     1,    "7",      7 },
        { "ratio 4:1",             ratio(),       0,    "4:1",    0.75 },
        { "ratio 4",               ratio(),       0,    "4",      0.75 },
        { "ratio 1:1",             ratio(),       0.5,  "1:1",    0 },
        { "ratio 0:1 clamps",      ratio(),       0.5,  "0:1",    0 },
        { "ratio nonsense keeps",  ratio(),       0.5,  "hard",   0.5 },
        { "channel",               channel(),     0,    "side",   4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = c.make();
        // Where the text should take effect, the start differs from the expected value, so a
        // reader that does nothing is noticed. Starts such as -3 for the volume also differ from
        // the default, so a reset would not pass for keeping the value.
        p->setValue (c.start);
        EXPECT_DOUBLE_EQ (type (*p, c.text), c.expected);
    }
}

TEST (DerivedParameters, RomanNumerals)
{
    struct Case { int number; juce::String text; };

    // The numbers cover the subtractive pairs: 1994 is M (1000), CM (900), XC (90) and IV (4).
    // Each is written, read back and read again in lower case.
    for (auto c : { Case { 1, "I" }, Case { 4, "IV" }, Case { 9, "IX" }, Case { 14, "XIV" }, Case { 40, "XL" },
                    Case { 90, "XC" }, Case { 400, "CD" }, Case { 1994, "MCMXCIV" }, Case { 3999, "MMMCMXCIX" } })
    {
        SCOPED_TRACE (c.number);
        EXPECT_EQ (SteppedParameter::toRoman (c.number), c.text);
        // Starts at a number no case uses, so the check below fails unless fromRoman() writes its
        // result.
        int back = -1;
        EXPECT_TRUE (SteppedParameter::fromRoman (c.text, back).wasOk());
        EXPECT_EQ (back, c.number);
        EXPECT_TRUE (SteppedParameter::fromRoman (c.text.toLowerCase(), back).wasOk());
        EXPECT_EQ (back, c.number);
    }

    // Roman numerals have no zero or negative numbers, so these give an empty text rather than an
    // error.
    EXPECT_EQ (SteppedParameter::toRoman (0), "");
    EXPECT_EQ (SteppedParameter::toRoman (-3), "");
    // Above 3999 the M simply repeats, five times for 5000.
    EXPECT_EQ (SteppedParameter::toRoman (5000), "MMMMM");

    int value = -1;
    // The counterpart of toRoman (0): an empty text is read successfully as 0, replacing the -1.
    EXPECT_TRUE (SteppedParameter::fromRoman ("", value).wasOk());
    EXPECT_EQ (value, 0);

    // A digit, a space between numerals, a stray letter after a valid numeral and a full stop: one
    // bad character refuses the whole text, even when what comes before it would read.
    for (auto bad : { "4", "X I", "XIIa", "v." })
    {
        SCOPED_TRACE (bad);
        const auto result = SteppedParameter::fromRoman (bad, value);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "bad roman format");
    }

    // A text far too long for an int saturates instead of overflowing.
    EXPECT_TRUE (SteppedParameter::fromRoman (juce::String::repeatedString ("M", 3000000), value).wasOk());
    // Three million times 1000 is 3,000,000,000, above the int maximum of 2,147,483,647.
    EXPECT_EQ (value, std::numeric_limits<int>::max());
}

TEST (DerivedParameters, AudioValuesAndDerivedNumbers)
{
    DBParameter db ("volume", -60, 12, 0);
    // The gain is 10 to the power of dB / 20: 0 dB gives 1, -6 dB gives about 0.501 and -20 dB
    // gives 0.1. The audio side receives this gain, not the decibels.
    EXPECT_DOUBLE_EQ (db.getGain(), 1.0);
    EXPECT_FLOAT_EQ (db.getAudioValue(), 1.0f);
    db.setValue (-6);
    EXPECT_NEAR (db.getGain(), 0.501187, 1.0e-6);
    EXPECT_FLOAT_EQ (db.getAudioValue(), (float) db.getGain());
    EXPECT_FALSE (db.isAdditiveModulation());
    EXPECT_FALSE (db.isAdditiveBase());

    DBParameter quiet ("send", -60, 0, -20);
    EXPECT_NEAR (quiet.getGain(), 0.1, 1.0e-12);
    EXPECT_NEAR (quiet.getAudioValue(), 0.1f, 1.0e-7f);

    TunParameter tun;
    // The pitch ratio is 2 to the power of semitones / 12: 12 gives 2, and -48 gives 2 to the
    // power of -4, which is 0.0625.
    EXPECT_EQ (tun.getPitchRatio(), 1.0);
    tun.setValue (12);
    EXPECT_DOUBLE_EQ (tun.getPitchRatio(), 2.0);
    // Unlike the volume, the audio value stays in the parameter's own unit, semitones, and its
    // modulation is additive.
    EXPECT_FLOAT_EQ (tun.getAudioValue(), 12.0f);
    tun.setValue (-48);
    EXPECT_DOUBLE_EQ (tun.getPitchRatio(), 0.0625);
    EXPECT_TRUE (tun.isAdditiveModulation());

    ExponentialParameter e ("curve", 0, 1, 0.5);
    // The audio value is the square of the parameter's value, 0.5 giving 0.25 and 0.9 giving 0.81,
    // while getValue() still returns what was set.
    EXPECT_FLOAT_EQ (e.getAudioValue(), 0.25f);
    e.setValue (0.9);
    EXPECT_FLOAT_EQ (e.getAudioValue(), 0.81f);
    EXPECT_EQ (e.getValue(), 0.9);

    PanParameter p ("pan");
    // The pan range from -1 to 1 is 2 wide, so a full depth can span it from one end to the other
    // in either direction.
    EXPECT_EQ (p.getDepthMinimum(), -2.0f);
    EXPECT_EQ (p.getDepthMaximum(), 2.0f);
    EXPECT_EQ (p.getDepthDefault(), 1.0f);

    SteppedParameter s ("s", 12, 1, true);
    s.setValue (20);
    // Values outside the range are limited by setValue() itself: 20 becomes 12 and -3 becomes 1.
    EXPECT_EQ (s.getValue(), 12);
    s.setValue (-3);
    EXPECT_EQ (s.getValue(), 1);
}

TEST (DerivedParameters, TargetChannelNamesAndIcons)
{
    for (int i = 0; i <= 4; ++i)
    {
        SCOPED_TRACE (i);
        TargetChannelParameter c;
        c.setValue (i);
        // The text and the icon must both follow the value, the icon being the channel's name
        // after "c_".
        EXPECT_EQ (c.getValueText(), TargetChannelParameter::channelName (i));
        EXPECT_EQ (c.getIconName(), "c_" + TargetChannelParameter::channelName (i));
    }

    // The loop only compares the parameter with channelName(), so this fixes one name outright.
    // Numbers on either side of 0 to 4 give an empty name.
    EXPECT_EQ (TargetChannelParameter::channelName (3), "mid");
    EXPECT_EQ (TargetChannelParameter::channelName (5), "");
    EXPECT_EQ (TargetChannelParameter::channelName (-1), "");
}

TEST (DerivedParameters, StoredValuesRoundTripThroughTheParameterElement)
{
    DBParameter db ("volume", -60, 12, 0);
    db.setValue (-6);
    juce::XmlElement parent ("effect");
    db.addParameterXml (parent, 0);

    // The new parameter starts at 0, so the -6 below can only have come from the element.
    DBParameter back ("volume", -60, 12, 0);
    // The index must be the one used for writing.
    back.restoreParameterXml (parent, 0, nullptr);
    EXPECT_EQ (back.getValue(), -6);
    // The gain has to follow a restored value just as it follows setValue().
    EXPECT_NEAR (back.getGain(), 0.501187, 1.0e-6);
}
