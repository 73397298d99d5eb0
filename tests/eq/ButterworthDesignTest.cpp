// SPDX-License-Identifier: GPL-3.0-or-later
// The Butterworth designs of the scene bands' types 8 to 10: their coefficients beside
// juce::dsp's designs of the same kind, their magnitude at reference points and against the
// measured response, and the cutoff glide after a change.

#include "EqTestHelpers.h"

#include "Tarqlib/eq/dsp/ButterworthDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using eq::ButterworthKind;

namespace
{
    // The checks rest on three helpers: one asks for a design and records a failure if it is
    // refused, one turns that design into decibels at a single frequency, and one compares a
    // section with its juce counterpart. Tests of the running filter set a target first, then
    // process frames in place, and judge the result against the same designs. A test therefore
    // trusts the measured sound only as far as the coefficient comparisons and reference points
    // hold.
    constexpr double rate = 48000.0;

    /** The sections of a juce::dsp design as (b0, b1, b2, a1, a2), first order padded with 0. */
    void expectSectionEquals (const eq::BiquadCoefficients& ours, const juce::dsp::IIR::Coefficients<double>& theirs)
    {
        // juce stores the coefficients without a0, so a first-order section has three values (b0,
        // b1, a1) and a second-order one has five. That puts a1 at index 2 or index 3, and the
        // order must be known before index 3 or 4 is read.
        const auto* c = theirs.coefficients.begin();
        const bool firstOrder = theirs.getFilterOrder() == 1;
        const double expected[] = { c[0], c[1], firstOrder ? 0.0 : c[2], firstOrder ? c[2] : c[3], firstOrder ? 0.0 : c[4] };
        const double actual[] = { ours.b0, ours.b1, ours.b2, ours.a1, ours.a2 };

        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (actual[i], expected[i], 1e-9) << "coefficient " << i;
    }

    eq::ButterworthCoefficients designed (ButterworthKind kind, double cutoff, double sampleRate = rate)
    {
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // After a refused design the caller still gets a set, and the test is already marked as
        // failed.
        eq::ButterworthCoefficients c;
        EXPECT_TRUE (eq::butterworth::design (kind, cutoff, sampleRate, c));
        return c;
    }

    double magnitudeDb (ButterworthKind kind, double cutoff, double hz)
    {
        // Amplitude to decibels: a magnitude of 0.7071 gives -3.01.
        return 20.0 * std::log10 (eq::butterworth::magnitude (designed (kind, cutoff), hz, rate));
    }
}

TEST (ButterworthDesign, CoefficientsEqualJuceDesignsOfTheSameKind)
{
    for (double cutoff : { 30.0, 1000.0, 15000.0 })
    {
        SCOPED_TRACE (cutoff);
        using JuceCoefficients = juce::dsp::IIR::Coefficients<double>;

        auto hp1 = designed (ButterworthKind::highPass1, cutoff);
        ASSERT_EQ (hp1.numSections, 1);
        expectSectionEquals (hp1.sections[0], *JuceCoefficients::makeFirstOrderHighPass (rate, cutoff));

        auto lp1 = designed (ButterworthKind::lowPass1, cutoff);
        ASSERT_EQ (lp1.numSections, 1);
        expectSectionEquals (lp1.sections[0], *JuceCoefficients::makeFirstOrderLowPass (rate, cutoff));

        // The third order is a cascade of a first-order and a second-order section. They are
        // compared by position, so both sides must list the first-order section first.
        auto hp3 = designed (ButterworthKind::highPass3, cutoff);
        auto juceHp3 = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (cutoff, rate, 3);
        ASSERT_EQ (hp3.numSections, 2);
        ASSERT_EQ (juceHp3.size(), 2);
        expectSectionEquals (hp3.sections[0], *juceHp3[0]);
        expectSectionEquals (hp3.sections[1], *juceHp3[1]);
    }
}

TEST (ButterworthDesign, MagnitudeAtReferencePoints)
{
    struct Case { ButterworthKind kind; double hz; double expectDb; double tolerance; };
    // The expected values follow the analogue curve. Third order at half the cutoff loses 10 log10
    // (1 + 2^6) = 18.13 dB, and first order loses 10 log10 (1 + 2^2) = 6.99 dB. The tolerances
    // leave room for the digital design's small deviation.
    const Case cases[] = {
        { ButterworthKind::highPass3, 1000.0, -3.01, 0.05 },
        { ButterworthKind::highPass1, 1000.0, -3.01, 0.05 },
        { ButterworthKind::lowPass1, 1000.0, -3.01, 0.05 },
        { ButterworthKind::highPass3, 500.0, -18.13, 0.1 },
        { ButterworthKind::highPass3, 250.0, -36.1, 0.2 },
        { ButterworthKind::highPass1, 500.0, -6.99, 0.1 },
        { ButterworthKind::lowPass1, 2000.0, -6.99, 0.1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        SCOPED_TRACE ((int) c.kind);
        EXPECT_NEAR (magnitudeDb (c.kind, 1000.0, c.hz), c.expectDb, c.tolerance);
    }
}

TEST (ButterworthDesign, MeasuredResponseEqualsTheDesign)
{
    for (auto kind : { ButterworthKind::highPass3, ButterworthKind::highPass1, ButterworthKind::lowPass1 })
    {
        for (double hz : { 100.0, 700.0, 1000.0, 3000.0, 12000.0 })
        {
            SCOPED_TRACE (hz);
            // A new filter for each frequency keeps the memory of the previous sine out of the
            // measurement. Its first target applies at once, so no glide is measured either.
            eq::ButterworthFilter filter;
            filter.setTarget (kind, 1000.0, rate);
            const double measured = measuredGainDb ([&filter] (routing::SSE2Buffer& b) { filter.process (b.getFrames(), b.getSize()); }, rate, hz);
            EXPECT_NEAR (measured, magnitudeDb (kind, 1000.0, hz), 0.01);
        }
    }
}

TEST (ButterworthDesign, CutoffsAtOrPastNyquistAreDesignedJustBelowIt)
{
    eq::ButterworthCoefficients atNyquist, past, below;
    // 24000 is exactly half the rate. This cutoff and the one above it must give the same set as
    // the highest cutoff allowed.
    ASSERT_TRUE (eq::butterworth::design (ButterworthKind::lowPass1, 24000.0, rate, atNyquist));
    ASSERT_TRUE (eq::butterworth::design (ButterworthKind::lowPass1, 30000.0, rate, past));
    ASSERT_TRUE (eq::butterworth::design (ButterworthKind::lowPass1, eq::butterworth::maxCutoffHz (rate), rate, below));
    EXPECT_TRUE (atNyquist == below);
    EXPECT_TRUE (past == below);
    EXPECT_TRUE (below.sections[0].isFinite());

    eq::ButterworthCoefficients untouched;
    // A zero or NaN cutoff and a zero sample rate are refused with false, not moved into range as
    // a high cutoff is.
    EXPECT_FALSE (eq::butterworth::design (ButterworthKind::highPass3, 0.0, rate, untouched));
    EXPECT_FALSE (eq::butterworth::design (ButterworthKind::highPass3, std::nan (""), rate, untouched));
    EXPECT_FALSE (eq::butterworth::design (ButterworthKind::highPass3, 1000.0, 0.0, untouched));
}

TEST (ButterworthDesign, CutoffChangesGlideOverAHundredthOfASecond)
{
    const int glide = eq::butterworth::glideLength (rate);
    // 48000 / 100 = 480 samples.
    ASSERT_EQ (glide, 480);

    for (auto kind : { ButterworthKind::highPass3, ButterworthKind::highPass1, ButterworthKind::lowPass1 })
    {
        SCOPED_TRACE ((int) kind);
        eq::ButterworthFilter filter;
        filter.setTarget (kind, 1000.0, rate);
        routing::SSE2Frame frame;
        // One frame takes up the first target, so the next setTarget is a change on a running
        // filter and has to glide.
        filter.process (&frame, 1);
        EXPECT_TRUE (filter.getCurrentCoefficients() == designed (kind, 1000.0));

        filter.setTarget (kind, 4000.0, rate);
        const auto fresh = designed (kind, 4000.0);

        // Sample k after the change uses the design at 1000 + 3000 k / 480.
        for (int k = 0; k <= glide + 5; ++k)
        {
            // Processing overwrites the frame, so it is refilled each time. Single-frame calls let
            // the coefficients be read after every sample.
            frame = { 0.1, -0.1 };
            filter.process (&frame, 1);

            // The last gliding sample, k = 479, is designed at 3993.75 Hz and must still differ.
            // From k = 480 on the set is exactly the fresh design, and the extra samples show that
            // it stays there.
            if (k < glide)
                EXPECT_FALSE (filter.getCurrentCoefficients() == fresh) << "sample " << k;
            else
                EXPECT_TRUE (filter.getCurrentCoefficients() == fresh) << "sample " << k;
        }

        EXPECT_NEAR (filter.getCurrentCutoffHz(), 4000.0, 0.0);
    }
}

TEST (ButterworthDesign, ABadInputIsForgottenAfterTheBlock)
{
    eq::ButterworthFilter filter;
    filter.setTarget (ButterworthKind::highPass3, 1000.0, rate);
    routing::SSE2Buffer bad (64);
    // One lane gets NaN and the other infinity. In a recursive filter either would circulate in
    // the memory for good, so the later measurement on the same filter succeeds only if that
    // memory was cleared.
    bad[10] = { std::nan (""), INFINITY };
    filter.process (bad.getFrames(), bad.getSize());

    const double after = measuredGainDb ([&filter] (routing::SSE2Buffer& b) { filter.process (b.getFrames(), b.getSize()); }, rate, 3000.0);
    EXPECT_NEAR (after, magnitudeDb (ButterworthKind::highPass3, 1000.0, 3000.0), 0.01);
}
