// SPDX-License-Identifier: GPL-3.0-or-later
// The FFT wrapper over orders 1 to 18: round trips on both lanes, constants, cosines and sines
// in the packed layout with independent lanes, the Nyquist element, the complex transform, the
// order range, plans made only for the orders asked for, and the process-wide instance.

#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using eq::FFTBuffer;
using eq::FFTWrapper;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    double peakOf (const FFTBuffer& b)
    {
        double peak = 0.0;

        for (int i = 0; i < b.getSize(); ++i)
            peak = std::max ({ peak, std::abs (b[i].right), std::abs (b[i].left) });

        return peak;
    }

    /** A wrapper that plans quickly, fresh for every case. */
    class FFTWrapperTest : public ::testing::Test
    {
    protected:
        FFTWrapper& wrapper()   { return own; }
        FFTWrapper own { FFTWrapper::estimatePlanningFlags };
    };
}

TEST_F (FFTWrapperTest, RoundTripOnBothLanes)
{
    for (int order = 1; order <= 18; ++order)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        juce::Random random (order);
        FFTBuffer x (n), f (n), back (n);

        for (int i = 0; i < n; ++i)
            x[i] = { random.nextDouble() * 2.0 - 1.0, random.nextDouble() * 2.0 - 1.0 };

        wrapper().doFft (order, f.getFrames(), x.getFrames());
        wrapper().doIfft (order, f.getFrames(), back.getFrames());
        wrapper().rescale (order, back.getFrames());

        double worst = 0.0;

        for (int i = 0; i < n; ++i)
            worst = std::max ({ worst, std::abs (back[i].right - x[i].right), std::abs (back[i].left - x[i].left) });

        EXPECT_LT (worst, 1.0e-12 * peakOf (x));
    }
}

TEST_F (FFTWrapperTest, ConstantsCosinesAndSinesInThePackedLayout)
{
    for (int order = 1; order <= 18; ++order)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        FFTBuffer x (n), f (n);

        // A constant in the left lane only.
        for (int i = 0; i < n; ++i)
            x[i] = { 0.0, 0.75 };

        wrapper().doFft (order, f.getFrames(), x.getFrames());
        EXPECT_NEAR (f[0].left, n * 0.75, 1.0e-9 * n);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_LT (std::abs (f[i].right), 1.0e-9 * n) << i;
            ASSERT_LT (i == 0 ? 0.0 : std::abs (f[i].left), 1.0e-9 * n) << i;
        }

        if (n < 8)
            continue;

        // A cosine at bin k on the right, a sine at bin j on the left.
        const int k = n / 8, j = n / 4 + 1;
        const double a = 0.5, b = 0.25;

        for (int i = 0; i < n; ++i)
            x[i] = { a * std::cos (2.0 * pi * k * i / n), b * std::sin (2.0 * pi * j * i / n) };

        wrapper().doFft (order, f.getFrames(), x.getFrames());

        for (int e = 0; e < n; ++e)
        {
            SCOPED_TRACE (e);
            ASSERT_NEAR (f[e].right, e == k ? a * n / 2 : 0.0, 1.0e-9 * n);
            ASSERT_NEAR (f[e].left, e == n / 2 + j ? -b * n / 2 : 0.0, 1.0e-9 * n);
        }
    }

    // A cosine at half the rate lands in element N/2.
    const int n = 1024;
    FFTBuffer x (n), f (n);

    for (int i = 0; i < n; ++i)
        x[i] = { i % 2 == 0 ? 1.0 : -1.0, 0.0 };

    wrapper().doFft (10, f.getFrames(), x.getFrames());

    for (int e = 0; e < n; ++e)
        ASSERT_NEAR (f[e].right, e == n / 2 ? (double) n : 0.0, 1.0e-9 * n) << e;
}

TEST_F (FFTWrapperTest, UnalignedArraysGiveTheSameResult)
{
    // Frames one frame into FFTW's storage keep SSE2 alignment but may lose FFTW's own.
    const int order = 9, n = 1 << order;
    FFTBuffer storage (n + 1), aligned (n), outAligned (n), outShifted (n + 1);

    for (int i = 0; i < n; ++i)
        storage[i + 1] = aligned[i] = { std::sin (0.3 * i), std::cos (0.11 * i * i) };

    wrapper().doFft (order, outAligned.getFrames(), aligned.getFrames());
    wrapper().doFft (order, outShifted.getFrames() + 1, storage.getFrames() + 1);

    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR (outShifted[i + 1].right, outAligned[i].right, 1.0e-9) << i;
        ASSERT_NEAR (outShifted[i + 1].left, outAligned[i].left, 1.0e-9) << i;
    }
}

TEST_F (FFTWrapperTest, ComplexTransformKeepsBothLanes)
{
    const int order = 11, n = 1 << order;
    const auto& t = wrapper().getComplexTransform (order);
    EXPECT_EQ (t.getLength(), n);

    FFTBuffer z (n), spectrum (n), back (n);

    for (int i = 0; i < n; ++i)
        z[i] = { std::cos (2.0 * pi * 5 * i / n), 0.5 };

    t.forward (z, spectrum);

    // right + i left: the cosine gives N/2 at bins 5 and N - 5, the constant i N/2 at bin 0.
    EXPECT_NEAR (spectrum[5].right, n / 2.0, 1.0e-9);
    EXPECT_NEAR (spectrum[n - 5].right, n / 2.0, 1.0e-9);
    EXPECT_NEAR (spectrum[0].left, n / 2.0, 1.0e-9);

    t.inverse (spectrum, back);

    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR (back[i].right / n, z[i].right, 1.0e-12) << i;
        ASSERT_NEAR (back[i].left / n, z[i].left, 1.0e-12) << i;
    }
}

TEST_F (FFTWrapperTest, OrdersAreClampedAndPlannedOnlyWhenAskedFor)
{
    FFTWrapper fresh (FFTWrapper::estimatePlanningFlags);
    EXPECT_EQ (fresh.getNumPlannedOrders(), 0);

    fresh.getTransform (14);
    EXPECT_TRUE (fresh.hasPlansFor (14));
    EXPECT_EQ (fresh.getNumPlannedOrders(), 1);

    EXPECT_EQ (FFTWrapper::clampOrder (0), 1);
    EXPECT_EQ (FFTWrapper::clampOrder (22), 18);
    EXPECT_EQ (fresh.getTransform (25).getLength(), 1 << 18);
    EXPECT_EQ (fresh.getTransform (-3).getLength(), 2);
    EXPECT_EQ (fresh.getNumPlannedOrders(), 3);
}

TEST_F (FFTWrapperTest, OneProcessWideInstance)
{
    auto* first = FFTWrapper::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (FFTWrapper::getInstance(), first);
}
