// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/dsp/KaiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tarq::routing::applyKaiserWindow;
using tarq::routing::besselI0;

namespace
{
    // Checks a Kaiser window and the Bessel function I0 it is built on. The window is applied by
    // multiplying the caller's samples in place, so this helper fills an array with ones and gets
    // the bare window values back. The tests compare I0 with the standard library, then check the
    // window's shape, its effect on other data and its behaviour at short and even lengths.
    std::vector<double> window (int count, double beta)
    {
        std::vector<double> w ((size_t) std::max (count, 0), 1.0);
        applyKaiserWindow (w.data(), count, beta);
        return w;
    }
}

TEST (KaiserWindow, BesselSeriesMatchesTheLibraryFunction)
{
    for (double x : { 0.0, 0.5, 1.0, 5.0, 10.0, 30.0 })
    {
        // The check below uses the ratio, since I0 grows from 1 at 0 to the order of 1e11 at 30
        // and one absolute tolerance could not suit both.
        SCOPED_TRACE (x);
        EXPECT_NEAR (besselI0 (x) / std::cyl_bessel_i (0.0, x), 1.0, 1.0e-6);
    }

    EXPECT_EQ (besselI0 (0.0), 1.0);
}

TEST (KaiserWindow, OddCountsAreSymmetricWithOneInTheMiddle)
{
    for (int count : { 3, 5, 97, 385 })
    {
        SCOPED_TRACE (count);
        const auto w = window (count, 10.0);
        const int m = (count - 1) / 2;

        EXPECT_EQ (w[(size_t) m], 1.0);
        // At the ends the window is I0(0) / I0(beta), and I0(0) is 1. For beta 10 that is about
        // 0.00036.
        EXPECT_NEAR (w.front(), 1.0 / besselI0 (10.0), 1.0e-15);
        EXPECT_EQ (w.front(), w.back());

        for (int n = 1; n <= m; ++n)
            EXPECT_NEAR (w[(size_t) (m - n)], w[(size_t) (m + n)], 1.0e-15);
    }
}

TEST (KaiserWindow, MultipliesInPlaceAndBetaZeroChangesNothing)
{
    std::vector<double> values { 2.0, -3.0, 4.0, 5.0, 6.0 };
    const auto w = window (5, 7.0);
    auto shaped = values;
    applyKaiserWindow (shaped.data(), 5, 7.0);

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_DOUBLE_EQ (shaped[i], values[i] * w[i]);

    auto unchanged = values;
    // With beta 0 each factor is I0(0) / I0(0) = 1, so the values stay exactly equal.
    applyKaiserWindow (unchanged.data(), 5, 0.0);
    EXPECT_EQ (unchanged, values);
}

TEST (KaiserWindow, EveryLengthGivesFiniteValues)
{
    // Short and even lengths used to divide by zero or take the root of a negative number.
    for (double beta : { 0.0, 1.0, 10.0, 40.0 })
    {
        for (int count = 0; count <= 300; ++count)
        {
            SCOPED_TRACE (testing::Message() << "beta " << beta << " count " << count);
            const auto w = window (count, beta);

            for (size_t i = 0; i < w.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (w[i]));
                // Even at beta 40 the ends, near 7e-17, must not become zero.
                ASSERT_GT (w[i], 0.0);
                ASSERT_LE (w[i], 1.0);
                ASSERT_EQ (w[i], w[w.size() - 1 - i]);
            }
        }
    }

    // A single sample counts as the middle and keeps 1, while two samples are both ends.
    EXPECT_EQ (window (1, 10.0)[0], 1.0);
    EXPECT_NEAR (window (2, 10.0)[1], 1.0 / besselI0 (10.0), 1.0e-15);
}
