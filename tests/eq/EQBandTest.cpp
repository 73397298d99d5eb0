// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ band as an effect: responses measured on sines, the two lanes, block splitting, the
// reset state, publishing coefficients while another thread renders, and the band as a
// registered type (add menu with its type question, XML round trip).

#include "EqTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/eq/dsp/BiquadKernel.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "fx/FxTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // These tests drive a band in two ways: process() with filter memory that the caller owns, and
    // processStereoBlock(), the element's own render path. A band is prepared before its settings
    // are made, because an unprepared one only passes its input. Caller-owned memory lets a test
    // start from any state, continue it over several calls or replay a block. The last two tests
    // go through the element registry instead, and register the types first so that each can run
    // alone.
    constexpr double rate = 48000.0;

}

TEST (EQBand, MeasuredResponsesAtTheCentreFrequency)
{
    struct Case { const char* name; int type; double gainDb; double width; double hz; double expectDb; double tolerance; };
    // Q is 0.1 to the power of the width, so a width of 0 means Q = 1. For Q = 2 the width is ln 2
    // / ln 0.1 = -0.301.
    const double q2 = std::log (2.0) / std::log (0.1);   // Q = 2

    // Every row has its centre at 1000 Hz. The shelves are measured at 10 Hz and 20 kHz, far out
    // on both sides, where one end has the full gain and the other none. At the cutoff a low or
    // high pass has a gain equal to Q, so Q = 2 gives 6.02 dB.
    const Case cases[] = {
        { "peak +12", eq::peak, 12.0, 0.0, 1000.0, 12.0, 0.005 },
        { "peak -12", eq::peak, -12.0, 0.0, 1000.0, -12.0, 0.005 },
        { "low shelf +12 near DC", eq::lowShelf, 12.0, 0.0, 10.0, 12.0, 0.05 },
        { "low shelf +12 near Nyquist", eq::lowShelf, 12.0, 0.0, 20000.0, 0.0, 0.05 },
        { "low shelf -12 near DC", eq::lowShelf, -12.0, 0.0, 10.0, -12.0, 0.05 },
        { "high shelf +12 near Nyquist", eq::highShelf, 12.0, 0.0, 20000.0, 12.0, 0.2 },
        { "high shelf +12 near DC", eq::highShelf, 12.0, 0.0, 10.0, 0.0, 0.05 },
        { "high shelf -12 near Nyquist", eq::highShelf, -12.0, 0.0, 20000.0, -12.0, 0.2 },
        { "band pass", eq::bandPass, 0.0, q2, 1000.0, 0.0, 0.005 },
        { "low pass Q 2", eq::lowPass, 0.0, q2, 1000.0, 20.0 * std::log10 (2.0), 0.005 },
        { "high pass Q 2", eq::highPass, 0.0, q2, 1000.0, 20.0 * std::log10 (2.0), 0.005 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        eq::EQBand band;
        band.prepareToPlay (rate, 512);
        setBand (band, c.type, 1000.0, c.gainDb, c.width);
        EXPECT_NEAR (bandGainDb (band, rate, c.hz), c.expectDb, c.tolerance);
    }

    // An ideal notch has no finite value in decibels at its centre, so it gets an upper limit here
    // instead of a row in the table.
    eq::EQBand notch;
    notch.prepareToPlay (rate, 512);
    setBand (notch, eq::notch, 1000.0, 0.0);
    EXPECT_LT (bandGainDb (notch, rate, 1000.0), -40.0);
}

TEST (EQBand, SinesMatchTheDrawnResponse)
{
    // The loop relies on the types being numbered without gaps from 0 to gainOnly, so gainOnly has
    // to stay the last one.
    for (int type = 0; type <= eq::gainOnly; ++type)
    {
        eq::EQBand band;
        band.prepareToPlay (rate, 512);
        setBand (band, type, 1000.0, 9.0, -0.2);

        for (double hz : { 100.0, 1000.0, 8000.0 })
        {
            SCOPED_TRACE (juce::String (type) + " at " + juce::String (hz));
            const double drawn = band.getMagnitude (hz);

            // Below 1e-3, which is -60 dB, the logarithm runs towards minus infinity and a
            // difference in decibels says nothing. There the measured level only has to be very
            // low.
            if (drawn < 1e-3)
                EXPECT_LT (bandGainDb (band, rate, hz), -55.0);
            else
                EXPECT_NEAR (bandGainDb (band, rate, hz), 20.0 * std::log10 (drawn), 0.01);
        }
    }
}

TEST (EQBand, LanesStaySeparateAndBlockSizesAgree)
{
    eq::EQBand band;
    band.prepareToPlay (rate, 512);
    setBand (band, eq::peak, 800.0, 9.0);

    // Right only (the first double), then left only.
    for (bool rightOnly : { true, false })
    {
        // The same seed is used in both passes, so only the silenced lane differs.
        auto block = makeNoise (512, 0.5, 3);

        for (int i = 0; i < block.getSize(); ++i)
            (rightOnly ? block[i].left : block[i].right) = 0.0;

        fx::MultiFXChainElement::StatePair pairs[5] {};
        band.process (block, pairs);

        // The silenced lane must stay at exactly zero, since any leak from the other lane would
        // show. The peak of the other lane proves that the band did not simply mute everything.
        double silent = 0.0, sounding = 0.0;
        for (int i = 0; i < block.getSize(); ++i)
        {
            silent = std::max (silent, std::abs (rightOnly ? block[i].left : block[i].right));
            sounding = std::max (sounding, std::abs (rightOnly ? block[i].right : block[i].left));
        }

        EXPECT_EQ (silent, 0.0);
        EXPECT_GT (sounding, 0.1);
    }

    // One block, odd pieces and single frames give the same frames.
    const auto input = makeNoise (999, 0.5, 5);
    // Each of the three renderings has its own filter memory, which carries on from call to call.
    SSE2Buffer whole (999), pieces (999), single (999);
    std::copy (input.getFrames(), input.getFrames() + 999, whole.getFrames());
    fx::MultiFXChainElement::StatePair a[5] {}, b[5] {}, c[5] {};
    band.process (whole, a);

    // The lengths run 1, 4, 13, 3, 10, 31 and so on. The remainder plus 1 lies between 1 and 37,
    // so no piece is empty. The start moves on by the old length before the next one is worked
    // out.
    for (int start = 0, length = 1; start < 999; start += length, length = length * 3 % 37 + 1)
    {
        // The last piece is cut so that it ends at frame 999.
        const int n = std::min (length, 999 - start);
        SSE2Buffer piece (n), one (1);
        std::copy (input.getFrames() + start, input.getFrames() + start + n, piece.getFrames());
        band.process (piece, b);
        std::copy (piece.getFrames(), piece.getFrames() + n, pieces.getFrames() + start);

        for (int i = 0; i < n; ++i)
        {
            one[0] = input[start + i];
            band.process (one, c);
            single[start + i] = one[0];
        }
    }

    EXPECT_EQ (maxDifference (whole, pieces), 0.0);
    EXPECT_EQ (maxDifference (whole, single), 0.0);
}

TEST (EQBand, FreshBandPassesAndUnpreparedBandIsSilentFree)
{
    // Not prepared: the block passes unchanged whatever the settings (the response that a
    // graph shows meanwhile is the band's, at the display rate).
    eq::EQBand unprepared;
    unprepared.getGainParameter().setValue (1.0);
    auto block = makeNoise (64, 0.5, 1);
    // The same seed gives the same noise, so this serves as an untouched copy of the block.
    const auto before = makeNoise (64, 0.5, 1);
    fx::MultiFXChainElement::StatePair pairs[5] {};
    unprepared.process (block, pairs);
    EXPECT_EQ (maxDifference (block, before), 0.0);
    EXPECT_FALSE (unprepared.hasDesign());
    EXPECT_GT (unprepared.getMagnitude (unprepared.getFrequencyParameter().getFrequencyHz()), 2.0);

    // Prepared, peak at 0 dB: exactly the input through the element's render path.
    eq::EQBand band;
    band.prepareToPlay (rate, 64);
    band.processStereoBlock (block);
    EXPECT_EQ (maxDifference (block, before), 0.0);
}

TEST (EQBand, ResetStateAndChannel)
{
    eq::EQBand band;
    band.prepareToPlay (rate, 64);
    setBand (band, eq::peak, 2000.0, 6.0);

    fx::MultiFXChainElement::StatePair pairs[5];
    // Values other than zero are written first, so zeros found afterwards can only come from
    // resetState.
    for (auto& p : pairs)
        p = { 3.0, 4.0 };

    band.resetState (pairs);

    // The first four pairs are filter memory and are cleared. The fifth is not memory: it receives
    // the band's current w0 and A.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (pairs[i].left, 0.0);
        EXPECT_EQ (pairs[i].right, 0.0);
    }

    // w0 is the angle per sample, 2 pi 2000 / 48000 = 0.2618.
    EXPECT_NEAR (pairs[4].right, 2.0 * juce::MathConstants<double>::pi * 2000.0 / rate, 1e-9);
    // A is the square root of the linear gain: 10^(6/40) = 1.4125, and its square is 1.995, or 6
    // dB.
    EXPECT_NEAR (pairs[4].left, std::pow (10.0, 6.0 / 40.0), 1e-12);
    EXPECT_EQ (pairs[4].right, band.getW0());
    EXPECT_EQ (pairs[4].left, band.getA());

    // "chan" changes only the channel index: both lanes are still filtered alike.
    const auto coefficients = band.getCoefficients();
    band.getChannelParameter().setValue (2.0);
    EXPECT_EQ (band.getChannelIndex(), 2);
    EXPECT_EQ (band.getCoefficients().b0, coefficients.b0);
    EXPECT_TRUE (band.isChannelActive());

    auto block = makeNoise (256, 0.5, 9);
    // With equal input in both lanes, any difference after processing would mean that the lanes
    // were filtered differently.
    for (int i = 0; i < block.getSize(); ++i)
        block[i].left = block[i].right;

    fx::MultiFXChainElement::StatePair state[5] {};
    band.process (block, state);

    for (int i = 0; i < block.getSize(); ++i)
        ASSERT_EQ (block[i].left, block[i].right);
}

TEST (EQBand, BlocksUseOneOfThePublishedSets)
{
    eq::EQBand band;
    band.prepareToPlay (rate, 64);
    setBand (band, eq::peak, 1000.0, 0.0);

    const double settings[] = { 6.0 / 15.0, -9.0 / 15.0 };
    eq::BiquadCoefficients sets[2];

    // Both coefficient sets are read before the second thread starts, so they are known to be
    // complete.
    for (int k = 0; k < 2; ++k)
    {
        band.getGainParameter().setValue (settings[k]);
        sets[k] = band.getCoefficients();
    }

    std::atomic<bool> running { true };
    std::thread editor ([&]
    {
        for (int k = 0; running.load(); ++k)
            band.getGainParameter().setValue (settings[k % 2]);
    });

    const auto input = makeNoise (64, 0.5, 11);
    // Mismatches are counted and checked after the join. A fatal assertion inside the loop would
    // leave the function while the thread is still joinable, and destroying such a thread ends the
    // program.
    int mismatches = 0;

    for (int block = 0; block < 4000; ++block)
    {
        fx::MultiFXChainElement::StatePair state[5];
        // The starting memory is not zero and changes with each block: block 100 starts from 1.0
        // and -0.02. Errors in handling the state would therefore show as well.
        for (auto& p : state)
            p = { 0.01 * block, -0.02 };

        fx::MultiFXChainElement::StatePair saved[5];
        // Processing changes the state, so the start values are kept for replaying the same block
        // below.
        std::copy (state, state + 5, saved);

        SSE2Buffer rendered (64);
        std::copy (input.getFrames(), input.getFrames() + 64, rendered.getFrames());
        band.process (rendered, state);

        bool matched = false;

        // The block is replayed from the same state with each of the two sets. It must equal one
        // of them bit for bit. A block that changed sets halfway, or used a half-written one,
        // would match neither.
        for (auto& set : sets)
        {
            SSE2Buffer expected (64);
            std::copy (input.getFrames(), input.getFrames() + 64, expected.getFrames());
            fx::MultiFXChainElement::StatePair copy[5];
            std::copy (saved, saved + 5, copy);
            // The runner takes the first two pairs and the next two as separate parts of the
            // memory, and the fifth pair is not handed to it.
            eq::BiquadRunner runner (copy, copy + 2);
            runner.process (expected.getFrames(), 64, set);
            runner.store();
            matched = matched || maxDifference (rendered, expected) == 0.0;
        }

        mismatches += matched ? 0 : 1;
    }

    running = false;
    editor.join();
    EXPECT_EQ (mismatches, 0);
}

TEST (EQBand, RenderingAllocatesNothing)
{
    eq::EQBand band;
    band.prepareToPlay (rate, 256);
    setBand (band, eq::highShelf, 3000.0, 4.0);
    auto block = makeNoise (256, 0.5, 2);

    // The counter starts after preparing, setting the band and making the noise, so allocations
    // made there are not counted.
    ScopedAllocationCounter counter;
    for (int i = 0; i < 8; ++i)
        band.processStereoBlock (block);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (EQBand, RegisteredFirstAndAskedForItsType)
{
    fx::registerElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();
    EXPECT_EQ (registry.getCategoryName (0), "filter");

    juce::XmlElement typed ("multifxchainelement");
    typed.setAttribute ("typename", "EQBand");
    // The factory is found through the "typename" attribute, the same one a stored element
    // carries.
    auto* factory = registry.findElementFactory (typed);
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->getIconName(), "eq");
    EXPECT_FALSE (factory->isPerVoiceCapable());
    EXPECT_EQ (registry.getCategoryFactories (0)[0], factory);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    fx::MultiFXChain chain (false);
    // The answers are queued in the order of the questions: first the add menu, then the type
    // question.
    choices.chooseItem ("filter > EQBand").chooseItem ("low pass");
    chain.addNewItem (nullptr);
    // The type question is only asked once the menu has been answered, so the answers take two
    // deliveries. A single one would leave the item unfinished.
    choices.deliverPendingAnswers();
    choices.deliverPendingAnswers();
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("; ");

    ASSERT_EQ (chain.getNumItems(), 1);
    auto* band = dynamic_cast<eq::EQBand*> (chain.getTypedItem (0));
    ASSERT_NE (band, nullptr);
    EXPECT_EQ (band->getTypeIndex(), eq::lowPass);
    EXPECT_EQ (choices.getRequests().size(), 2u);

    // From XML: no question.
    choices.clearRequests();
    juce::XmlElement parent ("chain");
    band->addToXml (parent, 0);
    auto restored = registry.createFromXml (*parent.getChildElement (0));
    EXPECT_NE (restored, nullptr);
    // Delivering here gives a question asked during the restore the chance to appear, so the empty
    // list means that none was asked.
    choices.deliverPendingAnswers();
    EXPECT_TRUE (choices.getRequests().empty());
}

TEST (EQBand, XmlRoundTrip)
{
    fx::registerElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();

    juce::XmlElement typed ("multifxchainelement");
    typed.setAttribute ("typename", "EQBand");
    auto original = registry.findElementFactory (typed)->createTypedProduct (&typed);
    auto* band = dynamic_cast<eq::EQBand*> (original.get());
    ASSERT_NE (band, nullptr);
    band->prepareToPlay (rate, 64);
    setBand (*band, eq::highShelf, 4321.0, -5.5, 0.7);
    band->getGainQInteractionParameter().setValue (1.25);
    band->getChannelParameter().setValue (3.0);

    juce::StringArray listed;
    for (int i = 0; i < band->getParameterList().getNumParameters(); ++i)
        listed.add (band->getParameterList().getKey (i));
    // The channel parameter is not in this list but is still stored and restored, as the last
    // checks of this test show.
    EXPECT_EQ (listed.joinIntoString ("|"), "frequency|gain|Q|type|gain-Q-interaction");

    juce::XmlElement parent ("chain");
    band->addToXml (parent, 0);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "EQBand");

    const juce::XmlElement* frequencyXml = nullptr;
    // The stored name is "freq", although the list above calls the same parameter "frequency".
    for (auto* child : stored->getChildIterator())
        if (child->hasTagName ("parameters"))
            for (auto* p : child->getChildIterator())
                if (p->getStringAttribute ("name") == "freq")
                    frequencyXml = p;

    ASSERT_NE (frequencyXml, nullptr);
    // The frequency is stored in hertz and marked as absolute, so 4321 can be read straight from
    // the file.
    EXPECT_EQ (frequencyXml->getStringAttribute ("absolute"), "1");
    EXPECT_NEAR (frequencyXml->getDoubleAttribute ("value"), 4321.0, 1e-6);

    auto copy = registry.createFromXml (*stored);
    auto* restored = dynamic_cast<eq::EQBand*> (copy.get());
    ASSERT_NE (restored, nullptr);
    // Creating the element from XML is followed by restoring it from the parent at the index where
    // it was stored. The raw pointer only looks into the object that copy owns.
    restored->restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (restored->getElementTypeName(), "EQBand");
    EXPECT_EQ (restored->getTypeIndex(), eq::highShelf);
    // The frequency is converted to hertz and back on its way through the XML, so rounding is
    // allowed for. The other values are stored as they are and must return exactly.
    EXPECT_NEAR (restored->getFrequencyParameter().getValue(), band->getFrequencyParameter().getValue(), 1e-12);
    EXPECT_EQ (restored->getGainParameter().getValue(), band->getGainParameter().getValue());
    EXPECT_EQ (restored->getWidthParameter().getValue(), 0.7);
    EXPECT_EQ (restored->getGainQInteractionParameter().getValue(), 1.25);
    EXPECT_EQ (restored->getChannelParameter().getValue(), 3.0);
    EXPECT_EQ (restored->getChannelIndex(), 3);
}
