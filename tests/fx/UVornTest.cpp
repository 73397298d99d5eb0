// SPDX-License-Identifier: GPL-3.0-or-later
// The "u-vorn" clipper measured on sines: flat clipping and its meter, the knee, the adaptive
// curves, the output gain modes, bypass, the bound of every curve, and "cleanII" at 22.05 kHz.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/UVorn.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 48000.0;

    SSE2Buffer clipped (fx::UVorn& u, double amplitude, double seconds = 0.1, double hz = 1000.0)
    {
        u.prepareToPlay (rate, 480);
        auto b = makeSine ((int) (rate * seconds), rate, hz, amplitude);
        renderInBlocks (u, b, 480);
        return b;
    }
}

TEST (UVorn, ClassicClipsFlatAndMeters)
{
    fx::UVorn u;
    u.type.setValue (fx::UVorn::classic);
    u.threshold.setValue (-6.0);
    const auto b = clipped (u, 1.0);
    const double t = (double) u.threshold.getAudioValue();
    EXPECT_NEAR (t, 0.5012, 1e-4);
    EXPECT_NEAR (peakOf (b, 0, b.getSize()), t, 1e-12);

    u.getMeter().update();
    EXPECT_NEAR (20.0 * std::log10 (u.getMeter().getPeak().left), 6.0, 0.05);
}

TEST (UVorn, KneeAndCurves)
{
    // Knee 0.5: below half the threshold the signal passes; nothing passes the threshold.
    fx::UVorn u;
    u.type.setValue (fx::UVorn::classic);
    u.knee.setValue (0.5);
    u.threshold.setValue (-6.0);
    const double t = (double) u.threshold.getAudioValue();
    const auto input = makeSine (4800, rate, 1000.0, 1.0);
    auto b = copyOf (input);
    u.prepareToPlay (rate, 480);
    renderInBlocks (u, b, 480);

    for (int i = 0; i < b.getSize(); ++i)
    {
        if (std::abs (input[i].left) < 0.5 * t)
        {
            ASSERT_NEAR (b[i].left, input[i].left, 1e-12);
        }

        ASSERT_LE (std::abs (b[i].left), t + 1e-12);
    }

    // cleanII on silence: e1 stays 0, p = 1: silence comes out, and with knee 1 (p = 1 at any
    // level) every sample is L (a).
    fx::UVorn cleanII;
    cleanII.type.setValue (fx::UVorn::cleanII);
    cleanII.prepareToPlay (rate, 64);
    SSE2Buffer silence (64);
    cleanII.processStereoBlock (silence);
    EXPECT_EQ (peakOf (silence, 0, 64), 0.0);
    EXPECT_EQ (cleanII.getStatePairs()[0].left, 0.0);

    cleanII.knee.setValue (1.0);
    SSE2Buffer one (1);
    one[0] = { 0.3, 0.3 };
    cleanII.processStereoBlock (one);
    EXPECT_NEAR (one[0].left, fx::UVorn::lambert (0.3), 1e-12);

    // "clean" follows a level step twice as fast as "cleanII".
    double followed[2];

    for (int k = 0; k < 2; ++k)
    {
        fx::UVorn c;
        c.type.setValue (k == 0 ? fx::UVorn::clean : fx::UVorn::cleanII);
        c.prepareToPlay (192000.0, 1);      // v well below 1
        SSE2Buffer step (1);
        step[0] = { 0.5, 0.5 };
        c.processStereoBlock (step);
        followed[k] = c.getStatePairs()[0].left;
    }

    const double v = 43659.0 / 192000.0;
    EXPECT_NEAR (followed[1], v * 0.5, 1e-12);
    EXPECT_NEAR (followed[0], v * 0.5 * (2.0 - v), 1e-12);

    // glassy with knee 1: p = 1, so y = L (a) whatever e1 is.
    fx::UVorn glassy;
    glassy.type.setValue (fx::UVorn::glassy);
    glassy.knee.setValue (1.0);
    glassy.prepareToPlay (rate, 1);
    for (double x : { 0.9, 0.2, -0.7 })
    {
        one[0] = { x, x };
        glassy.processStereoBlock (one);
        EXPECT_NEAR (one[0].left, x < 0 ? -fx::UVorn::lambert (-x) : fx::UVorn::lambert (x), 1e-12);
    }
}

TEST (UVorn, OutputGainBypassAndBounds)
{
    // monitor: the output gain is T, so a signal below the knee comes back unchanged.
    fx::UVorn monitored;
    monitored.type.setValue (fx::UVorn::classic);
    monitored.threshold.setValue (-12.0);
    monitored.makeup.setValue (12.0);
    monitored.monitor.setValue (1.0);
    const auto quiet = clipped (monitored, 0.1);
    EXPECT_NEAR (peakOf (quiet, 0, quiet.getSize()), 0.1, 1e-6);

    // bypass: untouched, the meter not fed.
    fx::UVorn bypassed;
    bypassed.bypass.setValue (1.0);
    bypassed.threshold.setValue (-12.0);
    const auto input = makeSine (4800, rate, 1000.0, 0.9);
    auto b = copyOf (input);
    bypassed.prepareToPlay (rate, 480);
    renderInBlocks (bypassed, b, 480);
    EXPECT_EQ (maxDifference (b, input), 0.0);
    EXPECT_EQ (bypassed.getMeter().getPeak().left, 0.0);

    // Every curve at every knee: 40 dB over the threshold never comes out above T x G.
    for (int curve = 0; curve <= 4; ++curve)
    {
        for (double k : { 0.0, 0.25, 0.5, 1.0 })
        {
            SCOPED_TRACE (juce::String (curve) + " knee " + juce::String (k));
            fx::UVorn u;
            u.type.setValue (curve);
            u.knee.setValue (k);
            u.threshold.setValue (-12.0);
            u.makeup.setValue (3.0);
            const double bound = (double) u.threshold.getAudioValue() * (double) u.makeup.getAudioValue();
            const auto out = clipped (u, (double) u.threshold.getAudioValue() * 100.0, 0.2);
            EXPECT_LE (peakOf (out, 0, out.getSize()), bound * (1.0 + 1e-9));
        }
    }

    // cleanII at 22.05 kHz stays finite.
    fx::UVorn slow;
    slow.type.setValue (fx::UVorn::cleanII);
    slow.prepareToPlay (22050.0, 256);
    auto s = makeSine (22050, 22050.0, 3000.0, 2.0);
    renderInBlocks (slow, s, 256);
    EXPECT_TRUE (isFinite (s));
}
