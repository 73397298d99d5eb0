// SPDX-License-Identifier: GPL-3.0-or-later
// The band's coefficient set: the cookbook designs by their coefficients and responses, the
// parameters' texts and mappings, the faults it must not let through (frequencies at half the
// rate, designs before a rate is known, non-finite designs, one-frequency ranges) and the
// shared band-type menu.

#include "EqTestHelpers.h"

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"
#include "Tarqlib/eq/dsp/BiquadDesign.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
}

TEST (BiquadPeakEQCoeffs, UnityAndGainDesigns)
{
    eq::EQBand band;
    band.prepareToPlay (48000.0, 64);

    // A fresh peak at 0 dB: numerator equals denominator.
    const auto& c = band.getCoefficients();
    // The set is normalised by a0, so equal numerator and denominator show as b0 = 1, b1 = a1 and
    // b2 = a2, and the response is 1 at every frequency.
    EXPECT_DOUBLE_EQ (c.b0, 1.0);
    EXPECT_DOUBLE_EQ (c.b1, c.a1);
    EXPECT_DOUBLE_EQ (c.b2, c.a2);
    EXPECT_NEAR (band.getMagnitude (1234.0), 1.0, 1e-12);

    // The gain type at the top of the 15 dB range.
    band.getTypeParameter().setValue (eq::gainOnly);
    // Gain is stored as a position from -1 to 1 and scaled by the range: 1.0 means 15 dB, a factor
    // of about 5.6234.
    band.getGainParameter().setValue (1.0);
    EXPECT_NEAR (c.b0, std::pow (10.0, 15.0 / 20.0), 1e-12);
    EXPECT_NEAR (c.b0, 5.6234, 1e-4);
    EXPECT_EQ (c.b1, 0.0);
    EXPECT_EQ (c.b2, 0.0);
    EXPECT_EQ (c.a1, 0.0);
    EXPECT_EQ (c.a2, 0.0);
    EXPECT_EQ (c.inverseA0, 0.0);

    // With b0 as the only coefficient left, the response is the same at every frequency.
    for (double hz : { 10.0, 1000.0, 23000.0 })
        EXPECT_NEAR (band.getMagnitude (hz), c.b0, 1e-9);
}

TEST (BiquadPeakEQCoeffs, ShelfSlopeAndLowPassEnds)
{
    // S = Q up to 1, then 1 + 0.1 sqrt (Q / 100): width 0 gives S = 1, width -2 (Q 100) gives 1.1.
    const double A = 2.0;
    // With A = 2 and Q = 1 the root is sqrt (5 - 1) = 2; with Q = 100 it is sqrt (5 / 1.1 - 1),
    // about 1.88.
    EXPECT_NEAR (eq::biquad::shelfQFactor (A, 1.0), std::sqrt ((A * A + 1.0) / 1.0 - (A - 1.0) * (A - 1.0)), 1e-12);
    EXPECT_NEAR (eq::biquad::shelfQFactor (A, 100.0), std::sqrt ((A * A + 1.0) / 1.1 - (A - 1.0) * (A - 1.0)), 1e-12);

    eq::EQBand band;
    band.prepareToPlay (48000.0, 64);
    band.getTypeParameter().setValue (eq::lowShelf);
    band.getGainParameter().setValue (0.4);
    band.getWidthParameter().setValue (-2.0);
    EXPECT_NEAR (band.getQFactor(), eq::biquad::shelfQFactor (band.getA(), 100.0), 1e-12);

    band.getTypeParameter().setValue (eq::lowPass);
    EXPECT_NEAR (band.getMagnitude (0.0), 1.0, 1e-9);
    // 24000 Hz is half the rate, where a low pass of this kind has its zeros; at 0 Hz it must pass
    // the signal unchanged.
    EXPECT_NEAR (band.getMagnitude (24000.0), 0.0, 1e-9);
}

TEST (BiquadPeakEQCoeffs, FaultsNeverReachTheCoefficients)
{
    // Before a rate: no design for audio; the response shows the design at the display rate.
    {
        eq::BiquadPeakEQCoeffs unprepared, atDisplayRate;
        unprepared.getGainParameter().setValue (0.5);
        atDisplayRate.getGainParameter().setValue (0.5);
        atDisplayRate.prepare (eq::BiquadPeakEQCoeffs::displayRateHz);
        EXPECT_FALSE (unprepared.hasDesign());
        // A gain position of 0.5 is 7.5 dB, a factor of about 2.37 at the peak, so a response
        // above 1.5 shows a real design and not a flat line, even though hasDesign is false.
        EXPECT_GT (unprepared.getMagnitude (unprepared.getFrequencyParameter().getFrequencyHz()), 1.5);
        EXPECT_NEAR (unprepared.getMagnitude (1000.0), atDisplayRate.getMagnitude (1000.0), 1e-12);
    }

    // At or above half the rate the design frequency stays just below it: poles inside.
    for (double rate : { 22050.0, 44100.0 })
    {
        eq::EQBand band;
        // Equal ends pin the design frequency to 12 kHz. Half the rate is 11025 Hz in the first
        // case, so the frequency has to be held below it; at 44100 Hz it fits.
        band.setFrequencyRange (12000.0, 12000.0);
        band.prepareToPlay (rate, 64);

        for (int type = 0; type <= eq::notch; ++type)
        {
            band.getTypeParameter().setValue (type);
            const auto& c = band.getCoefficients();
            // Both poles lie inside the unit circle exactly when |a2| < 1 and |a1| < 1 + a2. The
            // loop ends at the notch, so the gain type, which has no poles to place, is left out.
            EXPECT_LT (std::abs (c.a2), 1.0) << rate << " type " << type;
            EXPECT_LT (std::abs (c.a1), 1.0 + c.a2) << rate << " type " << type;
        }
    }

    // A shelf gain beyond the formula's reach keeps the previous set.
    struct WideBand : eq::EQBand { double getGainRangeDb() const override { return 80.0; } };
    WideBand wide;
    wide.prepareToPlay (48000.0, 64);
    wide.getTypeParameter().setValue (eq::highShelf);
    wide.getWidthParameter().setValue (-2.0);
    wide.getGainParameter().setValue (0.25);
    // This must be a copy: a reference would follow the live set and the comparison below would
    // prove nothing.
    const auto before = wide.getCoefficients();
    wide.getGainParameter().setValue (1.0);
    EXPECT_TRUE (wide.getCoefficients().isFinite());
    EXPECT_EQ (wide.getCoefficients().b0, before.b0);

    // A one-frequency range: typed frequencies and stored Hz leave the position alone.
    eq::EQBand fixed;
    fixed.setFrequencyRange (6000.0, 6000.0);
    fixed.prepareToPlay (48000.0, 64);
    auto& f = fixed.getFrequencyParameter();
    f.setValue (0.3);
    // Between equal ends the logarithm of the range ratio is zero, so no position can be worked
    // out for 1000 Hz. The current position is returned, and every position means 6000 Hz.
    EXPECT_EQ (f.getValueForText (f, "1000"), 0.3);
    EXPECT_NEAR (f.getFrequencyHz(), 6000.0, 1e-9);
    EXPECT_NEAR (f.getW0(), 2.0 * pi * 6000.0 / 48000.0, 1e-12);
}

TEST (BiquadPeakEQCoeffs, TextsAndMapping)
{
    eq::EQBand band;
    band.prepareToPlay (48000.0, 64);
    auto& f = band.getFrequencyParameter();
    auto& g = band.getGainParameter();
    auto& w = band.getWidthParameter();

    EXPECT_EQ (f.getValue(), 0.5);
    // The range of 20 to 20000 Hz is logarithmic: position p gives 20 * 1000^p, so 0.5 gives
    // 632.46 Hz.
    EXPECT_EQ (f.getValueText(), "632.46hz");
    EXPECT_NEAR (f.getW0(), 2.0 * pi * 20.0 * std::sqrt (1000.0) / 48000.0, 1e-12);
    EXPECT_NEAR (f.getFrequencyHz(), 632.4555, 1e-4);

    g.setValue (-0.5);
    EXPECT_EQ (g.getValueText(), "-7.50db");
    EXPECT_EQ (w.getValueText(), "1.00");

    // Typed Q: clamped to 0.01 .. 100, so 500 gives width -2; no number changes nothing.
    EXPECT_DOUBLE_EQ (w.getTextReader()->getValueForText (w, "500"), -2.0);
    EXPECT_NEAR (w.getTextReader()->getValueForText (w, "0.5"), std::log (0.5) / std::log (0.1), 1e-12);
    // Text without a number returns the current value, so a typing mistake leaves the band as it
    // was.
    EXPECT_EQ (w.getTextReader()->getValueForText (w, "wide"), w.getValue());
    EXPECT_EQ (f.getTextReader()->getValueForText (f, "high"), f.getValue());
    // 200 Hz is ten times the lower end, which gives log 10 / log 1000, a third of the way.
    EXPECT_NEAR (f.getTextReader()->getValueForText (f, "200"), std::log (10.0) / std::log (1000.0), 1e-12);

    // Q = 0.1^w at both ends.
    w.setValue (-2.0);
    EXPECT_NEAR (w.getQ(), 100.0, 1e-9);
    w.setValue (2.0);
    EXPECT_NEAR (w.getQ(), 0.01, 1e-12);
}

TEST (BiquadPeakEQCoeffs, FrequencyXmlInHertz)
{
    eq::EQBand band;
    band.prepareToPlay (48000.0, 64);
    auto& f = band.getFrequencyParameter();

    juce::XmlElement stored ("parameters");
    // The frequency is stored in hertz and marked with "absolute", so it does not depend on the
    // range that turns positions into frequencies.
    f.addParameterXml (stored, 0);
    auto* written = stored.getChildElement (0);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("absolute"), "1");
    EXPECT_NEAR (written->getDoubleAttribute ("value"), 632.4555, 1e-3);

    const auto restored = juce::parseXML (R"(<parameters><parameter name="freq" absolute="1" value="1000"/></parameters>)");
    f.restoreParameterXml (*restored, 0, nullptr);
    // On reading, hertz are turned back into a position: 1000 / 20 = 50, and log 50 / log 1000 is
    // about 0.5663.
    EXPECT_NEAR (f.getValue(), std::log (50.0) / std::log (1000.0), 1e-12);
    EXPECT_NEAR (f.getValue(), 0.5663, 1e-4);

    // Without "absolute" the value is the position.
    const auto plain = juce::parseXML (R"(<parameters><parameter name="freq" value="0.25"/></parameters>)");
    f.restoreParameterXml (*plain, 0, nullptr);
    EXPECT_EQ (f.getValue(), 0.25);
}

TEST (BiquadPeakEQCoeffs, GainQInteractionAndStyleNames)
{
    eq::EQBand band;
    band.prepareToPlay (48000.0, 64);
    band.getGainQInteractionParameter().setValue (1.0);

    // The interaction follows the size of the gain and not its sign: 12 dB up or down raises Q
    // from 1 to 1.5. It applies to the peak type; the low shelf keeps Q at 1.
    for (double gainDb : { 12.0, -12.0 })
    {
        band.getTypeParameter().setValue (eq::peak);
        band.getGainParameter().setValue (gainDb / 15.0);
        EXPECT_NEAR (band.getQ(), 1.5, 1e-12);
        EXPECT_NEAR (band.getQFactor(), 1.5, 1e-12);

        band.getTypeParameter().setValue (eq::lowShelf);
        EXPECT_NEAR (band.getQ(), 1.0, 1e-12);
    }

    struct Case { int type; const char* frequency; const char* gain; const char* width; };

    // In the four filter types without gain (3 to 6) the gain parameter carries the "q" style and
    // the width parameter is "empty". The plain gain type has neither frequency nor width.
    for (auto c : { Case { 0, "pk-freq", "pk-gain", "q" }, Case { 1, "ls-freq", "ls-gain", "q" },
                    Case { 2, "hs-freq", "hs-gain", "q" }, Case { 3, "bp-freq", "q", "empty" },
                    Case { 4, "lp-freq", "q", "empty" }, Case { 5, "hp-freq", "q", "empty" },
                    Case { 6, "nt-freq", "q", "empty" }, Case { 7, "empty", "volume", "empty" } })
    {
        SCOPED_TRACE (c.type);
        band.getTypeParameter().setValue (c.type);
        EXPECT_EQ (band.getFrequencyParameter().getStyleName(), c.frequency);
        EXPECT_EQ (band.getGainParameter().getStyleName(), c.gain);
        EXPECT_EQ (band.getWidthParameter().getStyleName(), c.width);
    }

    // Type 9 keeps the coefficients and the style names of the type before.
    band.getTypeParameter().setValue (eq::lowPass);
    const auto lowPass = band.getCoefficients();
    // The type index does change, but this type has no design of its own in the band, so
    // coefficients and style names stay those of the low pass.
    band.getTypeParameter().setValue (eq::highPass6);
    EXPECT_EQ (band.getTypeIndex(), eq::highPass6);
    EXPECT_EQ (band.getCoefficients().b0, lowPass.b0);
    EXPECT_EQ (band.getCoefficients().a1, lowPass.a1);
    EXPECT_EQ (band.getFrequencyParameter().getStyleName(), "lp-freq");
}

TEST (BiquadPeakEQCoeffs, BandTypeMenu)
{
    auto& shared = eq::BandTypeParameter::getInstance();
    EXPECT_EQ (&shared, &eq::BandTypeParameter::getInstance());
    ASSERT_EQ (shared.getNumOptions(), 11);

    // The menu order differs from the numbering of the types: entry 6, "high pass (18db)", carries
    // type 8, while notch (6) and gain (7) come last. Code has to use an option's value, not its
    // position.
    const double order[] = { 0, 1, 2, 3, 4, 5, 8, 9, 10, 6, 7 };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (shared.getOption (i)->getValue(), order[i]);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    // -2 is neither a type nor the -1 of a dismissed menu, so a callback that never ran would be
    // noticed.
    int chosen = -2;

    choices.chooseItem ("notch");
    eq::BandTypeParameter::showBandTypeMenu ([&chosen] (int t) { chosen = t; });
    // The callback runs when the scripted answer is delivered, and it writes to `chosen` by
    // reference, so that variable has to live until then.
    choices.deliverPendingAnswers();
    EXPECT_EQ (chosen, eq::notch);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts().joinIntoString ("|"),
               "peak|low shelf|high shelf|band pass|low pass|high pass|high pass (18db)|high pass (6db)"
               "|low pass (6db)|notch|gain");

    choices.dismissMenu();
    eq::BandTypeParameter::showBandTypeMenu ([&chosen] (int t) { chosen = t; });
    choices.deliverPendingAnswers();
    EXPECT_EQ (chosen, -1);
}
