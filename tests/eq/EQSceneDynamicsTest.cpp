// SPDX-License-Identifier: GPL-3.0-or-later
// Dynamic scene bands: the proportion of the effect against a settled detector, the ratio's
// sign, the range, the response drawn for them, the detector's follower at fast attacks, the
// detector band, and dynamic bands among linear-phase groups.

#include "EqTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/dsp/BandDetector.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // measureTonesDb() plays each tone at 0.25: -12.04 dB.
    const double toneDb = 20.0 * std::log10 (0.25);

    double dbToGain (double db)         { return std::pow (10.0, db / 20.0); }
    double gainToDb (double gain)       { return 20.0 * std::log10 (gain); }

    /** A dynamic peak band with its detector 12 dB below the tone level, instant attack and the
        slowest release, so that the envelope holds 12 dB. */
    eq::EQSceneBand& dynamicPeak (eq::EQScene& scene, double gainDb, double ratio, double width = 0.0)
    {
        auto& band = addSceneBand (scene);
        setBand (band, eq::peak, 1000.0, gainDb, width);
        band.getRatioParameter().setValue (ratio);

        // The detector's parameters are reached by position, so the indices below depend on the
        // order threshold, attack, release.
        auto settings = band.getDynamics()->getDetectorParameters();
        // The tone is at -12.04 dB, so the threshold becomes -24.08 dB. Tests that use another
        // level or several tones must set it again.
        settings[0]->setValue (toneDb - 12.0);     // threshold
        settings[1]->setValue (0.0);               // attack
        settings[2]->setValue (1.0);               // release
        return band;
    }

    void useQuickLinearPhase (eq::EQScene& scene)
    {
        // Estimated plans skip the timing runs of measured ones, which keeps the tests short. The
        // setting belongs to the shared instance, not to this scene.
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
        scene.setComputeOnCallingThread (true);
        // At order 12 the tests below expect a latency of 6143 samples for each linear-phase
        // group, which is 1.5 * 4096 - 1.
        scene.setLinearPhaseOrder (12);
    }
}

TEST (EQSceneDynamics, TheProportionFollowsTheDetector)
{
    constexpr double rate = 44100.0;

    // The expected proportion is |ratio| times the 12 dB above the threshold, divided by the size
    // of the gain and held at 1. Ratio 0.5 on 12 dB gives 6 / 12 = 0.5, on 6 dB 6 / 6 = 1, and
    // ratio -0.25 on 12 dB gives 3 / 12 = 0.25.
    struct Case { const char* name; double gainDb, ratio, rangeDb; double expectedProportion; };
    const Case cases[] = {
        { "ratio 0.5 on +12: half the effect", 12.0, 0.5, 0.0, 0.5 },
        { "ratio 0.5 on +6: the full effect", 6.0, 0.5, 0.0, 1.0 },
        { "ratio -0.25 on +12: the mix the other way", 12.0, -0.25, 0.0, 0.25 },
        { "ratio -0.5 on +6: the dry signal", 6.0, -0.5, 0.0, 1.0 },
        { "range +6 on a dynamic band", 6.0, 0.5, 6.0, 1.0 },
        { "ratio 0.5 on -12", -12.0, 0.5, 0.0, 0.5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        eq::EQScene scene;
        auto& band = dynamicPeak (scene, c.gainDb, c.ratio);
        band.getRangeParameter().setValue (c.rangeDb);
        scene.prepareToPlay (rate, 512);
        ASSERT_TRUE (band.isDynamic());

        const double measured = sceneTonesDb (scene, rate, { 1000.0 }, 0.5)[0];
        // The envelope is read after the render and checked first: if it has not settled at 12 dB,
        // the proportion and the level below mean nothing.
        EXPECT_NEAR (band.getDynamics()->envelope.right, 12.0, 0.1);
        EXPECT_NEAR (band.getDynamicProportion(), c.expectedProportion, 0.01);

        const double h = dbToGain (c.gainDb);
        // With a positive ratio the proportion is the share of the filtered signal, with a
        // negative one the share of the dry signal. At +12 dB, h is 3.98: half and half gives
        // 2.49, or 7.9 dB, while ratio -0.25 keeps 0.75 of the filtered signal and gives 10.2 dB.
        const double filtered = c.ratio > 0.0 ? c.expectedProportion : 1.0 - c.expectedProportion;
        // The shares are mixed as linear amplitudes, and the range is added afterwards in dB, on
        // top of the whole mix.
        const double expected = gainToDb (filtered * h + (1.0 - filtered)) + c.rangeDb;
        EXPECT_NEAR (measured, expected, 0.2);

        // At full effect the drawn response is what sounds.
        if (c.expectedProportion == 1.0 && c.ratio > 0.0)
        {
            const double p = std::log (1000.0 / 10.0) / std::log (2200.0);
            EXPECT_NEAR (band.getResponseDb (p, true), measured, 0.05);
        }
    }
}

TEST (EQSceneDynamics, RangeCountsForDynamicBandsOnly)
{
    constexpr double rate = 44100.0;
    const double p = std::log (1000.0 / 10.0) / std::log (2200.0);

    for (bool dynamic : { false, true })
    {
        SCOPED_TRACE (dynamic);
        eq::EQScene scene;
        // A ratio of 0 is what makes the band static here; all its other settings are the same in
        // both runs. In the dynamic run the effect is full, so 6 dB of gain and 6 dB of range add
        // up to 12.
        auto& band = dynamicPeak (scene, 6.0, dynamic ? 0.5 : 0.0);
        band.getRangeParameter().setValue (6.0);
        scene.prepareToPlay (rate, 512);
        ASSERT_EQ (band.isDynamic(), dynamic);

        const double measured = sceneTonesDb (scene, rate, { 1000.0 }, 0.5)[0];
        EXPECT_NEAR (measured, dynamic ? 12.0 : 6.0, 0.05);
        EXPECT_NEAR (band.getResponseDb (p, true), measured, 0.05);
        EXPECT_NEAR (band.getResponseDb (p, false), dynamic ? 12.0 : 6.0, 0.05);
    }

    // Dynamics bypassed: a static band again.
    eq::EQScene scene;
    auto& band = dynamicPeak (scene, 6.0, 0.5);
    band.getRangeParameter().setValue (6.0);
    // The ratio stays at 0.5, so only the bypass can make the band static.
    band.getDynamicsBypassParameter().setValue (1.0);
    scene.prepareToPlay (rate, 512);
    EXPECT_FALSE (band.isDynamic());
    EXPECT_NEAR (sceneTonesDb (scene, rate, { 1000.0 }, 0.5)[0], 6.0, 0.05);
}

TEST (EQSceneDynamics, ZeroGainAndTheEnabledFlags)
{
    eq::EQScene scene;
    // Dividing the detector's 6 dB by a gain of 0 dB has no value, so the proportion needs its
    // limit here. The output stays at 0 dB for any proportion; the checks for a finite level and a
    // proportion of 1 are what show a bad division.
    auto& band = dynamicPeak (scene, 0.0, 0.5);
    scene.prepareToPlay (44100.0, 512);

    // At 0 dB the proportion is the formula's limit: full once above the threshold.
    const double measured = sceneTonesDb (scene, 44100.0, { 1000.0 }, 0.3)[0];
    EXPECT_TRUE (std::isfinite (measured));
    EXPECT_NEAR (measured, 0.0, 1e-6);
    EXPECT_NEAR (band.getDynamicProportion(), 1.0, 1e-6);

    for (auto* p : band.getDynamics()->getDetectorParameters())
        EXPECT_TRUE (p->isEnabled());

    // Without a ratio the band has no dynamics left to control, so the bypass and the detector's
    // parameters must all be disabled.
    band.getRatioParameter().setValue (0.0);
    EXPECT_FALSE (band.getDynamicsBypassParameter().isEnabled());

    for (auto* p : band.getDynamics()->getDetectorParameters())
        EXPECT_FALSE (p->isEnabled());
}

TEST (EQSceneDynamics, TheFollowerNeverOvershootsAtFastAttacks)
{
    for (double rate : { 22050.0, 44100.0, 48000.0 })
    {
        for (double attack : { 0.0, 0.001, 0.01 })
        {
            SCOPED_TRACE (juce::String (rate) + " attack " + juce::String (attack));
            const auto c = eq::banddetector::makeCoefficients (attack, 0.3, 0.1, rate);
            // A one-pole smoother whose coefficient lies in [0, 1) moves between its old value and
            // the new one without passing either. An attack of 0 and the low rate of 22050 Hz
            // press hardest on these limits.
            EXPECT_GE (c.attack, 0.0);
            EXPECT_LT (c.attack, 1.0);
            EXPECT_GE (c.release, 0.0);
            EXPECT_LT (c.release, 1.0);

            // Steps up and down, and noise, through the follower.
            const int n = 4096;
            SSE2Buffer in (n), env (n);
            juce::Random random (1);

            for (int i = 0; i < n; ++i)
            {
                // The level changes every 256 frames, 16 stretches in all. Noise of 0.02 stays
                // under the threshold of 0.1 and counts as 0 dB, while 0.9 reaches up to 19.1 dB
                // above it.
                const double level = (i / 256) % 2 == 0 ? 0.02 : 0.9;
                in[i] = { level * (random.nextDouble() * 2.0 - 1.0), level * (random.nextDouble() * 2.0 - 1.0) };
            }

            routing::SSE2Frame state;
            eq::banddetector::process (in.getFrames(), env.getFrames(), n, c, state);
            double highest = 0.0;

            for (int i = 0; i < n; ++i)
            {
                // The detector follows the louder of the two lanes, which is why both lanes of the
                // envelope must be equal.
                const double x = std::max (std::abs (in[i].right), std::abs (in[i].left)) / 0.1;
                // The bound is the highest level so far, not the current one, because a releasing
                // envelope may rightly stay above a quiet input. The floor of 1e-200 keeps the
                // logarithm finite for a silent frame.
                highest = std::max (highest, std::max (0.0, 20.0 * std::log10 (std::max (x, 1e-200))));
                ASSERT_GE (env[i].right, 0.0) << i;
                ASSERT_LE (env[i].right, highest + 1e-9) << i;
                ASSERT_EQ (env[i].right, env[i].left);
            }
        }
    }

    // A sample that is not finite counts as silence.
    routing::SSE2Frame state { 6.0, 6.0 };
    routing::SSE2Frame bad[2] = { { std::nan (""), INFINITY }, { -INFINITY, 0.0 } };
    routing::SSE2Frame env[2];
    eq::banddetector::process (bad, env, 2, eq::banddetector::makeCoefficients (0.0, 0.5, 1.0, 44100.0), state);
    EXPECT_TRUE (std::isfinite (state.right));
    EXPECT_LE (state.right, 6.0);
}

TEST (EQSceneDynamics, TheDetectorBandFollowsTheBand)
{
    eq::EQScene scene;
    auto& band = dynamicPeak (scene, 6.0, 0.5);
    auto* detector = band.getDetectorBand();
    ASSERT_NE (detector, nullptr);
    EXPECT_EQ (detector->getTypeIndex(), eq::bandPass);
    EXPECT_TRUE (detector->isExcluded());
    EXPECT_EQ (detector->getScene(), &scene);

    // The detector band must take over each value as soon as it is set, without a prepare in
    // between.
    band.getFrequencyParameter().setValue (0.3);
    band.getWidthParameter().setValue (-0.7);
    EXPECT_EQ (detector->getFrequencyParameter().getValue(), 0.3);
    EXPECT_EQ (detector->getWidthParameter().getValue(), -0.7);

    // A detector band filters what the detector hears: a tone far from the band is not
    // heard without it... and is with it removed.
    constexpr double rate = 44100.0;
    // The band moves to 4 kHz, more than five octaves above the 100 Hz tone, so the band-pass
    // should remove most of it. The envelope must end at least 6 dB below the 12 dB the same tone
    // gives unfiltered.
    setBand (band, eq::peak, 4000.0, 12.0);
    scene.prepareToPlay (rate, 512);
    sceneTonesDb (scene, rate, { 100.0 }, 0.3);
    EXPECT_LT (band.getDynamics()->envelope.right, 12.0 - 6.0);

    // Without its band-pass the detector hears the whole input, so the distant tone counts in full
    // and the envelope returns to 12 dB.
    band.setBandPassDetector (false);
    EXPECT_EQ (band.getDetectorBand(), nullptr);
    scene.prepareToPlay (rate, 512);
    sceneTonesDb (scene, rate, { 100.0 }, 0.3);
    EXPECT_NEAR (band.getDynamics()->envelope.right, 12.0, 0.1);
}

TEST (EQSceneDynamics, DynamicBandsSplitLinearPhaseGroups)
{
    constexpr double rate = 44100.0;
    eq::EQScene scene;
    useQuickLinearPhase (scene);

    auto& one = addSceneBand (scene);
    auto& two = addSceneBand (scene);
    // The dynamic band stands between linear-phase bands and is left at minimum phase itself. The
    // order of adding matters: it ends the group of one and two, and four has to start another.
    auto& three = dynamicPeak (scene, 0.0, 0.5);
    auto& four = addSceneBand (scene);

    for (auto* band : { &one, &two, &four })
        band->getLinearPhaseParameter().setValue (1.0);

    scene.prepareToPlay (rate, 512);

    // The first band of a group carries the transformer for all its members, so the one of two
    // stays off although two is a linear-phase band as well.
    EXPECT_TRUE (one.getSpectralTransformer().isEnabled());
    EXPECT_EQ (one.getSpectralTransformer().getSource(), &one);
    EXPECT_FALSE (two.getSpectralTransformer().isEnabled());
    EXPECT_FALSE (three.getSpectralTransformer().isEnabled());
    EXPECT_TRUE (four.getSpectralTransformer().isEnabled());
    EXPECT_EQ (four.getSpectralTransformer().getSource(), &four);

    // Two groups: the scene's latency is the sum, and an impulse at unity comes out there.
    ASSERT_EQ (scene.getLatencySamples(), 2 * 6143);
    // The impulse at frame 3 comes out at 3 + 12286 = 12289, well inside 20000 frames. That length
    // is also exactly 40 blocks of 500, so the copies below stay within the buffer.
    const int n = 20000;
    SSE2Buffer all (n);
    all[3] = { 1.0, 1.0 };

    for (int start = 0; start < n; start += 500)
    {
        SSE2Buffer block (500);
        std::copy (all.getFrames() + start, all.getFrames() + start + 500, block.getFrames());
        scene.process (block);
        std::copy (block.getFrames(), block.getFrames() + 500, all.getFrames() + start);
    }

    // Checking every frame, and not just the peak, also catches ringing before or after the
    // impulse and a second copy of it at a wrong delay.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (all[i].left, i == 3 + 2 * 6143 ? 1.0 : 0.0, 1e-9) << "frame " << i;

    // The groups sound as their members.
    setBand (one, eq::peak, 150.0, 5.0);
    setBand (two, eq::highShelf, 6000.0, -4.0);
    setBand (four, eq::lowShelf, 300.0, 3.0);
    scene.prepareToPlay (rate, 512);
    const std::vector<double> tones { 50.0, 150.0, 1000.0, 8000.0 };
    // The settling time is 40960 frames, more than three times the latency of 12286, so the
    // measurement starts after the delayed tones have come through both groups.
    const auto measured = sceneTonesDb (scene, rate, tones, (6.0 * 6144 + 4096) / rate);

    for (size_t t = 0; t < tones.size(); ++t)
    {
        double expected = 0.0;

        // Bands in series multiply their magnitudes, so their dB values add. The dynamic band has
        // 0 dB of gain and contributes nothing.
        for (auto* band : { &one, &two, &four })
            expected += gainToDb (band->getMagnitude (tones[t]));

        EXPECT_NEAR (measured[t], expected, 0.05) << tones[t];
    }
}

TEST (EQSceneDynamics, ADynamicLinearPhaseBandShowsNoComb)
{
    constexpr double rate = 44100.0;
    eq::EQScene scene;
    useQuickLinearPhase (scene);
    auto& band = dynamicPeak (scene, 12.0, 0.5, 1.5);
    band.getLinearPhaseParameter().setValue (1.0);

    // Three tones of 0.25 peak together at 0.75: put that 12 dB above the threshold.
    band.getDynamics()->getDetectorParameters()[0]->setValue (gainToDb (0.75) - 12.0);
    // With the band-pass in place the tones at 100 Hz and 5 kHz would reach the detector weakened,
    // and the peak of 0.75 that the threshold is built on would not occur.
    band.setBandPassDetector (false);
    scene.prepareToPlay (rate, 512);
    EXPECT_EQ (band.getLatencySamples(), 6143);

    const std::vector<double> tones { 100.0, 1000.0, 5000.0 };
    const auto measured = sceneTonesDb (scene, rate, tones, (3.0 * 6144 + 8192) / rate);
    // The expected levels use the proportion actually reached, since the envelope of three tones
    // varies a little around 12 dB.
    const double proportion = band.getDynamicProportion();
    EXPECT_NEAR (proportion, 0.5, 0.05);

    for (size_t t = 0; t < tones.size(); ++t)
    {
        SCOPED_TRACE (tones[t]);
        // This plain sum holds only if the dry part is delayed as much as the filtered part. A dry
        // part arriving 6143 samples early would add with a different phase at each tone and move
        // the levels apart. At 1 kHz a proportion of 0.5 gives about 7.9 dB.
        const double h = band.getMagnitude (tones[t]);
        EXPECT_NEAR (measured[t], gainToDb (proportion * h + (1.0 - proportion)), 0.1);
    }
}
