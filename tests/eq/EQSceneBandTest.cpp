// SPDX-License-Identifier: GPL-3.0-or-later
// The scene band measured through a scene: the channel matrix, the minimum-phase magnitude
// over types, gains, widths, scales and rates, the Q rules, the design glide, Butterworth
// bands, and the response the editors draw.

#include "EqTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/dsp/ChannelMatrix.h"

#include "fx/FxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    /** The time constant of the slower pole of a section: its transient decays with it. */
    double decaySeconds (const eq::BiquadCoefficients& c, double rate)
    {
        // The poles are the roots of z^2 + a1 z + a2, so a negative discriminant means a complex
        // conjugate pair.
        const double discriminant = c.a1 * c.a1 - 4.0 * c.a2;
        double radius = 0.0;

        // The product of a conjugate pair is a2, the square of their common radius, so its root is
        // enough. Real poles can differ, and the one farther from zero decays last.
        if (discriminant < 0.0)
            radius = std::sqrt (c.a2);
        else
            radius = std::max (std::abs ((-c.a1 + std::sqrt (discriminant)) / 2.0), std::abs ((-c.a1 - std::sqrt (discriminant)) / 2.0));

        // A pole of radius r decays as r^n and falls to 1/e after -1 / ln r samples: 0.999 gives
        // about 1000 samples, or 23 ms at 44100 Hz. A radius of 0 has no tail and would break the
        // logarithm. The result is a decay time only for a radius below 1.
        return radius > 0.0 ? -1.0 / std::log (radius) / rate : 0.0;
    }

    /** The steady level in dB of one lane of a 1 kHz sine whose lanes are given (right, left). */
    double laneGainDb (eq::EQScene& scene, double rate, double rightAmplitude, double leftAmplitude, bool leftLane)
    {
        // One second of signal, so the first three quarters are left for the filter to settle.
        const int n = (int) rate;
        SSE2Buffer b (n);
        const double w = 2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;

        for (int i = 0; i < n; ++i)
            b[i] = { rightAmplitude * std::sin (w * i), leftAmplitude * std::sin (w * i) };

        scene.process (b);

        // The last 0.25 s is 250 whole periods.
        const int start = n - n / 4;
        // Correlating with a complex exponential at 1 kHz gives one bin of a Fourier transform.
        // Over whole periods a constant offset and the harmonics cancel, and taking the magnitude
        // later drops the filter's phase shift.
        std::complex<double> out;

        for (int i = start; i < n; ++i)
            out += (leftLane ? b[i].left : b[i].right) * std::complex<double> (std::cos (w * i), -std::sin (w * i));

        // A sine of amplitude a correlated over N frames gives a N / 2: 0.5 over 11025 frames is
        // 2756.25. The lane being measured needs an amplitude other than 0, since this is the
        // divisor below.
        const double in = std::abs (leftLane ? leftAmplitude : rightAmplitude) * (n - start) / 2.0;
        return 20.0 * std::log10 (std::abs (out) / in);
    }
}

TEST (EQSceneBand, ChannelMatrix)
{
    constexpr double rate = 44100.0;

    // The amplitudes are listed right before left, like the lanes of a frame. Equal lanes hold no
    // side part and opposite lanes no mid part, so a mid or side band must raise both lanes by its
    // full 12 dB. The case for all channels uses unequal lanes, each judged against its own
    // amplitude.
    struct Case { int channel; double right, left; double expectRightDb, expectLeftDb; };
    const Case cases[] = {
        { eq::leftChannel, 0.5, 0.5, 0.0, 12.0 },
        { eq::rightChannel, 0.5, 0.5, 12.0, 0.0 },
        { eq::midChannel, 0.5, 0.5, 12.0, 12.0 },
        { eq::sideChannel, 0.5, -0.5, 12.0, 12.0 },
        { eq::allChannels, 0.5, 0.25, 12.0, 12.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        eq::EQScene scene;
        auto& band = addSceneBand (scene);
        setBand (band, eq::peak, 1000.0, 12.0);
        band.getChannelParameter().setValue (c.channel);
        scene.prepareToPlay (rate, 512);

        EXPECT_NEAR (laneGainDb (scene, rate, c.right, c.left, false), c.expectRightDb, 0.01);
        scene.prepareToPlay (rate, 512);
        EXPECT_NEAR (laneGainDb (scene, rate, c.right, c.left, true), c.expectLeftDb, 0.01);
    }

    // The lane a left or right band leaves alone is passed exactly; a mid band passes a pure
    // side signal and a side band a pure mid signal within rounding.
    struct Untouched { int channel; double rightSign, leftSign; };

    // Each signal holds nothing in the channel its band works on. For the left band the signs 1
    // and 0 put the noise in the right lane and leave the left one silent, so whatever comes out
    // different was changed by mistake.
    for (auto u : { Untouched { eq::leftChannel, 1.0, 0.0 }, Untouched { eq::rightChannel, 0.0, 1.0 },
                    Untouched { eq::midChannel, 1.0, -1.0 }, Untouched { eq::sideChannel, 1.0, 1.0 } })
    {
        SCOPED_TRACE (u.channel);
        eq::EQScene scene;
        auto& band = addSceneBand (scene);
        setBand (band, eq::peak, 1000.0, 12.0);
        band.getChannelParameter().setValue (u.channel);
        scene.prepareToPlay (rate, 512);

        auto in = makeNoise (4096, 0.5, 3);
        // Both lanes come from the left lane of the noise, which makes them exactly equal or
        // exactly opposite. Both reads happen before the assignment overwrites the frame.
        for (int i = 0; i < in.getSize(); ++i)
            in[i] = { u.rightSign * in[i].left, u.leftSign * in[i].left };

        // The scene processes in place, so the input is kept apart for the comparison.
        auto out = copyOf (in);
        scene.process (out);
        EXPECT_LE (maxDifference (in, out), 1e-15);
    }

    // At gain 0 every channel returns its input.
    for (int channel = 0; channel <= 4; ++channel)
    {
        SCOPED_TRACE (channel);
        eq::EQScene scene;
        auto& band = addSceneBand (scene);
        setBand (band, eq::peak, 1000.0, 0.0);
        band.getChannelParameter().setValue (channel);
        scene.prepareToPlay (rate, 512);

        auto in = makeNoise (4096, 0.5, 5);
        auto out = copyOf (in);
        scene.process (out);
        EXPECT_LE (maxDifference (in, out), 1e-15);
    }
}

/** The minimum-phase path over types, gains and widths, one test per rate and scene scale. */
class EQSceneBandMagnitude : public ::testing::TestWithParam<std::tuple<double, double>> {};

// Walks 8 types, 4 gains, 3 widths and 3 frequencies, 288 settings for each rate and scale,
// through a single scene. Each setting is prepared afresh, then tones sent through the scene are
// compared with the magnitude the band computes from its design.
TEST_P (EQSceneBandMagnitude, MinimumPhaseMagnitudeEqualsTheDesign)
{
    // These are parameter values, not dB. For a peak, 0.5 means half the scene's scale, 7.5 dB at
    // 15 and 24 dB at 48; a low-pass takes its Q from the same parameter.
    const double gains[] = { -1.0, -0.5, 0.5, 1.0 };
    const double widths[] = { -1.0, 0.0, 1.0 };
    const auto [rate, scaleDb] = GetParam();

    eq::EQScene scene;
    scene.getScaleParameter().setValue (scaleDb);
    auto& band = addSceneBand (scene);

    for (int type = 0; type <= 7; ++type)
        for (double g : gains)
            for (double width : widths)
                for (double f0 : { 100.0, 1000.0, 10000.0 })
                {
                    band.getTypeParameter().setValue (type);
                    band.getGainParameter().setValue (g);
                    band.getWidthParameter().setValue (width);
                    band.getFrequencyParameter().setValue (band.getFrequencyParameter().frequencyToValue (f0));
                    scene.prepareToPlay (rate, 4096);

                    // Twelve time constants shrink the transient to e^-12, about -104 dB, far
                    // below the 0.01 dB tolerance. A time constant of 10 ms gives 0.17 s. The cap
                    // of 6 s bounds the run time for very narrow low bands.
                    const double settle = std::min (6.0, 0.05 + 12.0 * decaySeconds (band.getCoefficients(), rate));
                    // Two octaves below, at and above the band's frequency, which covers both
                    // skirts and the centre.
                    const std::vector<double> tones { f0 / 4.0, f0, f0 * 4.0 };
                    const auto measured = sceneTonesDb (scene, rate, tones, settle);

                    for (size_t t = 0; t < tones.size(); ++t)
                    {
                        // A tone without a measured level is left out. At 44100 Hz the upper tone
                        // of the 10 kHz band would be 40 kHz, beyond half the rate.
                        if (std::isnan (measured[t]))
                            continue;

                        // The magnitude is linear, and a zero becomes minus infinity here. The
                        // test below is written as a negation so that NaN, which fails every
                        // comparison, also takes the "deep" branch.
                        const double expected = 20.0 * std::log10 (band.getMagnitude (tones[t]));
                        SCOPED_TRACE (juce::String ("type ") + juce::String (type) + " gain " + juce::String (g)
                                      + " width " + juce::String (width) + " f0 " + juce::String (f0)
                                      + " at " + juce::String (tones[t]));

                        // At a notch's zero the formula's terms cancel: only "deep" counts.
                        if (! (expected > -60.0))
                            EXPECT_LT (measured[t], -60.0);
                        else
                            EXPECT_NEAR (measured[t], expected, 0.01);
                    }
                }
}

// The values combine to four instances, in the order of the tuple: rate first, then scale.
INSTANTIATE_TEST_SUITE_P (RatesAndScales, EQSceneBandMagnitude,
                          ::testing::Combine (::testing::Values (44100.0, 96000.0), ::testing::Values (15.0, 48.0)));

TEST (EQSceneBand, QRules)
{
    eq::EQScene scene;
    auto& band = addSceneBand (scene);
    scene.prepareToPlay (44100.0, 512);
    // Pins the default scale before any Q is compared, so a changed default is reported here and
    // not as a wrong Q.
    ASSERT_EQ (scene.getScaleDb(), 15.0);

    band.getTypeParameter().setValue (eq::lowPass);
    band.getGainParameter().setValue (0.0);
    EXPECT_NEAR (band.getQ(), 1.0, 1e-12);
    band.getGainParameter().setValue (0.5);
    EXPECT_NEAR (band.getQ(), 10.0, 1e-9);
    // With this switch on, the same gain of 0.5 gives a Q of 1 in place of 10. It is put back to 0
    // because the peak checks below expect it off.
    scene.getScaleQParameter().setValue (1.0);
    EXPECT_NEAR (band.getQ(), 1.0, 1e-9);
    scene.getScaleQParameter().setValue (0.0);

    band.getTypeParameter().setValue (eq::peak);
    band.getWidthParameter().setValue (0.0);
    // At boost ratio 1 the sign of the gain moves Q in opposite directions: +0.5 gives 0.1 and
    // -0.5 gives its reciprocal, 10.
    band.getBoostRatioParameter().setValue (1.0);
    band.getGainParameter().setValue (0.5);
    EXPECT_NEAR (band.getQ(), 0.1, 1e-12);
    band.getGainParameter().setValue (-0.5);
    EXPECT_NEAR (band.getQ(), 10.0, 1e-9);

    // The Q that the design uses is the one the rules give.
    EXPECT_NEAR (band.getQFactor(), 10.0, 1e-9);
}

TEST (EQSceneBand, TheDesignGlidesFrameByFrame)
{
    for (double rate : { 44100.0, 88200.0 })
    {
        SCOPED_TRACE (rate);
        eq::EQScene scene;
        auto& band = addSceneBand (scene);
        setBand (band, eq::peak, 1000.0, 0.0);
        scene.prepareToPlay (rate, 512);

        // Blocks of a single frame let the test read the filter's A after every step of the glide.
        SSE2Buffer one (1);
        // One frame at 0 dB brings the filter to exactly A = 1, the starting point the prediction
        // below relies on.
        scene.process (one);
        EXPECT_EQ (band.getFilterState().filter.A, 1.0);

        // The parameter is a fraction of the scale, so 12 dB at 15 is 0.8. A is 10^(dB / 40), here
        // about 1.995.
        band.getGainParameter().setValue (12.0 / scene.getScaleDb());
        const double target = band.getA();
        ASSERT_NEAR (target, std::pow (10.0, 12.0 / 40.0), 1e-12);

        // Frame n moves A to target + (1 - target)(1 - u)^n; it is taken as the band's once
        // within 1e-8.
        const double u = 44100.0 / rate * 0.001;
        // Solves |1 - target| (1 - u)^n = 1e-8 for n. At 44100 Hz, u is 0.001 and the result is
        // 18407; at 88200 Hz, u is halved and it is about twice that.
        const int predicted = (int) std::ceil (std::log (1e-8 / std::abs (1.0 - target)) / std::log (1.0 - u));
        int reached = -1;

        // The bound ends the loop if the glide does not arrive; reached then stays -1 and the
        // check after the loop fails.
        for (int n = 0; n < 3 * predicted && reached < 0; ++n)
        {
            scene.process (one);

            // Exact equality is meant: the approach alone only comes closer, and the final step
            // must store the target itself.
            if (band.getFilterState().filter.A == target)
                reached = n;
        }

        EXPECT_NEAR (reached, predicted, 1);

        // Fixed counts back up the formula, which shares its assumptions with the code. Both rates
        // come to about 0.42 s, so the glide lasts equally long at either one.
        if (rate == 44100.0)
            EXPECT_NEAR (reached, 18400, 50);
        else
            EXPECT_NEAR (reached, 36800, 100);

        // From then on the frames use the band's own design.
        EXPECT_TRUE (band.getFilterState().isSettledAt ({ band.getCoefficients(), band.getW0(), band.getA(), band.getQFactor(), eq::peak }));
    }
}

TEST (EQSceneBand, ButterworthBands)
{
    constexpr double rate = 48000.0;
    eq::EQScene scene;
    auto& band = addSceneBand (scene);
    setBand (band, eq::highPass6, 1000.0, 0.0);
    scene.prepareToPlay (rate, 512);

    // The band draws and sounds the Butterworth design.
    for (int type : { eq::highPass18, eq::highPass6, eq::lowPass6 })
    {
        SCOPED_TRACE (type);
        band.getTypeParameter().setValue (type);
        scene.prepareToPlay (rate, 512);
        // A Butterworth filter of any order is at half power at its cutoff, 10 log10 (0.5) = -3.01
        // dB, so one value serves the 18 and 6 dB types alike.
        EXPECT_NEAR (20.0 * std::log10 (band.getMagnitude (1000.0)), -3.01, 0.05);

        const std::vector<double> tones { 250.0, 500.0, 2000.0 };
        const auto measured = sceneTonesDb (scene, rate, tones, 0.1);

        for (size_t t = 0; t < tones.size(); ++t)
            EXPECT_NEAR (measured[t], 20.0 * std::log10 (band.getMagnitude (tones[t])), 0.01);
    }

    // A type 9 band glides its cutoff over 480 samples.
    band.getTypeParameter().setValue (eq::highPass6);
    // Preparing and running one frame at 1 kHz puts the filter in motion first, so the new
    // frequency has to be glided to.
    scene.prepareToPlay (rate, 512);
    SSE2Buffer one (1);
    scene.process (one);
    band.getFrequencyParameter().setValue (band.getFrequencyParameter().frequencyToValue (2000.0));
    eq::ButterworthCoefficients fresh;
    // The target is designed from the frequency the parameter reports, not from a literal 2000.
    // The comparison below is exact, and the round trip through the parameter value may round.
    ASSERT_TRUE (eq::butterworth::design (eq::ButterworthKind::highPass1, band.getFrequencyParameter().getFrequencyHz(), rate, fresh));

    // At 48000 Hz, 480 samples are 10 ms. Frames 0 to 479 must still differ from the final design
    // and frames 480 and 481 must match it, so arriving early fails as well as arriving late.
    for (int k = 0; k <= 481; ++k)
    {
        scene.process (one);
        EXPECT_EQ (band.getButterworthFilter().getCurrentCoefficients() == fresh, k >= 480) << "sample " << k;
    }
}

TEST (EQSceneBand, ResponseForTheEditors)
{
    eq::EQScene scene;
    auto& band = addSceneBand (scene);
    setBand (band, eq::peak, 1000.0, 6.0);
    scene.prepareToPlay (44100.0, 512);

    // Position p lies on the scene's range, 10 Hz to 22 kHz.
    const double p = std::log (1000.0 / 10.0) / std::log (2200.0);
    // p is ln 100 / ln 2200, about 0.598, the logarithmic position of 1000 Hz. For a static band
    // both forms of the response must agree.
    EXPECT_NEAR (band.getResponseDb (p, false), 6.0, 1e-6);
    EXPECT_NEAR (band.getResponseDb (p, true), 6.0, 1e-6);

    // A static band's range is neither drawn nor applied.
    band.getRangeParameter().setValue (6.0);
    // A range that counted would show as 12 dB here.
    EXPECT_NEAR (band.getResponseDb (p, false), 6.0, 1e-6);
    EXPECT_NEAR (sceneTonesDb (scene, 44100.0, { 1000.0 }, 0.2)[0], 6.0, 0.01);

    // A notch at its centre draws -1000.
    setBand (band, eq::notch, 1000.0, 0.0);
    scene.prepareToPlay (44100.0, 512);
    // The limit is looser than -1000 because p reaches 1000 Hz through logarithms and may miss the
    // zero by a rounding error.
    EXPECT_LT (band.getResponseDb (p, false), -100.0);
}

TEST (EQSceneBand, GainTextAndDefaults)
{
    eq::EQScene scene;
    auto& band = addSceneBand (scene);
    scene.getScaleParameter().setValue (24.0);

    // The reader turns dB text into a parameter value using the scene's scale: "12" at a scale of
    // 24 is 0.5.
    auto* reader = band.getGainParameter().getTextReader();
    ASSERT_NE (reader, nullptr);
    EXPECT_NEAR (reader->getValueForText (band.getGainParameter(), "12"), 0.5, 1e-12);
    band.getGainParameter().setValue (0.25);
    // Text that is not a number keeps the current value. It is 0.25 here so that neither 0 nor the
    // earlier 0.5 could pass for it.
    EXPECT_NEAR (reader->getValueForText (band.getGainParameter(), "loud"), 0.25, 1e-12);

    // A band outside any scene has its own limits: 15 dB of gain range and a lowest frequency of
    // 20 Hz, where a band in the scene starts at 10 Hz.
    eq::EQSceneBand alone (false);
    EXPECT_EQ (alone.getGainParameter().getTextReader()->getValueForText (alone.getGainParameter(), "12"), 0.0);
    EXPECT_EQ (alone.getGainRangeDb(), 15.0);
    EXPECT_EQ (alone.getMinFrequency(), 20.0);
    EXPECT_EQ (band.getMinFrequency(), 10.0);
    EXPECT_EQ (band.getMaxFrequency(), 22000.0);

    // Parameters after the band's five, and their looks.
    juce::StringArray names;
    // The names are joined in list order, so the checks below fail on a moved parameter as well as
    // on a renamed one.
    for (auto* p : band.getParameters())
        names.add (p->getName());

    EXPECT_TRUE (names.joinIntoString (" ").startsWith ("freq gain Q type gainQinteraction linearPhase bypassDynamics boostRatio"));
    EXPECT_TRUE (names.joinIntoString (" ").endsWith ("ratio range") || names.joinIntoString (" ").endsWith ("release range"));
    EXPECT_EQ (band.getLinearPhaseParameter().getStyleName(), "phaseFlip");
    EXPECT_EQ (band.getLinearPhaseParameter().getOption (0)->getName(), "minimal phase");
    EXPECT_EQ (band.getLinearPhaseParameter().getOption (1)->getIconName(), "linphase");
    EXPECT_EQ (band.getBoostRatioParameter().getDisplayText(), "boost ratio");
    EXPECT_EQ (band.getDynamicsBypassParameter().getStyleName(), "dynamicsBypass");

    // Enabled flags follow the type.
    band.getTypeParameter().setValue (eq::lowPass);
    EXPECT_FALSE (band.getWidthParameter().isEnabled());
    EXPECT_FALSE (band.getBoostRatioParameter().isEnabled());
    band.getTypeParameter().setValue (eq::peak);
    EXPECT_TRUE (band.getWidthParameter().isEnabled());
    EXPECT_TRUE (band.getGainQInteractionParameter().isEnabled());

    // Resetting brings the defaults back as one undo step.
    core::TarqHistory history;
    // Both values are set without the history, so the reset is the only step it holds, and a
    // single undo must bring back gain and type together.
    band.getGainParameter().setValue (0.5);
    band.getTypeParameter().setValue (eq::highShelf);
    band.resetToDefaults (&history);
    EXPECT_EQ (band.getGainParameter().getValue(), 0.0);
    EXPECT_EQ (band.getTypeParameter().getValue(), 0.0);
    // Resetting the parameters must leave the detector band in place.
    EXPECT_NE (band.getDetectorBand(), nullptr);
    history.undo();
    EXPECT_EQ (band.getGainParameter().getValue(), 0.5);
    EXPECT_EQ (band.getTypeParameter().getValue(), (double) eq::highShelf);
}
