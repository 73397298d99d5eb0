// SPDX-License-Identifier: GPL-3.0-or-later
// The strip compressor kernel: neutral settings, the level a constant settles at, mix, the knee,
// the time texts, an instant attack that never overshoots, and learning the makeup.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/StripComp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    SSE2Buffer constant (int n, double v)
    {
        SSE2Buffer b (n);
        for (int i = 0; i < n; ++i)
            b[i] = { v, v };
        return b;
    }

    // Builds a mouse event in which just the Alt modifier varies. Its component pointers are null,
    // so it suits handlers that read the modifiers and get the parameter as a separate argument.
    juce::MouseEvent gesture (bool alt)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                 alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys(),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr, juce::Time(), {}, juce::Time(), 1, false);
    }
}

TEST (StripComp, NeutralSettingsPass)
{
    fx::StripComp c;
    c.setSampleRate (44100.0);
    const auto input = makeStereoSine (512, 5.0, 0.9, 0.6);
    SSE2Buffer gains (512);
    // Compression takes two steps: computeGains reads the input and writes a gain per frame, then
    // applyGains multiplies the block by them in place and records the peaks.
    c.computeGains (input, gains);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (gains[i].left, 1.0);

    auto block = copyOf (input);
    c.applyGains (block, gains);
    EXPECT_EQ (maxDifference (block, input), 0.0);

    // mix 0 passes whatever the gains, and the peaks are still recorded.
    c.mix.setValue (0.0);
    c.ratio.setValue (1.0);
    c.threshold.setValue (-40.0);
    // The neutral pass above already recorded peaks of 0.9. Left in place, that output peak would
    // make the last check of this test fail.
    c.clearPeaks();
    c.computeGains (input, gains);
    block = copyOf (input);
    c.applyGains (block, gains);
    EXPECT_EQ (maxDifference (block, input), 0.0);
    EXPECT_NEAR (c.getInputPeak (0), 0.9, 1e-6);
    // The block itself leaves unchanged at 0.9, so the output peak has to be taken from the
    // compressed signal before the mix.
    EXPECT_LT (c.getOutputPeak (0), 0.9);
}

TEST (StripComp, ConstantSettlesAndKnee)
{
    fx::StripComp c;
    c.setSampleRate (44100.0);
    c.threshold.setValue (-20.0);
    c.ratio.setValue (0.75);
    // One second of a constant, long enough for detector and envelope to settle before the last
    // frame is read.
    const auto input = constant (44100, 0.5);
    SSE2Buffer gains (44100);
    c.computeGains (input, gains);

    // Read back from the parameter as the linear factor in use, about 0.1 for -20 dB, so that its
    // rounding does not count as an error.
    const double threshold = (double) c.threshold.getAudioValue();
    const double level = 0.5 / threshold;
    EXPECT_NEAR (level, 5.0, 1e-5);
    // The settled gain is level^-ratio: 5^-0.75 = 0.2991 turns 0.5 into about 0.15. A ratio of 1
    // would bring it down to the threshold, 0.1, and 0 would leave it alone.
    EXPECT_NEAR (gains[44099].left, std::pow (level, -0.75), 1e-6);
    EXPECT_NEAR (std::pow (5.0, -0.75), 0.2991, 1e-4);

    EXPECT_EQ (fx::StripComp::kneeExponent (0.0), 1.0);
    EXPECT_EQ (fx::StripComp::kneeExponent (1.0), 1024.0);

    // At exponent 1 the knee is widest: the curve stays near 1 for small levels and approaches the
    // level itself above, 4.0007 at 4.
    for (double l : { 0.1, 0.8, 1.5, 4.0 })
        EXPECT_NEAR (fx::StripComp::softKnee (l, 1.0), 1.0 + l - std::tanh (l), 1e-12);

    // Far below the knee the gain is 1, not 1 + L (L^P would underflow).
    EXPECT_EQ (fx::StripComp::softKnee (0.5, 1024.0), 1.0 + 0.5 - 0.5);
    // 3^1024 is beyond the range of a double, so the hard knee must still return the level and not
    // infinity or NaN.
    EXPECT_EQ (fx::StripComp::softKnee (3.0, 1024.0), 3.0);
}

TEST (StripComp, TimeTexts)
{
    struct Case { const char* parameter; double value; double rate; const char* time; };

    // At value 0 the time is one sample: 1 / 44100 s is 0.02 ms and 1 / 88200 s is 0.01 ms. The
    // other texts shift slightly with the rate too, so the rate is set before the text is read.
    for (auto k : { Case { "attack", 0.5, 88200.0, "35.61ms" }, Case { "attack", 0.5, 44100.0, "35.60ms" },
                    Case { "release", 0.3, 44100.0, "433.61ms" }, Case { "release", 0.3, 88200.0, "433.63ms" },
                    Case { "attack", 0.0, 88200.0, "0.01ms" }, Case { "attack", 0.0, 44100.0, "0.02ms" } })
    {
        SCOPED_TRACE (juce::String (k.parameter) + " " + juce::String (k.value) + " at " + juce::String (k.rate));
        fx::StripComp c;
        c.setSampleRate (k.rate);
        // The cast gives both branches a common base type, so p refers to the member of c and
        // setValue does not act on a copy.
        auto& p = juce::String (k.parameter) == "attack" ? static_cast<core::PercentageParameter&> (c.attack) : c.release;
        p.setValue (k.value);
        EXPECT_TRUE (p.getValueText().endsWith (juce::String (" (") + k.time + ")")) << p.getValueText();
    }
}

TEST (StripComp, InstantAttackNeverOvershoots)
{
    fx::StripComp c;
    c.setSampleRate (44100.0);
    c.attack.setValue (0.0);
    c.threshold.setValue (-30.0);
    c.ratio.setValue (0.5);
    EXPECT_EQ (c.getAttackStep(), 1.0);

    double largest = 0.0, q = 0.0;
    // The detector is modelled as a one-pole mean square that keeps exp (-3000 / 44100) = 0.934 of
    // its distance per sample.
    const double k = std::exp (-3000.0 / 44100.0);
    const double threshold = (double) c.threshold.getAudioValue();
    const double exponent = fx::StripComp::kneeExponent (c.hardness.getValue());
    // One frame per call lets the envelope be read after every sample; the compressor carries its
    // state between calls.
    SSE2Buffer one (1), gain (1);

    for (int i = 0; i < 3000; ++i)
    {
        const double x = i < 100 ? 0.0 : 0.8;
        one[0] = { x, x };
        c.computeGains (one, gain);

        // The largest level over the threshold the detector has driven so far, in dB.
        q = (q - x * x) * k + x * x;
        // On the first loud sample q = 0.64 x 0.0658 = 0.042, whose root is 6.5 times the
        // threshold. In the silence before, the knee gives 1, which is 0 dB.
        largest = std::max (largest, 20.0 * std::log10 (fx::StripComp::softKnee (std::sqrt (q) / threshold, exponent)));
        ASSERT_LE (c.getEnvelope (0), largest + 1e-9) << i;
    }

    // An envelope stuck at 0 would pass the loop, so it must also have arrived at the largest
    // level.
    EXPECT_NEAR (c.getEnvelope (0), largest, 1e-9);
}

TEST (StripComp, LearnsMakeupFromAnAltGesture)
{
    fx::StripComp c;
    c.setSampleRate (44100.0);
    c.threshold.setValue (-30.0);
    c.ratio.setValue (0.9);
    c.attack.setValue (0.0);

    // Alt at the start clears the peaks; without Alt nothing is learned.
    c.mouseDownOnParameter (&c.makeup, gesture (true));
    const auto input = makeStereoSine (4410, 40.0, 0.5, 0.5);
    SSE2Buffer gains (4410);
    c.computeGains (input, gains);
    auto block = copyOf (input);

    // Make the output peak exactly 6 dB below the input peak.
    for (int i = 0; i < gains.getSize(); ++i)
        gains[i] = { 0.5011872336272722, 0.5011872336272722 };

    // The gains just written replace the computed ones, so the settings above do not affect the
    // output peak: 0.5 x 0.5012 = 0.2506.
    c.applyGains (block, gains);
    c.mouseUpOnParameter (&c.makeup, gesture (false));
    EXPECT_EQ (c.makeup.getValue(), 0.0);

    // The release without Alt left the recorded peaks alone, so this one can still learn from
    // them: 0.5 over 0.2506 is 6 dB of makeup.
    c.mouseUpOnParameter (&c.makeup, gesture (true));
    EXPECT_NEAR (c.makeup.getValue(), 6.0, 1e-6);
}
