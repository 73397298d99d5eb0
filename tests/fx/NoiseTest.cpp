// SPDX-License-Identifier: GPL-3.0-or-later
// The hiss generator: its start values and rule, its range, its level, owners that fill (or do
// not fill) its gain values, equal sequences for equal histories, and its absence from the
// registry.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/Noise.h"
#include "Tarqlib/fx/dsp/NoiseDsp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    /** The generator's rule, written out plainly for one lane. */
    double nextValue (double g)
    {
        double h = (g + 19.0) * (g + 19.0);
        h = h + (g - h) * 0.5;
        return h - (double) (std::int32_t) h;
    }

    /** What the noise adds to n silent frames, from a fresh state. */
    SSE2Buffer addedTo (fx::Noise& noise, int n, fx::MultiFXChainElement::StatePair& state)
    {
        SSE2Buffer block (n);
        noise.addTo (block, state);
        return block;
    }
}

TEST (Noise, StartsFromItsOwnValuesAndFollowsTheRule)
{
    fx::Noise noise;
    noise.getGainParameter().setValue (0.0);
    fx::MultiFXChainElement::StatePair state;
    noise.resetState (&state);

    EXPECT_EQ (state.left, 200.0 / 11.0);
    EXPECT_EQ (state.right, 1900.0 / 99.0);

    const auto out = addedTo (noise, 20000, state);
    EXPECT_EQ (out[0].left, 0.3347107438019066);
    EXPECT_EQ (out[0].right, 0.907305377002217);

    double minimum = 1.0, maximum = 0.0;

    for (int i = 1; i < out.getSize(); ++i)
    {
        ASSERT_EQ (out[i].left, nextValue (out[i - 1].left)) << i;
        ASSERT_EQ (out[i].right, nextValue (out[i - 1].right)) << i;
        minimum = std::min ({ minimum, out[i].left, out[i].right });
        maximum = std::max ({ maximum, out[i].left, out[i].right });
    }

    EXPECT_GE (minimum, 0.0);
    EXPECT_LT (maximum, 1.0);

    // The state holds the last value, so the next block carries on.
    EXPECT_EQ (state.left, out[out.getSize() - 1].left);
}

TEST (Noise, LevelFollowsTheGain)
{
    struct Case { double db; double largest; };

    for (auto c : { Case { -240.0, 1.0e-12 }, Case { -90.0, 3.17e-5 }, Case { -6.0, 0.5012 } })
    {
        SCOPED_TRACE (c.db);
        fx::Noise noise;
        noise.getGainParameter().setValue (c.db);
        fx::MultiFXChainElement::StatePair state;
        noise.resetState (&state);

        auto block = makeStereoSine (4096, 7.0, 0.5, 0.25);
        const auto input = copyOf (block);
        noise.addTo (block, state);

        double largest = 0.0, sum = 0.0;

        for (int i = 0; i < block.getSize(); ++i)
        {
            const double added = block[i].left - input[i].left;
            EXPECT_GE (added, -1.0e-17);
            largest = std::max (largest, added);
            sum += added;
        }

        EXPECT_LT (largest, c.largest);

        // Unipolar: an offset of about half the gain comes with it.
        EXPECT_NEAR (sum / block.getSize() / std::pow (10.0, c.db / 20.0), 0.5, 0.05);
    }
}

TEST (Noise, UsesTheOwnersValuesWhenFilledAndThePlainGainOtherwise)
{
    fx::Noise noise;
    noise.getGainParameter().setValue (0.0);

    // Never prepared: nothing was sized, and the noise adds at its plain gain.
    noise.prepareToPlay (48000.0, 256);
    EXPECT_EQ (noise.getMaxBlockFrames(), 0);
    EXPECT_EQ (noise.getNumParameterRecords(), 0);

    fx::MultiFXChainElement::StatePair plainState, filledState;
    noise.resetState (&plainState);
    noise.resetState (&filledState);
    const auto plain = addedTo (noise, 64, plainState);

    // An owner fills the gain values for its block: 32 values of 0.5, each for two frames of
    // an oversampled block, then nothing past the last value.
    auto& values = noise.getGainParameter().getValues();
    values.setSize (32);

    for (int i = 0; i < 32; ++i)
        values.getData()[i] = i < 16 ? 0.5 : 0.0;

    SSE2Buffer block (80);
    noise.addTo (block, filledState, 2);

    for (int i = 0; i < 80; ++i)
    {
        SCOPED_TRACE (i);
        const double expected = i < 32 ? 0.5 * plain[i].left : 0.0;
        EXPECT_DOUBLE_EQ (block[i].left, expected);
    }

    // The generator stepped once per frame whatever the gain.
    fx::MultiFXChainElement::StatePair reference;
    noise.resetState (&reference);
    values.setSize (0);
    const auto eighty = addedTo (noise, 80, reference);
    EXPECT_EQ (filledState.left, eighty[79].left);
}

TEST (Noise, EqualHistoriesGiveEqualSequences)
{
    fx::Noise a, b;
    a.getGainParameter().setValue (-20.0);
    b.getGainParameter().setValue (-20.0);
    fx::MultiFXChainElement::StatePair sa, sb;
    a.resetState (&sa);
    b.resetState (&sb);

    // The same resets and the same block lengths, in a different split.
    const auto first = addedTo (a, 700, sa);
    auto second = addedTo (b, 300, sb);
    const auto rest = addedTo (b, 400, sb);

    for (int i = 0; i < 700; ++i)
        ASSERT_EQ (first[i].right, i < 300 ? second[i].right : rest[i - 300].right) << i;

    a.resetState (&sa);
    b.resetState (&sb);
    EXPECT_EQ (maxDifference (addedTo (a, 100, sa), addedTo (b, 100, sb)), 0.0);
}

TEST (Noise, ABrokenStateStartsOver)
{
    fx::Noise noise;
    noise.getGainParameter().setValue (0.0);
    fx::MultiFXChainElement::StatePair broken { std::nan (""), 1.0e300 };
    fx::MultiFXChainElement::StatePair fresh;
    noise.resetState (&fresh);

    EXPECT_EQ (maxDifference (addedTo (noise, 64, broken), addedTo (noise, 64, fresh)), 0.0);
}

TEST (Noise, IsNotARegisteredType)
{
    fx::MultiFXChainElemtentManager registry;
    fx::registerElementTypes (registry);

    // Types that ask the user something when made for the user (the EQ band) are answered.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    for (int i = 1; i <= registry.getNumFactories(); ++i)
    {
        auto element = registry.createByMenuIndex (i);
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (dynamic_cast<fx::Noise*> (element.get()), nullptr) << element->getName();
    }

    juce::XmlElement xml ("multifxchainelement");
    xml.setAttribute ("typename", "Noise");
    EXPECT_EQ (registry.createFromXml (xml), nullptr);
}
