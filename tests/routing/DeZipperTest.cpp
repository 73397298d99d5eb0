// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/dsp/DeZipper.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/UndoableParameterChange.h"

#include <gtest/gtest.h>

#include <cmath>

using tarq::routing::DeZipper;

// Checks a one-pole smoothing filter whose two coefficients come from a speed and a sample rate.
// Coefficient B is speed * 44100 / rate, held within 0 to 1, and A is 1 - B; each processed sample
// moves the state to state * A + input * B. The tests look at the coefficients first, then at the
// output they give, and last at the parameter behind the speed, whose changes have to reach the
// coefficients. The state carries over from call to call, so the checks on output build a new
// filter for each case.
TEST (DeZipper, StartsWithSmoothingOff)
{
    DeZipper d;
    EXPECT_EQ (d.getSpeed(), 0.0);
    EXPECT_EQ (d.getSampleRate(), 44100.0);
    EXPECT_EQ (d.getCoefficientA(), 1.0);
    EXPECT_EQ (d.getCoefficientB(), 0.0);
    EXPECT_EQ (d.state, 0.0);
    EXPECT_FALSE (d.isSmoothing());
}

// The two setters work in either order: the table sets the rate first, the part below it the speed
// first. For example, 0.2 at 11025 Hz gives 0.2 * 4 = 0.8, and 0.5 at 96000 Hz gives 0.5 *
// 0.459375 = 0.2296875.
TEST (DeZipper, CoefficientsScaleWithTheRateAndStayWithinOne)
{
    struct Case { double speed, rate, coefficient; };

    const Case cases[] = {
        { 1.0,  44100, 1.0 },
        { 0.5,  44100, 0.5 },
        { 0.5,  88200, 0.25 },
        { 0.5,  96000, 0.2296875 },
        { 0.01, 96000, 0.00459375 },
        { 0.0,  96000, 0.0 },
        { 0.2,  11025, 0.8 },
        { 0.5,  11025, 1.0 },       // 2 unclamped
        { 1.0,  11025, 1.0 },       // 4 unclamped
        { 1.0,  22050, 1.0 },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (testing::Message() << "speed " << c.speed << " at " << c.rate);
        DeZipper d;
        d.setSampleRate (c.rate);
        d.setSpeed (c.speed);
        EXPECT_DOUBLE_EQ (d.getCoefficientB(), c.coefficient);
        // Compared exactly, because A and B must sum to 1 for a constant input to settle at its
        // own value.
        EXPECT_EQ (d.getCoefficientA(), 1.0 - d.getCoefficientB());
    }

    DeZipper d;
    d.setSpeed (0.5);
    EXPECT_EQ (d.getCoefficientB(), 0.5);
    d.setSampleRate (96000);
    EXPECT_EQ (d.getCoefficientB(), 0.2296875);
    d.setSampleRate (0);                        // not a rate: kept
    EXPECT_EQ (d.getSampleRate(), 96000.0);
    d.setSpeed (std::nan (""));                 // not a speed: kept
    EXPECT_EQ (d.getSpeed(), 0.5);
    EXPECT_EQ (d.getCoefficientB(), 0.2296875);
}

// Each step closes the fraction B of the distance left to the input. With B = 0.25 the distance to
// 1 shrinks from 1 to 0.75, 0.5625 and 0.421875, which gives the first row.
TEST (DeZipper, StepsTowardsAConstantInput)
{
    struct Case { double speed, rate; std::vector<double> steps; };

    const Case cases[] = {
        { 0.5, 88200, { 0.25, 0.4375, 0.578125 } },
        { 0.5, 44100, { 0.5, 0.75, 0.875 } },
        { 0.5, 96000, { 0.2296875, 0.40661865234375, 0.5429109306335449 } },
        { 1.0, 44100, { 1.0, 1.0, 1.0 } },
        { 1.0, 11025, { 1.0, 1.0, 1.0 } },       // clamped: follows at once instead of diverging
        { 0.0, 96000, { 0.0, 0.0, 0.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "speed " << c.speed << " at " << c.rate);
        DeZipper d;
        d.setSampleRate (c.rate);
        d.setSpeed (c.speed);

        for (double expected : c.steps)
            EXPECT_NEAR (d.process (1.0), expected, 1.0e-15);
    }
}

// With B within 0 to 1 the output is a weighted mean of the old state and the input, so it can't
// pass either. Unclamped, 8000 Hz would give B = 5.5125 and A = -4.5125, and the state would grow
// with each sample.
TEST (DeZipper, StaysBoundedAtEveryRate)
{
    for (double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        DeZipper d;
        d.setSampleRate (rate);
        d.setSpeed (1.0);
        double peak = 0;

        // A square wave with a period of 100 samples, so the filter is driven to both ends again
        // and again.
        for (int i = 0; i < 1000; ++i)
            peak = std::max (peak, std::abs (d.process (i % 100 < 50 ? 1.0 : -1.0)));

        EXPECT_LE (peak, 1.0);
    }
}

TEST (DeZipper, OneSpeedSmoothsAboutEquallyFastAtEveryRate)
{
    // Counts the samples until the output reaches 1 - 1/e, about 0.632, and converts them to
    // seconds. Each test of the loop condition also advances the filter by one sample.
    auto secondsToRise = [] (double rate)
    {
        DeZipper d;
        d.setSampleRate (rate);
        d.setSpeed (0.01);
        int n = 0;

        while (d.process (1.0) < 1.0 - std::exp (-1.0))
            ++n;

        return n / rate;
    };

    const double reference = secondsToRise (44100);
    // The rise takes 99 counted samples at 44100 Hz and 217 at 96000 Hz, or 2.245 ms and 2.260 ms.
    // The tolerance of 1% leaves room for counting whole samples.
    EXPECT_NEAR (secondsToRise (96000) / reference, 1.0, 0.01);
    EXPECT_NEAR (secondsToRise (192000) / reference, 1.0, 0.01);
}

TEST (DeZipper, TheSpeedIsAPercentageParameterThatRecalculates)
{
    DeZipper d;
    auto& speed = d.getSpeedParameter();
    EXPECT_EQ (speed.getName(), "speed");
    EXPECT_EQ (speed.getIconName(), "clock");
    EXPECT_EQ (speed.getRecalculator(), &d);
    EXPECT_EQ (speed.getMinimum(), 0.0);
    EXPECT_EQ (speed.getMaximum(), 1.0);
    EXPECT_EQ (speed.getDefaultValue(), 0.0);
    EXPECT_EQ (speed.getValueText(), "0.00%");

    // Twice the reference rate, so in the checks on this filter B is half the speed.
    d.setSampleRate (88200);
    speed.setValue (0.5);
    EXPECT_EQ (d.getCoefficientB(), 0.25);
    EXPECT_EQ (speed.getValueText(), "50.00%");

    // Typed text, undo and a stored element all reach the coefficients through the parameter.
    speed.setValue (speed.getTextReader()->getValueForText (speed, "20%"));
    EXPECT_DOUBLE_EQ (d.getCoefficientB(), 0.1);

    tarq::core::TarqHistory history;
    history.beginNewTransaction ("change speed");
    history.perform (new tarq::core::UndoableParameterChange (speed, 1.0));
    EXPECT_EQ (d.getCoefficientB(), 0.5);
    history.undo();
    EXPECT_DOUBLE_EQ (d.getCoefficientB(), 0.1);

    juce::XmlElement owner ("connection");
    speed.setValue (0.8);
    speed.addParameterXml (owner, 0);
    DeZipper restored;
    // The new filter needs the same rate, as 0.4 is the stored speed of 0.8 halved by 88200 Hz.
    restored.setSampleRate (88200);
    restored.getSpeedParameter().restoreParameterXml (owner, 0, nullptr);
    EXPECT_EQ (restored.getSpeed(), 0.8);
    EXPECT_DOUBLE_EQ (restored.getCoefficientB(), 0.4);

    d.setSpeed (3.0);                           // the parameter clamps
    EXPECT_EQ (d.getSpeed(), 1.0);
}

TEST (DeZipper, AStoredSpeedOutsideTheRangeStillGivesAStableFilter)
{
    // Stored values are read unclamped; the coefficient clamp keeps the filter within [0, 1].
    for (auto c : { std::pair<const char*, double> { "4", 1.0 }, { "-2", 0.0 } })
    {
        SCOPED_TRACE (c.first);
        auto xml = juce::parseXML (juce::String ("<c><parameter name=\"speed\" value=\"") + c.first + "\"/></c>");
        // The rate stays at the initial 44100 Hz, where B equals the speed before clamping: 4 is
        // cut to 1 and -2 is raised to 0.
        DeZipper d;
        d.getSpeedParameter().restoreParameterXml (*xml, 0, nullptr);
        EXPECT_EQ (d.getCoefficientB(), c.second);
        EXPECT_EQ (d.getCoefficientA(), 1.0 - c.second);
    }
}
