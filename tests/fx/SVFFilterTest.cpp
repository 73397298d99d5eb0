// SPDX-License-Identifier: GPL-3.0-or-later
// The state-variable filter: its cutoff table, the stage coefficient, responses measured on
// DC and sines (one against four poles), clamped modulation, the notch and peak outputs,
// stability below 44.1 kHz and separate voices.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/SVFFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // Measures the settled gain. It renders half a second and compares only the last eighth of a
    // second with the same stretch of the input, so the filter's start-up is left out. At 48 kHz
    // that is the last 6000 of 24000 frames. It prepares the filter itself, so callers set the
    // parameters first.
    double gainDb (fx::SVFFilter& f, double rate, double hz)
    {
        f.prepareToPlay (rate, 512);
        const auto input = makeSine ((int) rate / 2, rate, hz, 0.25);
        auto out = copyOf (input);
        renderInBlocks (f, out, 512);
        const int tail = (int) rate / 8;
        return 20.0 * std::log10 (rmsOfLeft (out, out.getSize() - tail, tail) / rmsOfLeft (input, input.getSize() - tail, tail));
    }
}

TEST (SVFFilter, CutoffTableAndCoefficient)
{
    fx::SVFFilter first;
    // Read once a filter exists, so the tables are already built. The second filter must share
    // them, and the total stays at one build.
    const int builds = fx::SVFScaleMaps::getBuildCount();
    fx::SVFFilter second;
    EXPECT_EQ (fx::SVFScaleMaps::getBuildCount(), builds);
    EXPECT_EQ (builds, 1);

    const auto* t = fx::SVFScaleMaps::getInstance().getCutoffMap().getValues();
    // The scale equals the last index, 5119, so cutoff 0 meets the first entry and cutoff 1 the
    // last. The middle, 0.5 * 5119 = 2559.5, falls right after entry 2559.
    EXPECT_NEAR (t[0], 0.010046111, 1e-9);
    EXPECT_NEAR (t[2559], 0.100185, 1e-6);
    EXPECT_EQ (t[5119], 1.0);
    EXPECT_EQ (fx::SVFScaleMaps::getInstance().getCutoffScale(), 5119.0f);

    for (double rate : { 44100.0, 96000.0 })
    {
        first.prepareToPlay (rate, 64);
        // The table holds for 44.1 kHz and is scaled by 44100 / rate. At 96 kHz a cutoff of 1
        // gives 0.459375.
        EXPECT_NEAR (first.getCoefficient (1.0), 44100.0 / rate, 1e-12);
        EXPECT_NEAR (first.getCoefficient (0.0), t[0] * 44100.0 / rate, 1e-12);
    }

    EXPECT_EQ (first.cutoff.getValue(), 0.5);
    EXPECT_FLOAT_EQ (first.resonance.getAudioValue(), 1.0f);
    // The audio value runs against the parameter: it falls from 1 to 0.0001 at full resonance and
    // so stays above zero.
    first.resonance.setValue (1.0);
    EXPECT_FLOAT_EQ (first.resonance.getAudioValue(), 0.0001f);
}

TEST (SVFFilter, DcThroughLowAndHighPass)
{
    for (int type : { 0, 1 })
    {
        fx::SVFFilter f;
        f.type.setValue (type);
        f.prepareToPlay (44100.0, 512);
        // One second of a constant, long enough for the start-up to fade below the 1e-9 tolerance.
        SSE2Buffer dc (44100);
        for (int i = 0; i < dc.getSize(); ++i)
            dc[i] = { 1.0, 1.0 };

        renderInBlocks (f, dc, 512);
        EXPECT_NEAR (dc[dc.getSize() - 1].left, type == 0 ? 1.0 : 0.0, 1e-9) << type;
    }
}

TEST (SVFFilter, FourPolesAreFourTimesOne)
{
    for (double hz : { 200.0, 1000.0, 3000.0 })
    {
        fx::SVFFilter one, four;
        one.cutoff.setValue (0.6);
        four.cutoff.setValue (0.6);
        four.poles.setValue (4.0);
        const double single = gainDb (one, 48000.0, hz);
        // Equal stages in series multiply their gains, so their decibels add: a stage that loses 3
        // dB makes four lose 12 dB.
        EXPECT_NEAR (gainDb (four, 48000.0, hz), 4.0 * single, 0.05) << hz;
    }
}

TEST (SVFFilter, ModulationIsClampedAndOutputsCombine)
{
    // A cutoff pushed to 1.5 behaves as 1.
    fx::SVFFilter pushed, top;
    pushed.cutoff.setValue (0.9);
    top.cutoff.setValue (1.0);
    ElementModulation modulation (pushed, 48000.0, 256);
    auto* c = modulation.connect (pushed.cutoff, 1.0);
    ASSERT_NE (c, nullptr);
    pushed.prepareToPlay (48000.0, 256);
    top.prepareToPlay (48000.0, 256);
    // Each of the 256 frames gets 0.9 + 0.6 = 1.5 as its cutoff.
    modulation.render (std::vector<double> (256, 0.6));

    auto a = makeStereoSine (256, 9.0, 0.5, 0.3), b = copyOf (a);
    pushed.processStereoBlock (a);
    top.processStereoBlock (b);
    // Exact equality: a clamped cutoff must lead to the same arithmetic as a cutoff set to 1.
    EXPECT_EQ (maxDifference (a, b), 0.0);

    // Notch = band + low, peak = band + input, stage by stage (one stage here).
    const auto input = makeStereoSine (512, 13.0, 0.5, 0.4);
    SSE2Buffer outs[5];

    // The types are 0 low, 1 high, 2 band, 3 notch and 4 peak. Each one gets a new filter and the
    // same input, so the outputs can be combined frame by frame.
    for (int type = 0; type < 5; ++type)
    {
        fx::SVFFilter f;
        f.type.setValue (type);
        f.prepareToPlay (48000.0, 512);
        outs[type] = copyOf (input);
        f.processStereoBlock (outs[type]);
    }

    for (int i = 0; i < 512; ++i)
    {
        // The notch differs from the sum of the two separate outputs by a constant 1e-11. That is
        // ten times the tolerance, so the term has to stay. The peak sum has no such term.
        ASSERT_NEAR (outs[3][i].left, outs[2][i].left + outs[0][i].left + 1e-11, 1e-12);
        ASSERT_NEAR (outs[4][i].left, outs[2][i].left + input[i].left, 1e-12);
    }
}

TEST (SVFFilter, StableBelowTheRateItWasMadeFor)
{
    // Below 44.1 kHz the factor 44100 / rate exceeds 1: it is 2 at 22050 Hz and about 1.38 at
    // 32000 Hz. With the cutoff at its top this is the hardest setting for stability.
    for (double rate : { 22050.0, 32000.0 })
    {
        for (double resonance : { 0.0, 0.5, 1.0 })
        {
            SCOPED_TRACE (juce::String (rate) + " resonance " + juce::String (resonance));
            fx::SVFFilter f;
            f.cutoff.setValue (1.0);
            f.resonance.setValue (resonance);
            f.type.setValue (2.0);
            f.prepareToPlay (rate, 512);

            SSE2Buffer impulse ((int) rate);
            impulse[0] = { 1.0, 1.0 };
            renderInBlocks (f, impulse, 512);
            // Unstable, it would grow without bound; stable, even the least damped one fades.
            const int half = impulse.getSize() / 2;
            EXPECT_TRUE (isFinite (impulse));
            EXPECT_LT (peakOf (impulse, half, half), 0.9 * peakOf (impulse, 0, half));
        }
    }
}

TEST (SVFFilter, VoicesKeepTheirOwnState)
{
    fx::SVFFilter f;
    f.prepareToPlay (48000.0, 128);
    fx::MultiFXChainElement::StatePair voiceA[12] {}, voiceB[12] {};

    auto loud = makeStereoSine (128, 3.0, 0.9, 0.9);
    SSE2Buffer silent (128);
    SSE2Buffer block (128);

    // Values for the pass, as the chain fills them before the voices run.
    f.processStereoBlock (block);

    // The loud voice runs first, so anything the filter kept outside the given state would leak
    // into the silent voice.
    f.process (loud, voiceA);
    f.process (silent, voiceB);
    // The silent voice holds only the filter's tiny offset, the loud one its signal.
    EXPECT_LT (peakOf (silent, 0, 128), 1e-9);
    // The states are compared as well as the output: the loud voice's has moved, the silent one's
    // has not.
    EXPECT_GT (std::abs (voiceA[0].left) + std::abs (voiceA[2].left), 1e-3);
    EXPECT_LT (std::abs (voiceB[0].left) + std::abs (voiceB[2].left), 1e-9);
}
