// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ scene: its power, solo and processing order, the scene parameters and their flags,
// the parameter source, linear-phase groups measured through the scene (level, delay and the
// latency it reports), and its XML.

#include "EqTestHelpers.h"
#include "routing/RoutingTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include "fx/FxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // Compares exactly, with no tolerance. Buffers of different sizes differ, and a NaN equals
    // nothing, so a buffer that holds one is not even identical to its own copy.
    bool identical (const SSE2Buffer& a, const SSE2Buffer& b)
    {
        if (a.getSize() != b.getSize())
            return false;

        for (int i = 0; i < a.getSize(); ++i)
            if (a[i].left != b[i].left || a[i].right != b[i].right)
                return false;

        return true;
    }

    /** Plans at once, and every hop on the calling thread: measurements do not wait for
        workers and come out the same every run. */
    void useQuickLinearPhase (eq::EQScene& scene)
    {
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
        scene.setComputeOnCallingThread (true);
        // Order 12 is what the latency of 6143 in these tests belongs to: 2^12 = 4096, and 6143 is
        // one less than one and a half times that.
        scene.setLinearPhaseOrder (12);
    }

    /** Where an impulse at frame 0 comes out (the largest frame), over n frames in blocks. */
    int impulseDelay (eq::EQScene& scene, int n, int blockSize)
    {
        // One buffer serves as input and output: each stretch is copied out, rendered in place and
        // written back, so later input is still untouched when its turn comes. n must be larger
        // than the delay expected, or the impulse never comes out.
        SSE2Buffer all (n);
        all[0] = { 1.0, 1.0 };
        SSE2Buffer block (blockSize);

        for (int start = 0; start < n; start += blockSize)
        {
            // The last block is cut to what is left: 12000 frames in blocks of 256 end with one of
            // 224.
            const int length = std::min (blockSize, n - start);
            block.setSizeWithinCapacity (length);
            std::copy (all.getFrames() + start, all.getFrames() + start + length, block.getFrames());
            scene.process (block);
            std::copy (block.getFrames(), block.getFrames() + length, all.getFrames() + start);
        }

        // Only the left channel is searched, and the comparison is strict, so the first of several
        // equal peaks wins and a silent output gives 0.
        int peak = 0;

        for (int i = 1; i < n; ++i)
            if (std::abs (all[i].left) > std::abs (all[peak].left))
                peak = i;

        return peak;
    }

    // Lists the direct children in document order. A parameter element is written with its name,
    // as in "parameter:gain", because the tag alone would not tell parameters apart.
    juce::StringArray childTags (const juce::XmlElement& element)
    {
        juce::StringArray tags;

        for (auto* child : element.getChildIterator())
            tags.add (child->getTagName() + (child->hasTagName ("parameter") ? ":" + child->getStringAttribute ("name") : juce::String()));

        return tags;
    }
}

//==============================================================================
TEST (EQScene, PowerSoloAndOrder)
{
    // The three bands are identical, so only the addresses in the list of active bands tell which
    // ones play and in which order.
    eq::EQScene scene;
    auto& a = addSceneBand (scene);
    auto& b = addSceneBand (scene);
    auto& c = addSceneBand (scene);

    for (auto* band : { &a, &b, &c })
        setBand (*band, eq::peak, 1000.0, 12.0);

    scene.prepareToPlay (44100.0, 256);

    // Bands are processed from the last one added to the first.
    const auto active = scene.getActiveBands();
    ASSERT_EQ (active.size(), 3);
    EXPECT_EQ (active[0], &c);
    EXPECT_EQ (active[1], &b);
    EXPECT_EQ (active[2], &a);

    // Solo works by shortening the list of active bands. The others keep their settings, as the
    // gain of the first shows: 12 dB at a scale of 15 is still 12 / 15.
    b.setSoloed (true);
    ASSERT_EQ (scene.getActiveBands().size(), 1);
    EXPECT_EQ (scene.getActiveBands()[0], &b);
    EXPECT_EQ (a.getGainParameter().getValue(), 12.0 / 15.0);
    b.setSoloed (false);
    c.setMuted (true);
    EXPECT_EQ (scene.getActiveBands().size(), 2);
    c.setMuted (false);
    EXPECT_EQ (scene.getActiveBands().size(), 3);

    // Off: no bands, no saturation; only the scene band's step, which leaves the block.
    for (auto* s : { &scene.getInputSaturator(), &scene.getOutputSaturator() })
    {
        // Both saturators are set up to change the signal, so that an untouched block proves they
        // were passed over and not merely idle.
        s->getTypeParameter().setValue (1.0);
        s->getMixParameter().setValue (1.0);
    }

    // Despite its name this parameter is a power switch: 0 turns the scene off and 1 turns it on.
    scene.getBypassParameter().setValue (0.0);
    EXPECT_TRUE (scene.getActiveBands().isEmpty());
    auto in = makeNoise (1024, 0.5, 1);
    auto out = copyOf (in);
    scene.process (out);
    EXPECT_TRUE (identical (in, out));

    scene.getBypassParameter().setValue (1.0);
    EXPECT_EQ (scene.getActiveBands().size(), 3);
    // The buffer still equals the input after the pass with the power off, so it can be rendered
    // again and compared with the same original.
    scene.process (out);
    EXPECT_FALSE (identical (in, out));
}

TEST (EQScene, ParametersFlagsAndTexts)
{
    // A freshly built scene is read first, so the first half pins down the defaults; the second
    // half changes one parameter at a time and follows the enabled flags.
    eq::EQScene scene;
    EXPECT_EQ (scene.getName(), "scene");
    EXPECT_EQ (scene.getBypassParameter().getStyleName(), "power");
    EXPECT_EQ (scene.getBypassParameter().getDisplayText(), "global enabled");
    EXPECT_EQ (scene.getScaleParameter().getStyleName(), "eqGain");
    EXPECT_EQ (scene.getScaleParameter().getValue(), 15.0);
    EXPECT_EQ (scene.getDriveParameter().getStyleName(), "saturation");
    EXPECT_EQ (scene.getSaturationParameter().getStyleName(), "saturationBypass");
    EXPECT_EQ (scene.getBypassEqParameter().getStyleName(), "bypassCurve");
    EXPECT_EQ (scene.getInputSaturator().getTypeParameter().getStyleName(), "inputSaturation");
    EXPECT_EQ (scene.getOutputSaturator().getTypeParameter().getStyleName(), "outputSaturation");
    EXPECT_EQ (scene.getMainParameters().size(), 7);
    EXPECT_EQ (scene.getListenSwitches().getAllSwitch().getValue(), 1.0);
    // The scene's own band is separate from the bands a user adds: a band-pass that starts out
    // muted and excluded.
    EXPECT_EQ (scene.getSceneBand().getTypeIndex(), eq::bandPass);
    EXPECT_TRUE (scene.getSceneBand().isMuted());
    EXPECT_TRUE (scene.getSceneBand().isExcluded());
    EXPECT_EQ (scene.getGainRange(), 15.0);
    EXPECT_EQ (scene.getTopFrequency(), 22000.0);
    EXPECT_EQ (scene.getFrequencyRatio(), 2205.0);
    EXPECT_EQ (scene.frequencies.size(), 13);

    // Saturation is enabled while it is not bypassed, has drive and the scene is on; the curve
    // while it is not bypassed, the scene is on and the scale is not 0.
    EXPECT_FALSE (scene.getSaturationParameter().isEnabled());
    // Drive alone switches the flag over, as the bypass is still off and the power on.
    scene.getDriveParameter().setValue (0.5);
    EXPECT_TRUE (scene.getSaturationParameter().isEnabled());
    EXPECT_TRUE (scene.getDriveParameter().isEnabled());
    // The value 1 means bypassed here, and it disables the drive parameter even though the drive
    // is still 0.5.
    scene.getSaturationParameter().setValue (1.0);
    EXPECT_FALSE (scene.getDriveParameter().isEnabled());

    EXPECT_TRUE (scene.getBypassEqParameter().isEnabled());
    scene.getScaleParameter().setValue (0.0);
    EXPECT_FALSE (scene.getScaleParameter().isEnabled());
    // The scale goes back to 15 first, so that the power switch is the only reason for the curve
    // to be disabled.
    scene.getScaleParameter().setValue (15.0);
    scene.getBypassParameter().setValue (0.0);
    EXPECT_FALSE (scene.getBypassEqParameter().isEnabled());
}

TEST (EQScene, ParameterSourceWalksTheBands)
{
    eq::EQScene scene;
    auto& a = addSceneBand (scene);
    auto& b = addSceneBand (scene);
    // Taken from a band and not written as a number, so the test holds when a band gains or loses
    // a parameter.
    const int perBand = a.getParameterList().getNumParameters();

    // The index runs through the bands in the order they were added, unlike processing, which goes
    // backwards: the first index past the first band's parameters is the second band's frequency.
    // Indices outside the range on either side give a null pointer.
    ASSERT_EQ (scene.getNumParameters(), 2 * perBand);
    EXPECT_EQ (scene.getParameter (0), &a.getFrequencyParameter());
    EXPECT_EQ (scene.getParameter (perBand - 1), a.getParameterList().getParameterAt (perBand - 1));
    EXPECT_EQ (scene.getParameter (perBand), &b.getFrequencyParameter());
    EXPECT_EQ (scene.getParameter (2 * perBand), nullptr);
    EXPECT_EQ (scene.getParameter (-1), nullptr);
}

TEST (EQScene, InstanceFilterAndMinimumPhaseQueries)
{
    eq::EQScene scene;
    useQuickLinearPhase (scene);
    // With no bands at all, all three answers are false.
    EXPECT_FALSE (scene.needsInstanceFilter (false));
    EXPECT_FALSE (scene.needsInstanceFilter (true));
    EXPECT_FALSE (scene.hasMinimumPhaseBand());

    auto& band = addSceneBand (scene);
    scene.prepareToPlay (44100.0, 256);
    EXPECT_TRUE (scene.hasMinimumPhaseBand());
    EXPECT_FALSE (scene.needsInstanceFilter (true));

    // The answer changes with the parameter at once, without a new preparation.
    band.getLinearPhaseParameter().setValue (1.0);
    EXPECT_FALSE (scene.hasMinimumPhaseBand());
    EXPECT_FALSE (scene.needsInstanceFilter (true));

    // Back to minimum phase while its filter runs: it still runs for the instance.
    band.getLinearPhaseParameter().setValue (0.0);
    EXPECT_TRUE (scene.hasMinimumPhaseBand());
    EXPECT_TRUE (scene.needsInstanceFilter (false));
    EXPECT_TRUE (scene.needsInstanceFilter (true));

    // A new preparation drops the filter that was kept running for a band no longer in linear
    // phase.
    scene.prepareToPlay (44100.0, 256);
    EXPECT_FALSE (scene.needsInstanceFilter (true));
}

//==============================================================================
TEST (EQScene, LinearPhaseGroupsSoundAsTheirMembers)
{
    // Several linear-phase bands share one filter. The test checks which band owns it, that the
    // delay is paid only once, and that the shared filter sounds like its members one after the
    // other.
    constexpr double rate = 44100.0;
    eq::EQScene scene;
    useQuickLinearPhase (scene);

    auto& one = addSceneBand (scene);
    auto& two = addSceneBand (scene);
    auto& minimum = addSceneBand (scene);
    auto& four = addSceneBand (scene);
    setBand (one, eq::peak, 200.0, 6.0);
    setBand (two, eq::highShelf, 4000.0, -9.0);
    // Stands between the linear-phase bands and stays in minimum phase, yet does not split them
    // into two groups.
    setBand (minimum, eq::peak, 1000.0, 3.0);
    setBand (four, eq::lowShelf, 100.0, 4.0);

    for (auto* band : { &one, &two, &four })
        band->getLinearPhaseParameter().setValue (1.0);

    scene.prepareToPlay (rate, 512);

    // One run, not interrupted by a dynamic band: the first band's filter renders it.
    EXPECT_TRUE (one.getSpectralTransformer().isEnabled());
    EXPECT_FALSE (two.getSpectralTransformer().isEnabled());
    EXPECT_FALSE (four.getSpectralTransformer().isEnabled());
    EXPECT_EQ (one.getSpectralTransformer().getSource(), &one);
    // The latency of a single filter, although three bands are in linear phase.
    EXPECT_EQ (scene.getLatencySamples(), 6143);

    const std::vector<double> tones { 50.0, 200.0, 1000.0, 4000.0, 12000.0 };
    // The last argument is 22528 frames turned into seconds, about 0.51, which is more than three
    // times the latency.
    const auto measured = sceneTonesDb (scene, rate, tones, (3.0 * 6144 + 4096) / rate);

    for (size_t t = 0; t < tones.size(); ++t)
    {
        SCOPED_TRACE (tones[t]);
        double expected = 0.0;

        // Bands in series multiply their magnitudes, so their decibels add up. The minimum-phase
        // band belongs in the sum because the tones pass through it as well.
        for (auto* band : { &one, &two, &minimum, &four })
            expected += 20.0 * std::log10 (band->getMagnitude (tones[t]));

        EXPECT_NEAR (measured[t], expected, 0.05);
    }
}

TEST (EQScene, AnImpulseComesOutAtTheReportedLatency)
{
    // The bands keep their initial settings, which leave the level alone, so any difference from a
    // pure delay comes from the filter's block handling.
    eq::EQScene scene;
    useQuickLinearPhase (scene);
    auto& a = addSceneBand (scene);
    auto& b = addSceneBand (scene);
    auto& c = addSceneBand (scene);

    for (auto* band : { &a, &b, &c })
        band->getLinearPhaseParameter().setValue (1.0);

    scene.prepareToPlay (44100.0, 300);
    ASSERT_EQ (scene.getLatencySamples(), 6143);

    // At unity the impulse comes out exactly, whatever the block size.
    for (int blockSize : { 300, 1, 1000, 4097 })
    {
        SCOPED_TRACE (blockSize);
        // Prepared anew for each size, so that nothing of the previous run is left in the delay.
        // The prepared size stays at 300, which makes 1000 and 4097 longer than announced.
        scene.prepareToPlay (44100.0, 300);
        const int n = 14000;
        SSE2Buffer all (n);
        // The impulse sits at frame 5 and must come out at 5 + 6143 = 6148, well within the 14000
        // frames.
        all[5] = { 1.0, 1.0 };

        for (int start = 0; start < n; start += blockSize)
        {
            // Cuts the last block short: with 4097, three full blocks cover 12291 frames and 1709
            // remain.
            const int length = std::min (blockSize, n - start);
            SSE2Buffer block (length);
            std::copy (all.getFrames() + start, all.getFrames() + start + length, block.getFrames());
            scene.process (block);
            std::copy (block.getFrames(), block.getFrames() + length, all.getFrames() + start);
        }

        double worst = 0.0;

        // Measured against the ideal output, 1 at frame 6148 and 0 everywhere else, so a wrong
        // delay, an echo and a wrong level all show up in the one number.
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (all[i].left - (i == 5 + 6143 ? 1.0 : 0.0)));

        EXPECT_LT (worst, 1e-12);
    }
}

TEST (EQScene, SwitchingToLinearPhaseOrANewSizeWhileItSoundsLeavesNoGap)
{
    // Two edits that call for a new filter during playback. linearAtStart tells whether the band
    // already runs through one before the edit.
    struct Case { const char* name; bool linearAtStart; std::function<void (eq::EQScene&, eq::EQSceneBand&)> edit; };

    const Case cases[] = {
        { "a band switched to linear phase", false, [] (auto&, auto& band) { band.getLinearPhaseParameter().setValue (1.0); } },
        { "a new DFT size", true, [] (auto& scene, auto&) { scene.setLinearPhaseOrder (13); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        eq::EQScene scene;
        useQuickLinearPhase (scene);
        auto& band = addSceneBand (scene);
        setBand (band, eq::peak, 1000.0, 6.0);
        band.getLinearPhaseParameter().setValue (c.linearAtStart ? 1.0 : 0.0);
        scene.prepareToPlay (44100.0, 256);

        // A steady tone through the scene; the edit comes while it sounds.
        const int total = 80000, edit = 80 * 256;
        SSE2Buffer block (256);
        std::vector<double> left;

        // 80000 is not a multiple of 256, so 313 blocks are rendered and the vector ends up with
        // 80128 frames, enough for the loops below that stop at total.
        for (int start = 0; start < total; start += 256)
        {
            // Only block starts are compared, so the edit has to lie on a multiple of 256; 80 x
            // 256 = 20480 does.
            if (start == edit)
                c.edit (scene, band);

            for (int i = 0; i < 256; ++i)
            {
                // The phase comes from the absolute frame number, so the input runs on without a
                // jump across blocks and across the edit.
                const double v = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 150.0 * (start + i) / 44100.0);
                block[i] = { v, v };
            }

            scene.process (block);
            left.insert (left.end(), { block[0].left });

            for (int i = 1; i < 256; ++i)
                left.push_back (block[i].left);
        }

        // Once the tone sounds (after the latency of a filter there from the start), never a
        // run of silence longer than a zero crossing, and at the end the tone at its level
        // through the band.
        int longest = 0;

        // Starting at 8192 skips the silence of the first 6143 frames in the case that begins in
        // linear phase.
        for (int i = 8192, run = 0; i < total; ++i)
        {
            // Counts neighbouring frames that are nearly zero and starts over at any louder one.
            // The tone moves by about 0.01 a frame where it crosses zero, so it stays below 0.001
            // for one frame at most, whereas a filter starting empty would leave a run of
            // thousands.
            run = std::abs (left[(size_t) i]) < 1.0e-3 ? run + 1 : 0;
            longest = std::max (longest, run);
        }

        EXPECT_LT (longest, 10);

        double peak = 0.0;
        // The last 4096 frames hold almost 14 periods of the tone, so the largest sample comes
        // very close to its true amplitude.
        for (int i = total - 4096; i < total; ++i)
            peak = std::max (peak, std::abs (left[(size_t) i]));

        EXPECT_NEAR (peak, 0.5 * band.getMagnitude (150.0), 0.01);
    }
}

TEST (EQScene, LatencyAndDelayAgreeWhenABandLeavesLinearPhase)
{
    // Compares the latency the scene reports with the delay an impulse really has, at each stage.
    // The two must change together, or a host that compensates for the reported value would play
    // the scene out of time.
    eq::EQScene scene;
    useQuickLinearPhase (scene);
    auto& band = addSceneBand (scene);
    band.getLinearPhaseParameter().setValue (1.0);
    scene.prepareToPlay (44100.0, 256);
    ASSERT_EQ (scene.getLatencySamples(), 6143);

    // Must exist before the edit, so that the change message the edit sends is counted.
    test::ChangeCounter changes (scene);
    band.getLinearPhaseParameter().setValue (0.0);
    EXPECT_GT (changes.pumpAndCount(), 0);

    // Until the next preparation it keeps reporting the latency, and keeps the delay.
    EXPECT_EQ (band.getLatencySamples(), 6143);
    EXPECT_EQ (scene.getLatencySamples(), 6143);
    EXPECT_EQ (impulseDelay (scene, 12000, 256), 6143);

    // Only the preparation removes the delay, and the report drops to 0 with it.
    scene.prepareToPlay (44100.0, 256);
    EXPECT_EQ (scene.getLatencySamples(), 0);
    EXPECT_EQ (impulseDelay (scene, 2000, 256), 0);

    // A linear-phase band whose channel is switched off keeps its delay too.
    band.getLinearPhaseParameter().setValue (1.0);
    scene.prepareToPlay (44100.0, 256);
    // Turns processing off for all channels, so the band is no longer heard. The delay stays,
    // which keeps the timing the same when the switch goes back on.
    scene.getProcSwitches().getAllSwitch().setValue (0.0);
    EXPECT_FALSE (band.isAudible());
    EXPECT_EQ (scene.getLatencySamples(), 6143);
    EXPECT_EQ (impulseDelay (scene, 12000, 256), 6143);
}

TEST (EQScene, MutingAGroupsHeadLeavesTheOthersFiltering)
{
    constexpr double rate = 44100.0;
    eq::EQScene scene;
    useQuickLinearPhase (scene);
    auto& head = addSceneBand (scene);
    auto& other = addSceneBand (scene);
    setBand (head, eq::peak, 300.0, 9.0);
    setBand (other, eq::peak, 3000.0, -6.0);

    for (auto* band : { &head, &other })
        band->getLinearPhaseParameter().setValue (1.0);

    scene.prepareToPlay (rate, 512);
    ASSERT_TRUE (head.getSpectralTransformer().isEnabled());
    ASSERT_FALSE (other.getSpectralTransformer().isEnabled());

    // The group forms again at once, without a preparation: the next band takes over as head with
    // its own filter, and the latency stays the same.
    head.setMuted (true);
    EXPECT_TRUE (other.getSpectralTransformer().isEnabled());
    EXPECT_EQ (other.getSpectralTransformer().getSource(), &other);
    EXPECT_EQ (scene.getLatencySamples(), 6143);

    const auto measured = sceneTonesDb (scene, rate, { 300.0, 3000.0 }, (3.0 * 6144 + 4096) / rate);
    // At 300 Hz the muted head's 9 dB must be gone, leaving only what the other band does that far
    // from its centre.
    EXPECT_NEAR (measured[0], 20.0 * std::log10 (other.getMagnitude (300.0)), 0.05);
    EXPECT_NEAR (measured[1], -6.0, 0.05);

    // Unmuted, the head renders the group again.
    head.setMuted (false);
    EXPECT_TRUE (head.getSpectralTransformer().isEnabled());
    EXPECT_FALSE (other.getSpectralTransformer().isEnabled());
    EXPECT_EQ (scene.getLatencySamples(), 6143);
}

//==============================================================================
TEST (EQScene, XmlNames)
{
    // Pins the tags, attribute names and child order of the written form, so that a renamed or
    // moved element is noticed.
    eq::EQScene scene;
    useQuickLinearPhase (scene);
    auto& band = addSceneBand (scene);
    band.getLinearPhaseParameter().setValue (1.0);
    scene.getDriveParameter().setValue (0.5);

    juce::XmlElement parent ("parent");
    scene.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "eqscene");
    EXPECT_EQ (element->getStringAttribute ("type"), "eqscene");

    // The order counts as well as the names. The input saturator's tag has a prefix and the output
    // saturator's has none, which is how the two are told apart.
    EXPECT_EQ (childTags (*element).joinIntoString (" "),
               "eqsceneband selecteditems procchannelswitches viewchannelswitches listenchannelswitches "
               "parameter:bypassEq parameter:saturation parameter:scale parameter:scaleQ "
               "inputsaturationmultifxchainelement multifxchainelement parameter:gain parameter:bypass parameter:gaining");

    auto* switches = element->getChildByName ("viewchannelswitches");
    ASSERT_NE (switches, nullptr);
    EXPECT_EQ (childTags (*switches).joinIntoString (" "),
               "parameter:viewall parameter:viewmid parameter:viewside parameter:viewleft parameter:viewright "
               "parameter:msRatio parameter:radioMode parameter:followMaster");

    auto* bandElement = element->getChildByName ("eqsceneband");
    ASSERT_NE (bandElement, nullptr);
    EXPECT_EQ (bandElement->getStringAttribute ("typename"), "EQBand");
    EXPECT_EQ (bandElement->getStringAttribute ("bandPassDetector"), "1");
    EXPECT_EQ (bandElement->getStringAttribute ("externalsidechain"), "0");
    EXPECT_TRUE (bandElement->hasAttribute ("sidechainsource"));

    const auto bandChildren = childTags (*bandElement);
    EXPECT_TRUE (bandChildren.contains ("parameter:ratio"));
    // Found by its name attribute and not by its tag. It lists the parameters a second time:
    // ratio, for one, is also a direct child of the band.
    auto* parameters = bandElement->getChildByAttribute ("name", "parameters");
    ASSERT_NE (parameters, nullptr);
    const auto listed = childTags (*parameters).joinIntoString (" ");

    for (auto* name : { "parameter:linearPhase", "parameter:bypassDynamics", "parameter:ratio", "parameter:boostRatio", "parameter:range" })
        EXPECT_TRUE (listed.contains (name)) << name;
}

TEST (EQScene, RoundTripRendersTheSameNumbers)
{
    constexpr double rate = 48000.0;
    // Used only on the original, so the second scene can get these values from nowhere but the
    // XML.
    auto build = [] (eq::EQScene& scene)
    {
        useQuickLinearPhase (scene);
        const int types[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

        for (int i = 0; i < (int) std::size (types); ++i)
        {
            auto& band = addSceneBand (scene);
            // Each band differs in type, frequency, gain and the last argument. For i = 4 that is
            // about 501 Hz, +6 dB and -0.1; for i = 10 about 12096 Hz, still below half the rate.
            setBand (band, types[i], 60.0 * std::pow (1.7, i), (i % 2 == 0 ? 1.0 : -1.0) * (2.0 + i), 0.1 * i - 0.5);
            band.getChannelParameter().setValue (i % 5);
            // The remainders by 5, 3 and 4 mix the channel, linear phase and dynamics differently
            // from band to band. Band 9, for example, is both linear phase and dynamic, as 9 % 3 =
            // 0 and 9 % 4 = 1.
            band.getLinearPhaseParameter().setValue (i % 3 == 0 ? 1.0 : 0.0);
            band.getBoostRatioParameter().setValue (0.2);
            band.getRatioParameter().setValue (i % 4 == 1 ? 0.5 : 0.0);
            band.getRangeParameter().setValue (i % 4 == 1 ? 3.0 : 0.0);

            // One band goes without a detector band, so that both states have to survive the trip
            // through the XML.
            if (i == 4)
                band.setBandPassDetector (false);
        }

        scene.getScaleParameter().setValue (24.0);
        scene.getScaleQParameter().setValue (0.25);
        scene.getGainParameter().setValue (-3.0);
        scene.getInputSaturator().getMixParameter().setValue (0.3);
        scene.getOutputSaturator().getTypeParameter().setValue (1.0);
        scene.getOutputSaturator().getMixParameter().setValue (0.2);
    };

    eq::EQScene original;
    build (original);

    juce::XmlElement parent ("parent");
    original.addToXml (parent, 0);

    eq::EQScene restored;
    // The transform order and the thread mode are set by hand on this scene too, so that both
    // render under the same conditions.
    useQuickLinearPhase (restored);
    restored.restoreFromXml (parent, 0, nullptr);
    // Stops the test if bands are missing, before the lines below reach for items by index.
    ASSERT_EQ (restored.getNumItems(), original.getNumItems());
    EXPECT_EQ (restored.getTypedItem (4)->getDetectorBand(), nullptr);
    EXPECT_NE (restored.getTypedItem (3)->getDetectorBand(), nullptr);

    original.prepareToPlay (rate, 512);
    restored.prepareToPlay (rate, 512);
    EXPECT_EQ (restored.getLatencySamples(), original.getLatencySamples());

    for (int i = 0; i < original.getNumItems(); ++i)
    {
        auto px = original.getTypedItem (i)->getParameters(), py = restored.getTypedItem (i)->getParameters();
        ASSERT_EQ (px.size(), py.size());

        // Exact equality: writing a value as text and reading it back must not lose a single
        // digit.
        for (int k = 0; k < px.size(); ++k)
            EXPECT_EQ (px[k]->getValue(), py[k]->getValue()) << "band " << i << " " << px[k]->getName();
    }

    auto a = makeNoise (30000, 0.5, 7);
    auto b = copyOf (a);
    original.process (a);
    restored.process (b);
    // Sample for sample the same, which can be asked for because both scenes compute every hop on
    // the calling thread and no worker's timing plays a part.
    EXPECT_TRUE (identical (a, b));

    // What is written again is what was read.
    juce::XmlElement again ("parent");
    restored.addToXml (again, 0);
    auto* first = parent.getFirstChildElement();
    auto* second = again.getFirstChildElement();
    second->setAttribute ("id", first->getStringAttribute ("id"));
    EXPECT_EQ (childTags (*first), childTags (*second));
}

TEST (EQScene, AnUnprefixedSaturatorRestoresBoth)
{
    juce::XmlElement parent ("parent");
    {
        // This scene is gone before the restoring starts; the XML is all that is left of it.
        eq::EQScene scene;
        scene.getOutputSaturator().getTypeParameter().setValue (1.0);
        scene.getOutputSaturator().getMixParameter().setValue (0.7);
        scene.addToXml (parent, 0);
    }

    auto* element = parent.getFirstChildElement();
    // Leaves a document with only the unprefixed saturator element. The second argument deletes
    // the removed element as well, since the parent no longer owns it.
    element->removeChildElement (element->getChildByName ("inputsaturationmultifxchainelement"), true);

    eq::EQScene restored;
    restored.restoreFromXml (parent, 0, nullptr);

    // With the prefixed element absent, the unprefixed one supplies both saturators, so the input
    // takes on the output's type and mix as well.
    for (auto* s : { &restored.getInputSaturator(), &restored.getOutputSaturator() })
    {
        EXPECT_EQ (s->getTypeParameter().getValue(), 1.0);
        EXPECT_NEAR (s->getMixParameter().getValue(), 0.7, 1e-12);
    }

    juce::XmlElement written ("parent");
    restored.addToXml (written, 0);
    // Saving writes the prefixed element again, so from then on the two saturators are stored
    // separately.
    EXPECT_NE (written.getFirstChildElement()->getChildByName ("inputsaturationmultifxchainelement"), nullptr);
}

TEST (EQScene, ARestoredBandWithoutDetectorLosesItsDetectorBand)
{
    // Built with true, the band starts out with a detector band.
    eq::EQSceneBand band (true);
    ASSERT_NE (band.getDetectorBand(), nullptr);
    juce::XmlElement element ("band");
    band.writeXmlAttributes (element, 0);
    // Replaces the "1" just written, as if the band had been saved without a detector.
    element.setAttribute ("bandPassDetector", "0");

    eq::EQSceneBand restored (true);
    // The constructor has already made a detector band here, so reading has to take it away, not
    // merely refrain from making one.
    restored.readXmlAttributes (element, 0, nullptr);
    EXPECT_EQ (restored.getDetectorBand(), nullptr);
}
