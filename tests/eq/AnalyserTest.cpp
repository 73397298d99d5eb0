// SPDX-License-Identifier: GPL-3.0-or-later
// Analyser settings, the stereo analyser's ring and spectra (known sines at their bins, the
// packed layout, the four channels), channels, the analyser list, and the audio thread's push.

#include "routing/RoutingTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/StereoAnalyzer.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    void useQuickPlans()
    {
        // Each test that asks a renderer for spectra calls this first, so that planning a
        // transform of up to 16,384 points costs little time. The flags go to the shared wrapper
        // instance and are not put back afterwards.
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
    }

    /** Frames (right, left) of cosines or sines of bin k of an n-point analysis. */
    SSE2Buffer binWave (int numFrames, int bin, int n, double rightAmplitude, double leftAmplitude, bool sine)
    {
        // The frequency is given by bin and not in hertz: w is the phase step per frame, so n
        // frames hold exactly `bin` whole periods. A window of n such frames has no leakage, and
        // that is why the tests can demand near-zero values at the other bins.
        SSE2Buffer b (numFrames);
        const double w = 2.0 * juce::MathConstants<double>::pi * bin / n;

        for (int i = 0; i < numFrames; ++i)
        {
            const double v = sine ? std::sin (w * i) : std::cos (w * i);
            // A frame is filled right channel first, then left; swapping the two would swap
            // channels 0 and 1 of the spectra.
            b[i] = { rightAmplitude * v, leftAmplitude * v };
        }

        return b;
    }
}

//==============================================================================
TEST (AnalyserSettings, ParametersAndQueries)
{
    eq::AnalyserSettings s;
    struct Row { core::Parameter* p; const char* name; double min, max, def; };
    // The rows point into s, so each check reads the live parameter. The last check in the loop
    // requires a new settings object to start at its defaults.
    const Row rows[] = {
        { &s.getReleaseParameter(), "release", 0.0, 1.0, 0.5 },
        { &s.getCenterParameter(), "center", -150.0, 150.0, 45.0 },
        { &s.getRangeParameter(), "range", 0.1, 140.0, 60.0 },
        { &s.getSlopeParameter(), "slope", -20.0, 20.0, 4.5 },
        { &s.getSmoothParameter(), "smooth", 0.0, 1.0, 0.0 },
        { &s.getOrderParameter(), "order", 1.0, 16.0, 14.0 },
        { &s.getRefreshRateParameter(), "refreshRate", 1.0, 100.0, 20.0 },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        EXPECT_EQ (r.p->getName(), r.name);
        EXPECT_EQ (r.p->getMinimum(), r.min);
        EXPECT_EQ (r.p->getMaximum(), r.max);
        EXPECT_EQ (r.p->getDefaultValue(), r.def);
        EXPECT_EQ (r.p->getValue(), r.def);
    }

    EXPECT_EQ (s.getReleaseParameter().getStyleName(), "release");
    EXPECT_EQ (s.getCenterParameter().getStyleName(), "offset");
    EXPECT_EQ (s.getRangeParameter().getStyleName(), "gainRange");
    EXPECT_EQ (s.getSmoothParameter().getStyleName(), "smooth");
    EXPECT_EQ (s.getRefreshRateParameter().getStyleName(), "fps");
    EXPECT_EQ (s.getOrderParameter().getDisplayText(), "DFT size");
    EXPECT_EQ (s.getRefreshRateParameter().getDisplayText(), "analyser refresh rate");
    // For id 0 these three parameters answer the width of their range: 150 - (-150) = 300 for
    // center, 140 - 0.1 = 139.9 for range and 20 - (-20) = 40 for slope. Only 139.9 needs a
    // tolerance, because 0.1 has no exact binary form.
    EXPECT_EQ (s.getCenterParameter().getValueForId (0), 300.0);
    EXPECT_NEAR (s.getRangeParameter().getValueForId (0), 139.9, 1e-12);
    EXPECT_EQ (s.getSlopeParameter().getValueForId (0), 40.0);
    EXPECT_TRUE (s.getOrderParameter().isInteger());

    juce::StringArray options;
    for (auto* o : s.getOrderParameter().getOptions())
        options.add (o->getName());

    // The option values are orders, the names are the sizes they give: option 0 holds 8 and reads
    // 2^8 = 256. The menu starts at order 8, although the parameter itself goes down to 1.
    EXPECT_EQ (options.joinIntoString (" "), "256 512 1024 2048 4096 8192 16384 32768 65536");
    EXPECT_EQ (s.getOrderParameter().getOption (0)->getValue(), 8.0);

    s.getOrderParameter().setValue (10.0);
    EXPECT_EQ (s.getDFTSize(), 1024);
    // Order 2 is below the smallest menu entry and must still be honoured: 2^2 = 4 points.
    s.getOrderParameter().setValue (2.0);
    EXPECT_EQ (s.getDFTSize(), 4);

    // The top frequency is half the rate. Until a rate is set the rate reads -1, hence -0.5; code
    // that uses this value has to expect a negative one.
    EXPECT_EQ (s.getTopFrequency(), -0.5);

    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        s.setSampleRate (rate);
        EXPECT_EQ (s.getTopFrequency(), rate / 2);
    }

    EXPECT_EQ (s.getFrequencyRatio(), 2205.0);
    s.getSmoothParameter().setValue (0.5);
    // Release still has its default of 0.5, so both factors come from a setting of 0.5, and
    // 0.5^0.1 = 0.93303 fits both expectations.
    EXPECT_NEAR (s.getSmoothFactor(), 0.933, 0.0005);
    EXPECT_NEAR (s.getReleaseFactor(), std::pow (0.5, 0.1), 1e-12);
    EXPECT_EQ (s.getGainRange(), 60.0);
}

TEST (AnalyserSettings, Smoothing)
{
    eq::AnalyserSettings s;
    // A flat curve with a single dip at index 4. The symmetric shape shows whether smoothing
    // spreads equally to both sides.
    float curve[9] = { 100, 100, 100, 100, 0, 100, 100, 100, 100 };

    s.getSmoothParameter().setValue (0.0);
    float unchanged[9];
    std::copy (curve, curve + 9, unchanged);
    // smooth works in place, so every case runs on its own copy and `curve` stays as the
    // reference.
    s.smooth (unchanged, 9);
    EXPECT_TRUE (std::equal (curve, curve + 9, unchanged));

    s.getSmoothParameter().setValue (0.5);
    float half[9];
    std::copy (curve, curve + 9, half);
    s.smooth (half, 9);
    // The dip keeps its depth, and the values next to it are pulled down. With a factor of 0.933
    // the neighbour becomes 0.933 * 0 + 0.067 * 100 = 6.7, and the next one 0.933 * 6.7 + 6.7,
    // about 12.9. Equal results at 3 and 5, and at 2 and 6, show that the curve is smoothed in
    // both directions.
    EXPECT_EQ (half[4], 0.0f);
    EXPECT_NEAR (half[3], 6.7f, 0.05f);
    EXPECT_NEAR (half[5], 6.7f, 0.05f);
    EXPECT_NEAR (half[2], 12.9f, 0.1f);
    EXPECT_NEAR (half[6], 12.9f, 0.1f);

    // At full smoothing nothing of the higher values is let back in, so the lowest value spreads
    // over the whole curve in both directions.
    s.getSmoothParameter().setValue (1.0);
    float flat[9];
    std::copy (curve, curve + 9, flat);
    s.smooth (flat, 9);

    for (float y : flat)
        EXPECT_EQ (y, 0.0f);
}

TEST (AnalyserSettings, XmlMessagesAndPeakResets)
{
    eq::AnalyserSettings s;
    s.getRangeParameter().setValue (80.0);
    s.getOrderParameter().setValue (12.0);
    s.getRefreshRateParameter().setValue (30.0);
    // The sample rate and the peak reset are set here only to show that they are not stored: the
    // XML must not contain 48000, and the restored object must report a rate of -1 and a count of
    // 0.
    s.setSampleRate (48000.0);
    s.requestPeakReset();

    juce::XmlElement parent ("parent");
    s.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "analysersettings");
    EXPECT_EQ (element->getStringAttribute ("type"), "analysersettings");

    juce::StringArray names;
    for (auto* child : element->getChildIterator())
        if (child->hasTagName ("parameter"))
            names.add (child->getStringAttribute ("name"));

    // This fixes both the set and the order of the stored parameters.
    EXPECT_EQ (names.joinIntoString (" "), "release center range slope smooth order refreshRate");
    EXPECT_FALSE (element->toString().contains ("48000"));

    eq::AnalyserSettings restored;
    restored.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (restored.getRangeParameter().getValue(), 80.0);
    EXPECT_EQ (restored.getOrderParameter().getValue(), 12.0);
    EXPECT_EQ (restored.getRefreshRateParameter().getValue(), 30.0);
    EXPECT_EQ (restored.getSampleRate(), -1.0);
    EXPECT_EQ (restored.getPeakResetCount(), 0);

    // Hostile values: clamped, or the default kept.
    for (auto* child : element->getChildIterator())
    {
        // The edits change the same tree that was restored above, so the next object reads the
        // altered values while the other parameters stay as they were written.
        if (child->getStringAttribute ("name") == "range")
            child->setAttribute ("value", "1e9");
        if (child->getStringAttribute ("name") == "order")
            child->setAttribute ("value", "nan");
    }

    eq::AnalyserSettings hostile;
    hostile.restoreFromXml (parent, 0, nullptr);
    // 1e9 is a number and is clamped to the maximum of 140. "nan" cannot be clamped, so order
    // keeps its default of 14 and does not fall back to the 12 that was stored before.
    EXPECT_EQ (hostile.getRangeParameter().getValue(), 140.0);
    EXPECT_EQ (hostile.getOrderParameter().getValue(), 14.0);

    // A change of range or order: one change message; each reset request one more count.
    test::ChangeCounter messages (s);
    // Pumping first delivers whatever is still pending, so that the count starts from zero.
    messages.pumpAndCount();
    messages.count = 0;
    s.getRangeParameter().setValue (90.0);
    // The count runs on from call to call: 1 after the range, 2 after the order, and still 2 after
    // the slope, which sends no message.
    EXPECT_EQ (messages.pumpAndCount(), 1);
    s.getOrderParameter().setValue (13.0);
    EXPECT_EQ (messages.pumpAndCount(), 2);
    s.getSlopeParameter().setValue (3.0);
    EXPECT_EQ (messages.pumpAndCount(), 2);

    const int before = s.getPeakResetCount();
    s.requestPeakReset();
    s.requestPeakReset();
    EXPECT_EQ (s.getPeakResetCount(), before + 2);
    // Only a lower bound is checked, because change messages sent close together may be merged:
    // two requests must add two to the reset count but perhaps only one message.
    EXPECT_GE (messages.pumpAndCount(), 3);
}

//==============================================================================
TEST (StereoAnalyzer, RingAndChannelSwitches)
{
    eq::AnalyserSettings settings;
    eq::StereoAnalyzer analyser (&settings);
    EXPECT_EQ (analyser.getNumChannels(), 4);
    // The name "all" leads to the mid switch, not to the one from getAllSwitch. Channels find
    // their switch by name, so this decides when a channel called "all" is active.
    EXPECT_EQ (analyser.getChannelSwitches().getSwitch ("all"), &analyser.getChannelSwitches().getMidSwitch());
    EXPECT_EQ (analyser.getChannelSwitches().getMidSwitch().getValue(), 1.0);
    EXPECT_TRUE (analyser.getChannelSwitches().areAllOn());
    EXPECT_EQ (analyser.getChannelColour (0), eq::ChannelSwitches::getChannelColourByIndex (0));

    // 70,000 frames leave the newest 65,536, read oldest first.
    SSE2Buffer frames (70000);
    // Each frame carries its own index, negated on the left, so a lost, repeated or misplaced
    // frame and a channel swap would all show.
    for (int i = 0; i < frames.getSize(); ++i)
        frames[i] = { (double) i, -(double) i };

    // Two pushes of different length make the second one run past the end of the ring: 30000 +
    // 40000 is 4464 more than 65536. The oldest frame left is therefore number 4464.
    analyser.push (frames.getFrames(), 30000);
    analyser.push (frames.getFrames() + 30000, 40000);
    SSE2Buffer out (eq::StereoAnalyzer::ringSize);
    // The size of the buffer passed in decides how many frames are read; the last element is the
    // newest frame.
    analyser.readLatestFrames (out);

    for (int i = 0; i < out.getSize(); ++i)
    {
        ASSERT_EQ (out[i].right, (double) (70000 - 65536 + i));
        ASSERT_EQ (out[i].left, -(double) (70000 - 65536 + i));
    }

    // A block longer than the ring leaves its newest frames.
    SSE2Buffer huge (eq::StereoAnalyzer::ringSize + 10);
    for (int i = 0; i < huge.getSize(); ++i)
        huge[i] = { (double) i, 0.0 };

    // The block has 65546 frames, so its first 10 cannot be kept. Of the three frames read back
    // the newest is 65545 and the oldest 65543.
    analyser.push (huge);
    SSE2Buffer last (3);
    analyser.readLatestFrames (last);
    EXPECT_EQ (last[2].right, (double) (huge.getSize() - 1));
    EXPECT_EQ (last[0].right, (double) (huge.getSize() - 3));

    // An order change clears the ring.
    settings.getOrderParameter().setValue (12.0);
    // The read follows the order change directly, with no message pumped, so the clearing must not
    // depend on the message loop. Without it the newest frame would still be 65545.
    analyser.readLatestFrames (last);
    EXPECT_EQ (last[2].right, 0.0);

    // Non-finite samples are kept as silence.
    routing::SSE2Frame bad[3] = { { std::nan (""), 1.0 }, { INFINITY, -INFINITY }, { 0.5, 0.25 } };
    analyser.push (bad, 3);
    analyser.readLatestFrames (last);
    // Each sample is judged by itself: the NaN on the right becomes 0 while the 1.0 on the left of
    // the same frame survives.
    EXPECT_EQ (last[0].right, 0.0);
    EXPECT_EQ (last[0].left, 1.0);
    EXPECT_EQ (last[1].right, 0.0);
    EXPECT_EQ (last[1].left, 0.0);
    EXPECT_EQ (last[2].right, 0.5);

    // The property section.
    EXPECT_EQ (analyser.getPropertySectionName(), "Analyzer");
    auto rows = analyser.getPropertyComponents();
    EXPECT_EQ (rows.size(), 1);

    // The components are handed over to the caller, who has to delete them.
    for (auto* r : rows)
        delete r;
}

TEST (StereoAnalyzer, SpectraSizesAndTheirLayout)
{
    useQuickPlans();
    eq::AnalyserSettings settings;
    eq::StereoAnalyzer analyser (&settings);
    eq::StereoAnalyzerRenderer renderer (&settings);
    renderer.setAnalyzer (&analyser);

    // Attaching an analyser is not enough: until something is pushed the spectra have no channels,
    // and readers must cope with that.
    EXPECT_EQ (renderer.getSpectra().getNumChannels(), 0);

    // 10 frames at order 14: a window of 16,384 frames with 16,374 zeros.
    SSE2Buffer ten (10);
    for (int i = 0; i < 10; ++i)
        ten[i] = { 0.0, 1.0 };

    analyser.push (ten);
    const auto& spectra = renderer.getSpectra();
    ASSERT_EQ (spectra.getNumChannels(), 4);
    ASSERT_EQ (spectra.getNumSamples(), 16384);
    // Bin 0 is the sum of the window divided by its size, with no weighting of the frames: ten
    // ones give 10 / 16384, about 0.00061.
    EXPECT_NEAR (spectra.getSample (0, 0), 10.0 / 16384.0, 1e-9);

    // No new push: no second transform.
    const int transforms = renderer.getTransformCount();
    // The transform count must stay where it is when spectra are asked for again without new
    // frames, so repeated calls cost no further transform.
    renderer.getSpectra();
    renderer.getSpectra();
    EXPECT_EQ (renderer.getTransformCount(), transforms);

    // Orders 2 and 1 give 4 and 2 points, the smallest windows tried here, both shorter than the
    // ten frames pushed. Each pass adds exactly one transform.
    for (int order : { 2, 1 })
    {
        SCOPED_TRACE (order);
        settings.getOrderParameter().setValue (order);
        analyser.push (ten);
        EXPECT_EQ (renderer.getSpectra().getNumSamples(), 1 << order);
        EXPECT_EQ (renderer.getTransformCount(), transforms + (order == 2 ? 1 : 2));
    }

    // A constant 1 on the left only.
    settings.getOrderParameter().setValue (10.0);
    // 2048 frames fill the 1024-point window completely, so the mean is 1 and not a fraction as
    // with the ten frames above.
    SSE2Buffer constant (2048);
    for (int i = 0; i < constant.getSize(); ++i)
        constant[i] = { 0.0, 1.0 };

    analyser.push (constant);
    const auto& c = renderer.getSpectra();
    ASSERT_EQ (c.getNumSamples(), 1024);
    // Channel 0 is the left input, 1 the right, 2 the sum and 3 left minus right. Sum and
    // difference are not halved, so a signal on one side appears in both at full level.
    EXPECT_NEAR (c.getSample (0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR (c.getSample (1, 0), 0.0f, 1e-6f);
    EXPECT_NEAR (c.getSample (2, 0), 1.0f, 1e-6f);
    EXPECT_NEAR (c.getSample (3, 0), 1.0f, 1e-6f);

    // A constant has energy in bin 0 only, so every other slot, real or imaginary, must be zero in
    // all four channels.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 1; i < 1024; ++i)
            ASSERT_NEAR (c.getSample (ch, i), 0.0f, 1e-6f) << ch << " " << i;

    // An order change zeroes the ring: the next spectra have the new size and start silent.
    settings.getOrderParameter().setValue (11.0);
    analyser.push (ten);
    const auto& after = renderer.getSpectra();
    EXPECT_EQ (after.getNumSamples(), 2048);
    // If the earlier frames had survived the order change, the 2048-point window would be full of
    // ones and this value would be 1, not about 0.0049.
    EXPECT_NEAR (after.getSample (0, 0), 10.0 / 2048.0, 1e-7);

    // Bad samples give finite spectra.
    routing::SSE2Frame bad[4] = { { std::nan (""), INFINITY }, { -INFINITY, 0.0 }, { 1.0, std::nan ("") }, { 0.0, 0.0 } };
    analyser.push (bad, 4);
    const auto& finite = renderer.getSpectra();

    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < finite.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (finite.getSample (ch, i)));
}

TEST (StereoAnalyzer, KnownSinesAtTheirBins)
{
    useQuickPlans();
    const int n = 16384;

    struct Case { double rate; int bin; double amplitude; };

    // The transform works in bins and does not depend on the rate. Bin 372 at 44100 Hz, 743 at
    // 22050 Hz and 171 at 96000 Hz all lie near 1 kHz, so bins computed with a fixed rate would
    // miss.
    for (auto c : { Case { 44100.0, 372, 0.5 }, Case { 44100.0, 1000, 0.25 }, Case { 22050.0, 743, 0.8 }, Case { 96000.0, 171, 0.3 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " bin " + juce::String (c.bin));
        // The settings are declared first because the analyser and the renderer both hold a
        // pointer to them; locals are destroyed in reverse order, so the settings go last.
        eq::AnalyserSettings settings;
        settings.setSampleRate (c.rate);
        eq::StereoAnalyzer analyser (&settings);
        eq::StereoAnalyzerRenderer renderer (&settings);
        renderer.setAnalyzer (&analyser);
        const double a = c.amplitude;

        // f = k rate / n lies on bin k.
        const double hz = c.bin * c.rate / n;
        EXPECT_NEAR (hz * n / c.rate, (double) c.bin, 1e-9);

        // A cosine on the left only.
        analyser.push (binWave (n, c.bin, n, 0.0, a, false));
        const auto& cosine = renderer.getSpectra();
        ASSERT_EQ (cosine.getNumSamples(), n);
        // A real cosine splits evenly between bin k and its mirror image, and the packed layout
        // keeps only one of the two: amplitude 0.5 reads as 0.25. Real parts sit at index k,
        // imaginary parts at n / 2 + k, so the slot checked next must be empty for a cosine.
        EXPECT_NEAR (cosine.getSample (0, c.bin), a / 2, 1e-6);
        EXPECT_NEAR (cosine.getSample (0, n / 2 + c.bin), 0.0, 1e-6);

        for (int i = 0; i < n; ++i)
        {
            if (i != c.bin)
            {
                ASSERT_LT (std::abs (cosine.getSample (0, i)), 1e-6) << i;
            }

            ASSERT_NEAR (cosine.getSample (1, i), 0.0, 1e-9) << i;
            // Exact equality is right here: the right input is all zeros, and adding or
            // subtracting zero leaves the left spectrum unchanged.
            ASSERT_EQ (cosine.getSample (2, i), cosine.getSample (0, i));
            ASSERT_EQ (cosine.getSample (3, i), cosine.getSample (0, i));
        }

        // The same sine: the imaginary part, negative as the wrapper's sign gives it.
        analyser.push (binWave (n, c.bin, n, 0.0, a, true));
        const auto& sine = renderer.getSpectra();
        EXPECT_NEAR (sine.getSample (0, n / 2 + c.bin), -a / 2, 1e-6);
        EXPECT_NEAR (sine.getSample (0, c.bin), 0.0, 1e-6);

        // A cosine on the right only.
        analyser.push (binWave (n, c.bin, n, a, 0.0, false));
        const auto& right = renderer.getSpectra();
        EXPECT_NEAR (right.getSample (1, c.bin), a / 2, 1e-6);
        // The difference channel takes the right input with a minus sign, so its real part is
        // negative while the sum channel stays positive.
        EXPECT_NEAR (right.getSample (3, c.bin), -a / 2, 1e-6);
        EXPECT_NEAR (right.getSample (2, c.bin), a / 2, 1e-6);
        EXPECT_NEAR (right.getSample (0, c.bin), 0.0, 1e-9);
    }
}

TEST (StereoAnalyzer, ARendererOutlivesItsAnalyser)
{
    useQuickPlans();
    eq::AnalyserSettings settings;
    eq::StereoAnalyzerRenderer renderer (&settings);
    {
        eq::StereoAnalyzer analyser (&settings);
        renderer.setAnalyzer (&analyser);
        SSE2Buffer some (100);
        for (int i = 0; i < 100; ++i)
            some[i] = { 0.5, 0.5 };

        analyser.push (some);
        ASSERT_EQ (renderer.getSpectra().getNumChannels(), 4);
        EXPECT_NE (renderer.getSpectra().getMagnitude (0, 0, 16384), 0.0f);
    }

    // The renderer must drop its pointer when the analyser goes, otherwise the next getSpectra
    // would read a destroyed object.
    EXPECT_EQ (renderer.getAnalyzer(), nullptr);
    const auto& zeroed = renderer.getSpectra();
    // The spectra keep their four channels and are set to zero, so a display goes silent and does
    // not freeze on the last picture.
    EXPECT_EQ (zeroed.getNumChannels(), 4);
    EXPECT_EQ (zeroed.getMagnitude (0, zeroed.getNumSamples()), 0.0f);
}

//==============================================================================
TEST (AnalyserChannels, SwitchesColoursAndXml)
{
    eq::AnalyserSettings settings;
    eq::StereoAnalyzer analyser (&settings);
    // Given no XML, the analyser creates an item of its own default type; the cast checks that
    // this is the stereo channel class.
    auto* item = analyser.addItemFromXml (nullptr, nullptr, 0);
    auto* channel = dynamic_cast<eq::StereoAnalyzerChannel*> (item);
    ASSERT_NE (channel, nullptr);
    // A new channel is opaque black, whereas a channel restored without a stored colour is
    // transparent black, as checked further down.
    EXPECT_EQ (channel->getColour(), juce::Colour (0xff000000));

    channel->setName ("all");
    auto& switches = analyser.getChannelSwitches();
    switches.getMidSwitch().setValue (1.0);
    EXPECT_TRUE (channel->isActive());
    switches.getRadioModeParameter().setValue (0.0);
    switches.getMidSwitch().setValue (0.0);
    EXPECT_FALSE (channel->isActive());
    // Turning on the all switch does not help, because the name "all" is looked up as the mid
    // switch, which is still off. A name that matches no switch leaves the channel inactive too.
    switches.getAllSwitch().setValue (1.0);
    EXPECT_FALSE (channel->isActive());
    channel->setName ("nothing");
    EXPECT_FALSE (channel->isActive());

    // A plain channel is active while it is audible in its set.
    eq::AnalyserChannel plain (&analyser);
    EXPECT_TRUE (plain.isActive());

    // "colour": written as ARGB digits; missing, transparent black.
    channel->setColour (juce::Colour (0xff112233));
    juce::XmlElement parent ("parent");
    analyser.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "analyser");
    auto* channelElement = element->getChildByName ("analyserchannel");
    ASSERT_NE (channelElement, nullptr);
    EXPECT_EQ (channelElement->getStringAttribute ("colour"), "ff112233");
    // Removing the attribute from the written XML makes the restore below run through the case of
    // a missing colour.
    channelElement->removeAttribute ("colour");

    eq::StereoAnalyzer restored (&settings);
    restored.restoreFromXml (parent, 0, nullptr);
    ASSERT_EQ (restored.getNumItems(), 1);
    EXPECT_EQ (restored.getTypedItem (0)->getColour(), juce::Colour (0x00000000));
    // The number of audio channels stays 4 with a single item in the list, so it does not follow
    // from the item count.
    EXPECT_EQ (restored.getNumChannels(), 4);
}

TEST (AnalyserChannels, InstanceNamesAndTheList)
{
    eq::AnalyserSettings settings;
    core::SimpleNamableObject instanceName;
    instanceName.setName ("instance-1");

    eq::StereoAnalyzer a (&settings), b (&settings);
    // Without a separate name source an analyser serves as its own.
    EXPECT_EQ (&a.getNameSource(), &a);
    a.setNameSource (&instanceName);
    b.setNameSource (&instanceName);

    juce::XmlElement parent ("parent");
    a.addToXml (parent, 0);
    EXPECT_EQ (parent.getFirstChildElement()->getStringAttribute ("instanceName"), "instance-1");
    parent.getFirstChildElement()->setAttribute ("instanceName", "drums");
    // Restoring writes the name into the shared source, not into the analyser alone, so b shows
    // "drums" as well although only a was restored.
    a.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (instanceName.getName(), "drums");
    EXPECT_EQ (b.getNameSource().getName(), "drums");

    eq::AnalyzerList list;
    // The ids are made equal on purpose: the list has to tell its analysers apart, so adding the
    // second must end with different ids.
    b.setId (a.getId());
    list.addAnalyser (&a);
    list.addAnalyser (&b);
    EXPECT_NE (a.getId(), b.getId());
    // Adding an analyser that is already in the list must not create a second entry.
    list.addAnalyser (&a);
    EXPECT_EQ (list.getNumAnalysers(), 2);
    list.removeAnalyser (&a);
    EXPECT_EQ (list.getNumAnalysers(), 1);
    EXPECT_EQ (list.getAnalyser (0), &b);
}

//==============================================================================
TEST (StereoAnalyzerThreads, PushNeverWaitsAndAllocatesNothing)
{
    eq::AnalyserSettings settings;
    eq::StereoAnalyzer analyser (&settings);
    eq::StereoAnalyzerRenderer renderer (&settings);
    renderer.setAnalyzer (&analyser);
    // The block is allocated before the counter starts, so only what push itself allocates is
    // counted.
    SSE2Buffer block (512);

    {
        ScopedAllocationCounter counter;

        for (int n : { 1, 16, 64, 512 })
            analyser.push (block.getFrames(), n);

        EXPECT_EQ (counter.getCount(), 0);
    }

    // While another thread holds the ring, a push comes back before the ring is let go, and the
    // block is counted.
    const test::LockHeldElsewhere held (analyser.getRingLock());
    analyser.push (block);
    // The lock must still be held elsewhere when push returns; if push had waited for it, this
    // would be false. The block is given up as a whole and counted once.
    EXPECT_TRUE (held.isHeld());
    EXPECT_EQ (analyser.getDroppedBlockCount(), 1);
}

TEST (StereoAnalyzerThreads, ReadersAndAPushingThread)
{
    useQuickPlans();
    eq::AnalyserSettings settings;
    settings.getOrderParameter().setValue (12.0);
    eq::StereoAnalyzer analyser (&settings);
    eq::StereoAnalyzerRenderer renderer (&settings);
    renderer.setAnalyzer (&analyser);

    // Both values are shared by the two threads and must therefore be atomic.
    std::atomic<bool> running { true };
    std::atomic<long> allocations { 0 };

    std::thread audio ([&]
    {
        SSE2Buffer block (64);
        juce::Random random (1);

        while (running.load())
        {
            for (int i = 0; i < 64; ++i)
                block[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

            // The counter starts after the block is filled and is new for every round, so it
            // covers the push alone.
            ScopedAllocationCounter counter;
            analyser.push (block);
            allocations += counter.getCount();
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);

    for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        // Only this thread asks this renderer for spectra, so the returned reference can be read
        // while the other thread goes on pushing.
        const auto& spectra = renderer.getSpectra();

        for (int i = 0; i < spectra.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (spectra.getSample (0, i)));

        // The order switches every ten steps, 11 at step 0, 12 at step 10 and 11 again at step 20,
        // so that the ring is cleared and the spectra change size between pushes.
        if (step % 10 == 0)
            settings.getOrderParameter().setValue (step % 20 == 0 ? 11.0 : 12.0);

        if (step % 7 == 0)
        {
            // A second renderer is attached and destroyed again at once, which exercises
            // registering and unregistering while audio arrives.
            eq::StereoAnalyzerRenderer another (&settings);
            another.setAnalyzer (&analyser);
        }
    }

    // The flag has to be cleared before the join, or the loop would never end; the total is read
    // only after the thread has finished.
    running = false;
    audio.join();
    EXPECT_EQ (allocations.load(), 0);
}
