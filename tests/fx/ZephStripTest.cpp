// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pelumar" channel strip measured on rendered signals: a neutral strip adds only its noise
// floor, the saturation switches, the side-chain listen with and without its EQ, reduction
// growing with the ratio, the external side-chain, empty blocks; then the effects of this
// family as registered types: added from the menu and stored and restored.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/SVFFilter.h"
#include "Tarqlib/fx/UVorn.h"
#include "Tarqlib/fx/ZephStrip.h"
#include "Tarqlib/fx/dsp/NoiseDsp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 48000.0;

    // Renders one second of sine in blocks of 512 and returns, in dB, the RMS of the last quarter
    // second of the left output against the same stretch of the input. Leaving out the first three
    // quarters keeps settling filters and envelopes out of the figure. A negative result means the
    // strip made the signal quieter.
    double levelChangeDb (fx::ZephStrip& z, double hz, double amplitude, double r = rate)
    {
        z.prepareToPlay (r, 512);
        const auto input = makeSine ((int) r, r, hz, amplitude);
        auto out = copyOf (input);
        renderInBlocks (z, out, 512);
        const int tail = (int) r / 4;
        return 20.0 * std::log10 (rmsOfLeft (out, out.getSize() - tail, tail) / rmsOfLeft (input, input.getSize() - tail, tail));
    }
}

TEST (ZephStrip, NeutralStripAddsOnlyItsNoiseFloor)
{
    for (bool midSide : { false, true })
    {
        SCOPED_TRACE (midSide);
        fx::ZephStrip z;
        z.ms.setValue (midSide ? 1.0 : 0.0);
        z.prepareToPlay (rate, 512);
        // -6 dB is an amplitude of about 0.501, hence the factor 0.5 in the tolerance below.
        const auto input = makeSine (4800, rate, 1000.0, std::pow (10.0, -6.0 / 20.0));
        auto out = copyOf (input);
        renderInBlocks (z, out, 512);

        for (int i = 0; i < out.getSize(); ++i)
        {
            // Within the noise floor, to a millionth of the level.
            const double tolerance = 1e-6 * 0.5;
            // The bounds are one-sided: the noise may only add to the sample, from 0 up to 1e-4,
            // which is -80 dB. Noise centred on zero would fail here.
            ASSERT_GE (out[i].left - input[i].left, -tolerance) << i;
            ASSERT_LE (out[i].left - input[i].left, 1e-4 + tolerance) << i;
            ASSERT_GE (out[i].right - input[i].right, -tolerance) << i;
            ASSERT_LE (out[i].right - input[i].right, 1e-4 + tolerance) << i;
        }
    }
}

TEST (ZephStrip, SaturationSwitchesKeepTheNoise)
{
    // Pass 0 switches ecoMode on and leaves saturation at its default; pass 1 switches saturation
    // off and leaves ecoMode alone. Both must give the same output, input plus noise.
    for (int k = 0; k < 2; ++k)
    {
        fx::ZephStrip z;
        (k == 0 ? z.ecoMode : z.saturation).setValue (k == 0 ? 1.0 : 0.0);
        z.headroom.setValue (0.0);       // the stages would colour a full-scale signal
        z.prepareToPlay (rate, 256);
        const auto input = makeStereoSine (256, 3.0, 0.9, 0.8);
        auto out = copyOf (input);
        z.processStereoBlock (out);

        // Replays the strip's noise from the same start state. This pins the generator to one step
        // per frame, shared by left and right, with prepareToPlay leaving it at the start; an
        // extra step anywhere would shift the whole sequence and fail the 1e-9 comparison.
        auto state = fx::noise::startState;
        const double gain = std::pow (10.0, -80.0 / 20.0);

        for (int i = 0; i < 256; ++i)
        {
            const auto n = fx::noise::next (state);
            ASSERT_NEAR (out[i].left, input[i].left + n.left * gain, 1e-9) << k << " " << i;
            ASSERT_NEAR (out[i].right, input[i].right + n.right * gain, 1e-9) << k << " " << i;
        }
    }
}

TEST (ZephStrip, SideChainListen)
{
    fx::ZephStrip flat;
    flat.scListen.setValue (1.0);
    flat.revision.setValue (1.0);
    // With revision at 1 the listened side-chain comes out level at 100 Hz, while with revision at
    // 0 below, 15 kHz loses more than 20 dB.
    EXPECT_NEAR (levelChangeDb (flat, 100.0, 0.5), 0.0, 0.01);

    fx::ZephStrip classic;
    classic.scListen.setValue (1.0);
    classic.revision.setValue (0.0);
    EXPECT_LT (levelChangeDb (classic, 15000.0, 0.5, 44100.0), -20.0);
}

TEST (ZephStrip, ReductionGrowsWithTheRatio)
{
    // Holds the level change of the pass before. The ratio 0 pass must land within 0.01 dB of no
    // change, and every later ratio must then come out at least 0.1 dB lower than its predecessor:
    // after -4 dB, -4.05 would fail.
    double previous = 0.0;

    for (double r : { 0.0, 0.5, 0.75, 1.0 })
    {
        SCOPED_TRACE (r);
        fx::ZephStrip z;
        z.threshold.setValue (-20.0);
        z.ratio.setValue (r);
        const double change = levelChangeDb (z, 1000.0, 0.5);

        if (r == 0.0)
            EXPECT_NEAR (change, 0.0, 0.01);
        else
            EXPECT_LT (change, previous - 0.1);

        previous = change;
    }
}

TEST (ZephStrip, ExternalSideChainAndEmptyBlocks)
{
    double drops[2];

    for (int useSide = 0; useSide < 2; ++useSide)
    {
        fx::ZephStrip z;
        z.threshold.setValue (-20.0);
        z.ratio.setValue (1.0);
        z.externalSC.setValue (useSide);
        z.prepareToPlay (rate, 480);
        // Channels 0 and 1 carry the signal to be processed, channels 2 and 3 the external
        // side-chain.
        juce::AudioBuffer<float> buffer (4, 480);
        double in = 0.0, out = 0.0;

        for (int b = 0; b < 100; ++b)
        {
            for (int i = 0; i < 480; ++i)
            {
                // The phase counts frames over all blocks, so the sine runs on without a jump at
                // block borders. The signal peaks at 0.01, or -40 dB, well under the threshold of
                // -20, whereas the side-chain is a full-scale sine at 0.3 times the frequency, 300
                // Hz.
                const double phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * (b * 480 + i) / rate;
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, (float) (0.01 * std::sin (phase)));
                for (int ch = 2; ch < 4; ++ch)
                    buffer.setSample (ch, i, (float) std::sin (phase * 0.3));
            }

            z.processBuffer (buffer);

            // Only the second half of the second is summed, once the compressor has settled.
            if (b >= 50)
                for (int i = 0; i < 480; ++i)
                {
                    const double phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * (b * 480 + i) / rate;
                    in += 1e-4 * std::sin (phase) * std::sin (phase);
                    out += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                }
        }

        // The sums are energies, so the factor is 10, not 20. With input over output, a reduction
        // is positive.
        drops[useSide] = 10.0 * std::log10 (in / out);
    }

    EXPECT_LT (std::abs (drops[0]), 0.1);
    EXPECT_GT (drops[1], 3.0);

    fx::ZephStrip z;
    EXPECT_FALSE (z.externalSC.getIndicatorFlag());
    z.setChannelCounts (2, 2);
    EXPECT_TRUE (z.externalSC.getIndicatorFlag());

    // A block of length 0 changes no state.
    fx::ZephStrip idle;
    idle.prepareToPlay (rate, 64);
    // Here the caller supplies the state: resetState fills the pairs and process works on them.
    // Pair 7 holds the noise generator's state, so a noise step drawn for the empty block would
    // show there.
    fx::MultiFXChainElement::StatePair pairs[9];
    idle.resetState (pairs);
    SSE2Buffer empty (0);
    idle.process (empty, pairs);
    EXPECT_EQ (pairs[7].left, fx::noise::startState.left);
    EXPECT_EQ (pairs[0].left, 0.0);

    // The gauges follow the list.
    juce::StringArray names;
    for (auto* p : idle.getParameters())
        names.add (p->getName());
    EXPECT_EQ (names.joinIntoString ("|"),
               "threshold|ratio|attack|release|makeup|mix|inputGain|ms|link|knee|highpass|externalSC|ecoMode|revision"
               "|input1|input2|reduction1|reduction2");
}

TEST (ZephStrip, FilterClipperAndStripAreAddedAndStored)
{
    fx::registerElementTypes();

    struct Case { const char* name; const char* menu; const char* tag; };

    // The first two types share the general tag; only "Pelumar" is stored under its own.
    for (auto c : { Case { "SVF", "filter > SVF", "multifxchainelement" }, Case { "u-vorn", "distortion > u-vorn", "multifxchainelement" },
                    Case { "Pelumar", "dynamic > Pelumar", "zephstrip" } })
    {
        SCOPED_TRACE (c.name);
        gui::ScriptedUserChoices choices;
        // Declared after the choices it refers to, so the scope ends before they are destroyed.
        gui::ScopedUserChoices scope (choices);
        fx::MultiFXChain chain (false);
        choices.chooseItem (c.menu);

        // SVF asks a second question, for its filter type; "notch" must arrive as type value 3.
        if (juce::String (c.name) == "SVF")
            choices.chooseItem ("notch");

        chain.addNewItem (nullptr);
        // One round answers the menu, the next the question that SVF's answer may have raised.
        choices.deliverPendingAnswers();
        choices.deliverPendingAnswers();
        EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("; ");
        ASSERT_EQ (chain.getNumItems(), 1);
        auto* added = chain.getTypedItem (0);
        EXPECT_EQ (added->getElementTypeName(), c.name);

        if (auto* svf = dynamic_cast<fx::SVFFilter*> (added))
        {
            EXPECT_EQ (svf->type.getValue(), 3.0);
            // The point must lie inside the tripanner's circle, or it would be moved and the exact
            // comparison below would fail: 0.25² + 0.1² = 0.0725, under the squared radius of
            // 0.25.
            svf->tripanner.setPosition (0.25f, 0.6f);
        }

        const auto copy = expectStoredAndRestored (*added, c.tag);
        ASSERT_NE (copy, nullptr);

        if (auto* svf = dynamic_cast<fx::SVFFilter*> (copy.get()))
        {
            EXPECT_EQ (svf->tripanner.getX(), 0.25f);
            EXPECT_EQ (svf->tripanner.getY(), 0.6f);
        }
    }
}
