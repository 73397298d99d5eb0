// SPDX-License-Identifier: GPL-3.0-or-later
// The gain meter's display step: the fall from silence, the rise towards a held peak, the peak
// kept until the display catches up, and bad peaks that never reach the readings.

#include "Tarqlib/fx/SSE2Meter.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarq;

TEST (SSE2Meter, SilenceFallsFromTheReset)
{
    fx::SSE2Meter meter;
    meter.reset();
    EXPECT_EQ (meter.getGain1().getValue(), 0.0);

    meter.update();
    EXPECT_NEAR (meter.getDisplayed().left, -266.4, 1e-9);
    EXPECT_NEAR (meter.getDisplayed().right, -266.4, 1e-9);
    EXPECT_EQ (meter.getPeak().left, 0.0);
    EXPECT_EQ (meter.getPeak().right, 0.0);

    // The gauge shows it within its range.
    EXPECT_EQ (meter.getGain1().getValue(), meter.getGain1().getMinimum());
    EXPECT_TRUE (meter.getGain1().getIndicatorFlag());
    EXPECT_EQ (meter.getGain1().getStyleName(), "gauge");
}

TEST (SSE2Meter, RisesTowardsAHeldPeak)
{
    fx::SSE2Meter meter;
    meter.reset();

    // Left only: channel 0 is "gain1".
    meter.raisePeak ({ 0.0, 2.0 });
    meter.update();
    EXPECT_NEAR (meter.getGain1().getValue(), 2.0, 0.01);
    EXPECT_EQ (meter.getPeak().left, 2.0);      // the reading is still more than 0.5 dB below

    meter.raisePeak ({ 0.0, 2.0 });
    meter.update();
    EXPECT_NEAR (meter.getGain1().getValue(), 3.34, 0.01);
    EXPECT_EQ (meter.getPeak().left, 2.0);

    // Close enough: the stored peak drops by 10 dB.
    for (int i = 0; i < 20; ++i)
        meter.update();

    EXPECT_LT (meter.getPeak().left, 2.0);
    EXPECT_LT (meter.getGain2().getValue(), -100.0);
}

TEST (SSE2Meter, BadPeaksAreDropped)
{
    fx::SSE2Meter meter;
    meter.reset();
    meter.raisePeak ({ std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() });
    EXPECT_EQ (meter.getPeak().left, 0.0);
    EXPECT_EQ (meter.getPeak().right, 0.0);

    meter.raisePeak ({ 0.5, 0.5 });
    meter.update();
    EXPECT_TRUE (std::isfinite (meter.getGain1().getValue()));
    EXPECT_TRUE (std::isfinite (meter.getGain2().getValue()));
}

TEST (SSE2Meter, InSilenceTheGaugesFallToTheirFloorAndThenSayNothing)
{
    // A gauge below its floor on every tick used to announce the same floor again and again,
    // and the element relayed each one to every view of it.
    fx::SSE2Meter meter;
    meter.getGain1().setMinimum (-24.0);
    tarq::test::ChangeCounter changes (meter.getGain1());

    for (int tick = 0; tick < 20; ++tick)
        meter.update();

    EXPECT_EQ (meter.getGain1().getValue(), -24.0);
    const auto whileFalling = changes.pumpAndCount();

    for (int tick = 0; tick < 20; ++tick)
        meter.update();

    EXPECT_EQ (changes.pumpAndCount(), whileFalling);
}

TEST (SSE2Meter, ItsTimerRestsOnceSilenceHasSettledAndARaiseStartsItAgain)
{
    fx::SSE2Meter meter;
    EXPECT_TRUE (meter.isStepping());

    // Silence long enough for the display to settle, stepped by hand.
    for (int tick = 0; tick < 5000; ++tick)
        meter.update();

    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return ! meter.isStepping(); }));
    const auto shown = meter.getDisplayed();
    tarq::test::pumpMessages (60);
    EXPECT_FALSE (meter.isStepping());
    EXPECT_EQ (meter.getDisplayed().left, shown.left);

    // Silence wakes nothing; a peak does.
    meter.raisePeak ({ 0.0, 0.0 });
    tarq::test::pumpMessages (60);
    EXPECT_FALSE (meter.isStepping());
    meter.raisePeak ({ 0.5, 0.25 });
    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return meter.isStepping(); }));
    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return meter.getGain1().getValue() > -20.0; }));
}
