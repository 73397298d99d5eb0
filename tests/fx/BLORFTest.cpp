// SPDX-License-Identifier: GPL-3.0-or-later
// The "BLORF" limiter measured on rendered signals: its 2 ms delay as reported latency and dry
// delay, also while the look-ahead split glides; the level it settles at; its ceiling with every
// clipper flavour; the output gain modes; the high pass; the clip curves; texts, meter ranges
// and the parameter list.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/BLORF.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "Tarqlib/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    /** Threshold 0, Input 0, Ratio 1, Wild off, Clipper off. */
    void plain (fx::BLORF& l)
    {
        // The delay tests compare samples to within 1e-12, so these settings have to pass signals
        // below the threshold unchanged.
        l.threshold.setValue (0.0);
        l.input.setValue (0.0);
        l.getFollower().ratio.setValue (1.0);
        l.getFollower().wild.setValue (0.0);
        l.clipper.setValue (0.0);
    }

    int firstAbove (const SSE2Buffer& b, double level)
    {
        // Looks at the left channel only and strictly above the level. The -1 for no match cannot
        // equal an expected frame.
        for (int i = 0; i < b.getSize(); ++i)
            if (std::abs (b[i].left) > level)
                return i;

        return -1;
    }
}

TEST (BLORF, DelayIsTheReportedLatency)
{
    struct Case { double rate; int d; };

    // The delays are 2 ms in whole frames: 44100 * 0.002 = 88.2, which becomes 88.
    for (auto c : { Case { 44100.0, 88 }, Case { 48000.0, 96 }, Case { 96000.0, 192 } })
    {
        SCOPED_TRACE (c.rate);
        fx::BLORF l;
        plain (l);
        l.prepareToPlay (c.rate, 256);
        EXPECT_EQ (l.getLatencySamples(), c.d);
        EXPECT_EQ (l.getDryDelaySamples(), c.d);

        SSE2Buffer b (1024);
        b[10] = { 0.5, 0.5 };
        renderInBlocks (l, b, 256);
        // The impulse at frame 10 has to appear at 98, 106 or 202, depending on the rate.
        EXPECT_EQ (firstAbove (b, 0.01), 10 + c.d);
        EXPECT_NEAR (b[10 + c.d].left, 0.5, 1e-12);
        // Start and length add up to 1011 at any delay, which stays inside the 1024 frames.
        EXPECT_NEAR (peakOf (b, 11 + c.d, 1000 - c.d), 0.0, 1e-12);
    }

    // Oversampled twice at 48 kHz: D = 192 processed frames, 96 at the base rate.
    fx::BLORF twice;
    twice.getRealtimeOversampler().setRatio (1);
    twice.prepareToPlay (48000.0, 256);
    // The oversampler's own latency is part of the reported figure, so it is taken off to leave
    // the limiter's share.
    EXPECT_EQ (twice.getLatencySamples() - twice.getRealtimeOversampler().getLatencySamples(), 96);
    EXPECT_EQ (twice.getDryDelaySamples(), 192);

    // Dry and wet alike arrive together: one impulse.
    fx::BLORF mixed;
    plain (mixed);
    mixed.getDryParameter().setValue (0.5);
    mixed.getWetParameter().setValue (0.5);
    mixed.prepareToPlay (48000.0, 256);
    SSE2Buffer b (1024);
    b[10] = { 0.5, 0.5 };
    renderInBlocks (mixed, b, 256);
    // 0.5 * 0.5 from each path adds up to 0.5 at frame 10 + 96. Paths out of step would show as
    // two impulses of 0.25, which the checks around this frame would catch.
    EXPECT_NEAR (b[106].left, 0.5, 1e-12);
    EXPECT_NEAR (peakOf (b, 0, 106), 0.0, 1e-12);
    EXPECT_NEAR (peakOf (b, 107, 900), 0.0, 1e-12);
}

TEST (BLORF, LatencyHoldsWhileTheLookAheadGlides)
{
    for (double ahead : { 0.0, 2.0 })
    {
        SCOPED_TRACE (ahead);
        fx::BLORF l;
        plain (l);
        l.prepareToPlay (48000.0, 64);
        // Set after preparing, so that the change happens while rendering and not as the starting
        // state.
        l.getFollower().ahead.setValue (ahead);
        EXPECT_EQ (l.getLatencySamples(), 96);

        // An impulse every 37 frames while the split glides from 1 ms to the new setting.
        SSE2Buffer b (48000);
        // 37 and 64 share no factor, so the impulses fall on changing places within the blocks.
        for (int i = 0; i < b.getSize(); i += 37)
            b[i] = { 0.25, 0.25 };

        auto out = copyOf (b);
        renderInBlocks (l, out, 64);

        // The zeros between the impulses are compared as well, so a smeared impulse fails just
        // like a shifted one.
        for (int i = 0; i + 96 < b.getSize(); ++i)
            ASSERT_NEAR (out[i + 96].left, b[i].left, 1e-12) << i;
    }
}

TEST (BLORF, SettlesAtTheThreshold)
{
    fx::BLORF l;
    plain (l);
    l.prepareToPlay (48000.0, 512);
    // Amplitude 2 is about 6 dB above the threshold. The ratio of 1 set by plain() still brings it
    // down to the threshold.
    auto b = makeSine (48000, 48000.0, 1000.0, 2.0);
    renderInBlocks (l, b, 512);
    // Only the last quarter of the second is measured, after 36000 frames in which the level can
    // settle.
    EXPECT_NEAR (20.0 * std::log10 (peakOf (b, 36000, 12000)), 0.0, 0.05);
}

TEST (BLORF, DefaultsNeverPassTheCeiling)
{
    for (int flavour = 1; flavour <= 5; ++flavour)
    {
        SCOPED_TRACE (flavour);
        fx::BLORF l;
        // plain() is not called here on purpose of the test's subject: apart from threshold and
        // flavour, the defaults are what is measured.
        l.threshold.setValue (-6.0);
        l.getSoftClipper().flavor.setValue (flavour);
        l.prepareToPlay (44100.0, 512);

        const double thresholdGain = std::pow (10.0, -6.0 / 20.0);
        // 24 dB above a threshold gain of about 0.501 gives an amplitude of about 7.9. 997 Hz does
        // not divide the sample rate evenly, so the samples hit many different phases of the wave.
        auto b = makeSine (44100, 44100.0, 997.0, thresholdGain * std::pow (10.0, 24.0 / 20.0));
        renderInBlocks (l, b, 512);
        // The first 4410 frames, a tenth of a second, are left out as settling time.
        EXPECT_LE (peakOf (b, 4410, 44100 - 4410), thresholdGain * 1.0 + 1e-12);
        // The lower bound keeps a silent output from passing as a limited one.
        EXPECT_GT (peakOf (b, 4410, 44100 - 4410), thresholdGain * 0.5);
    }
}

TEST (BLORF, OutputGainModes)
{
    // An amplitude of 0.01 is far below the -12 dB threshold, so no reduction mixes in and output
    // over input is the output gain alone.
    const double quiet = std::pow (10.0, -40.0 / 20.0);

    struct Case { const char* name; bool automakeup; bool monitor; double expected; };

    // Automakeup gives 12 dB for the threshold less 0.5 dB for the ceiling, 11.5 dB in total; the
    // manual 10 dB does not count. With monitor on as well, the gain is expected to be 1.
    for (auto c : { Case { "automakeup", true, false, std::pow (10.0, 11.5 / 20.0) },
                    Case { "monitor", true, true, 1.0 } })
    {
        SCOPED_TRACE (c.name);
        fx::BLORF l;
        l.threshold.setValue (-12.0);
        l.ceiling.setValue (-0.5);
        l.makeup.setValue (10.0);
        l.automakeup.setValue (c.automakeup ? 1.0 : 0.0);
        l.monitor.setValue (c.monitor ? 1.0 : 0.0);
        l.prepareToPlay (48000.0, 480);

        const auto input = makeSine (9600, 48000.0, 1000.0, quiet);
        auto b = copyOf (input);
        renderInBlocks (l, b, 480);
        // Both peaks are taken over 4800 frames, 100 whole periods, so the limiter's delay does
        // not change the ratio.
        EXPECT_NEAR (peakOf (b, 4800, 4800) / peakOf (input, 4800, 4800), c.expected, 1e-3);
    }

    EXPECT_NEAR (std::pow (10.0, 11.5 / 20.0), 3.758, 1e-3);
}

TEST (BLORF, HighPassFiltersTheWholePath)
{
    struct Case { double hz; double minimumDb; double maximumDb; };

    // 20 Hz has to lose more than 30 dB, while 1000 Hz may lose at most 1 dB. The floor of -200 dB
    // also rejects total silence, whose level would be minus infinity.
    for (auto c : { Case { 20.0, -200.0, -30.0 }, Case { 1000.0, -1.0, 0.01 } })
    {
        SCOPED_TRACE (c.hz);
        fx::BLORF l;
        plain (l);
        l.highPass.setValue (1.0);
        l.prepareToPlay (48000.0, 512);
        const auto input = makeSine (96000, 48000.0, c.hz, 0.25);
        auto b = copyOf (input);
        renderInBlocks (l, b, 512);
        // The second half is measured, once the filter has settled. It holds 20 whole periods of
        // 20 Hz, so no partial period distorts the RMS.
        const double db = 20.0 * std::log10 (rmsOfLeft (b, 48000, 48000) / rmsOfLeft (input, 48000, 48000));
        EXPECT_GT (db, c.minimumDb);
        EXPECT_LT (db, c.maximumDb);
    }
}

TEST (BLORF, ClipCurves)
{
    // Every flavour is a clip curve: rising, never above 1.
    for (int f = 1; f <= 5; ++f)
    {
        double previous = 0.0;

        // The step grows with t, fine near zero and coarse towards 1000, which covers the range in
        // few steps.
        for (double t = 0.0; t < 1000.0; t = t * 1.01 + 0.001)
        {
            const double v = fx::TanH::curve (f, t);
            ASSERT_LE (v, 1.0 + 1e-12) << f << " at " << t;
            // The tolerance allows for rounding only. Since previous starts at 0, the first values
            // are also kept from going negative.
            ASSERT_GE (v, previous - 1e-12) << f << " at " << t;
            previous = v;
        }
    }

    // Flavour 3 with Softness 3: the knee reaches the ceiling for t >= 3.
    EXPECT_EQ (fx::TanH::curve (3, 3.0), 1.0);
    EXPECT_EQ (fx::TanH::curve (3, 7.0), 1.0);

    fx::TanH clip;
    clip.softness.setValue (3.0);
    clip.flavor.setValue (3.0);
    clip.setKnee (0.5);
    // This input lies 3 * clip.c above 1 - clip.c, matching the t = 3 at which the curve has
    // already reached 1.
    const double t3 = 1.0 - clip.c + 3.0 * clip.c;
    EXPECT_NEAR (clip.processSample (t3), 1.0, 1e-12);
    // Further out and negative: the output has to stay at the limit and mirror the sign.
    EXPECT_NEAR (clip.processSample (-4.0 * t3), -1.0, 1e-12);
    // Half of 1 - clip.c lies below the curved part and must come back bit for bit, hence the
    // exact comparison.
    EXPECT_EQ (clip.processSample (0.5 * (1.0 - clip.c)), 0.5 * (1.0 - clip.c));
}

TEST (BLORF, TextsMeterModesAndList)
{
    fx::BLORF l;
    l.prepareToPlay (48000.0, 256);
    EXPECT_EQ (l.highPass.getValueText(), "off");
    l.highPass.setValue (0.5);
    EXPECT_EQ (l.highPass.getValueText(), "65hz");
    // The reverse direction: a typed number without its unit has to find the parameter value.
    EXPECT_EQ (l.highPass.getTextReader()->getValueForText (l.highPass, "120"), 1.0);
    EXPECT_EQ (l.getFollower().ahead.getValueText(), "1.000ms");

    auto& attack = l.getFollower().attack;
    // Asks the converter for the value's text without the time; the displayed text is expected to
    // be this plus the time in brackets. Building it from attackTime avoids fixing a number here.
    const auto ownText = static_cast<core::ParameterTextConverter&> (attack).getTextForValue (attack);
    EXPECT_EQ (attack.getValueText(), ownText + " (" + core::toFixedText (l.getFollower().attackTime, 1) + "ms)");
    EXPECT_GT (l.getFollower().attackTime, 0.0f);
    EXPECT_GT (l.getFollower().releaseTime, l.getFollower().attackTime);

    auto& gain1 = l.getGainMeter().getGain1();
    struct Case { int mode; double minimum, maximum; };

    // Mode 3 shares its range with mode 1, so it also checks that the meter returns from the range
    // of mode 2.
    for (auto c : { Case { 1, -24.0, 6.0 }, Case { 2, 0.0, 24.0 }, Case { 3, -24.0, 6.0 } })
    {
        l.getPeakmeter().meterMode.setValue (c.mode);
        EXPECT_EQ (gain1.getMinimum(), c.minimum);
        EXPECT_EQ (gain1.getMaximum(), c.maximum);
    }

    juce::StringArray keys;
    for (int i = 0; i < l.getParameterList().getNumParameters(); ++i)
        keys.add (l.getParameterList().getKey (i));

    // One joined string checks the names, their order and their count together.
    EXPECT_EQ (keys.joinIntoString ("|"),
               "Threshold|Attack|Release|HighPass|Clipper|Ahead|MeterMode|Input|Softness|Saturation|Flavor"
               "|Ratio|Wild|gain1|monitor|automakeup|ceiling|MakeUp");
    // The display text may differ from the key, which is "MakeUp" in the list above.
    EXPECT_EQ (l.makeup.getDisplayText(), "Make Up");
    EXPECT_EQ (l.getGainMeter().getName(), "Reduction");
}

TEST (BLORF, DynamicsAreRegisteredAddedFromTheMenuAndStored)
{
    // The types have to be registered before the registry is asked for them.
    fx::registerElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();

    struct Case { const char* name; const char* icon; };

    for (auto c : { Case { "Snibsnib", "SnibsnibIcon" }, Case { "BLORF", "blorfIcon" } })
    {
        SCOPED_TRACE (c.name);
        juce::XmlElement typed ("multifxchainelement");
        typed.setAttribute ("typename", c.name);
        auto* factory = registry.findElementFactory (typed);
        ASSERT_NE (factory, nullptr);
        EXPECT_EQ (factory->getIconName(), c.icon);
        EXPECT_FALSE (factory->isPerVoiceCapable());
        // Stays -1 if no category is called "dynamic", and the fatal check after the loop then
        // stops before it is used as an index.
        int dynamic = -1;
        for (int i = 0; i < registry.getNumCategories(); ++i)
            if (registry.getCategoryName (i) == "dynamic")
                dynamic = i;

        ASSERT_GE (dynamic, 0);
        EXPECT_TRUE (registry.getCategoryFactories (dynamic).contains (factory));

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);
        fx::MultiFXChain chain (false);
        // The menu choice is scripted before the chain asks for it, and the chain is inspected
        // only after the answers are delivered.
        choices.chooseItem (juce::String ("dynamic > ") + c.name);
        chain.addNewItem (nullptr);
        choices.deliverPendingAnswers();
        ASSERT_EQ (chain.getNumItems(), 1);
        auto* added = chain.getTypedItem (0);
        EXPECT_EQ (added->getElementTypeName(), c.name);

        // Every parameter away from its default, then stored and restored.
        expectStoredAndRestored (*added);
    }
}

TEST (BLORF, TheSameFramesAtEveryBlockSize)
{
    // Loud noise with bursts, wild knee and a ratio above 1: the hold, the envelope in both
    // directions and the gain all move. One frame at a time is the reference; longer blocks
    // (odd ones, and longer than the follower's pieces) give the same frames bit for bit.
    auto input = makeNoise (6000, 0.4, 21);

    // Frames 700 to 1399, 2100 to 2799 and so on become bursts. The channels are swapped and
    // scaled differently; both old values are read before the frame is overwritten.
    for (int i = 0; i < input.getSize(); ++i)
        if ((i / 700) % 2 == 1)
            input[i] = { input[i].right * 6.0, input[i].left * 4.0 };

    // Each call starts with a new limiter, so no envelope or delay content carries over between
    // block sizes.
    const auto renderWith = [&input] (int blockSize)
    {
        fx::BLORF l;
        l.threshold.setValue (-6.0);
        l.getFollower().ratio.setValue (2.0);
        l.getFollower().wild.setValue (1.0);
        // Prepared for the largest size in all runs, so the block length used for rendering is the
        // only difference.
        l.prepareToPlay (44100.0, 2048);
        auto out = copyOf (input);
        renderInBlocks (l, out, blockSize);
        return out;
    };

    const auto reference = renderWith (1);

    for (int blockSize : { 2, 255, 257, 700, 2048 })
    {
        SCOPED_TRACE (blockSize);
        const auto out = renderWith (blockSize);

        for (int i = 0; i < input.getSize(); ++i)
        {
            // Exact equality on purpose: a tolerance would hide state that depends on where blocks
            // are split.
            ASSERT_EQ (out[i].left, reference[i].left) << i;
            ASSERT_EQ (out[i].right, reference[i].right) << i;
        }
    }

    // Keeps the comparison from passing merely because both outputs are silent.
    EXPECT_GT (peakOf (reference, 1400, 700), 0.1);
}
