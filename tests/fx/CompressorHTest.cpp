// SPDX-License-Identifier: GPL-3.0-or-later
// The "Snibsnib" compressor measured on rendered signals: bypass and neutral settings, reduction
// growing with the ratio and agreeing with its gauge, an instant attack that never overshoots,
// the external side-chain on inputs 3 and 4, the gauges' channels and ticks, texts, the
// parameter list and its XML, and the quick editors a click asks for.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 48000.0;

    // For amplitudes, not powers; a gain of 0 gives minus infinity.
    double dbOf (double gain)       { return 20.0 * std::log10 (gain); }

    /** The level drop of a sine through the compressor over the last 0.1 s of one second. */
    double levelDropDb (fx::CompressorH& c, double amplitude)
    {
        // Set the parameters before calling, as this prepares and renders at once. The result is
        // positive when the output is quieter. The tail is 4800 frames, 100 full cycles of 1000
        // Hz, so no partial cycle disturbs the RMS, and the gain has had 0.9 s to settle. Only the
        // left channel is measured.
        c.prepareToPlay (rate, 512);
        const auto input = makeSine ((int) rate, rate, 1000.0, amplitude);
        auto output = copyOf (input);
        renderInBlocks (c, output, 512);
        const int tail = (int) (0.1 * rate);
        return dbOf (rmsOfLeft (input, input.getSize() - tail, tail)) - dbOf (rmsOfLeft (output, output.getSize() - tail, tail));
    }
}

TEST (CompressorH, BypassAndNeutralSettings)
{
    const auto input = makeStereoSine (512, 7.0, 0.8, 0.3);

    for (double outDb : { 0.0, 6.0 })
    {
        fx::CompressorH c;
        // Here 1.0 means bypassed, the opposite sense to the strip's switch. Full ratio and a
        // threshold of 24 would change the signal clearly if the bypass did not work. The output
        // gain still applies.
        c.bypass.setValue (1.0);
        c.ratio.setValue (1.0);
        c.threshold.setValue (24.0);
        c.out.setValue (outDb);
        c.prepareToPlay (rate, 512);
        auto block = copyOf (input);
        c.processStereoBlock (block);

        // Taken from the parameter itself, so that the samples can be compared for exact equality;
        // the separate check ties the factor to its dB value.
        const double factor = (double) c.out.getAudioValue();
        EXPECT_NEAR (factor, std::pow (10.0, outDb / 20.0), 1e-6);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_EQ (block[i].left, input[i].left * factor);
            ASSERT_EQ (block[i].right, input[i].right * factor);
        }
    }

    EXPECT_NEAR (std::pow (10.0, 6.0 / 20.0), 1.9953, 1e-4);

    // Ratio 0 passes any level, with or without mid/side.
    for (bool midSide : { false, true })
    {
        fx::CompressorH c;
        c.ratio.setValue (0.0);
        c.threshold.setValue (24.0);
        c.ms.setValue (midSide ? 1.0 : 0.0);
        c.prepareToPlay (rate, 512);
        auto block = copyOf (input);
        c.processStereoBlock (block);
        // A small tolerance instead of equality, since converting to mid/side and back may round.
        EXPECT_LT (maxDifference (block, input), 1e-12) << midSide;
    }
}

TEST (CompressorH, ReductionGrowsWithTheRatioAndMatchesTheGauge)
{
    fx::CompressorH half, full;

    for (auto* c : { &half, &full })
    {
        c->threshold.setValue (24.0);
        c->meter1Quantity.setValue (0.0);   // "GR"
        c->meter1Channel.setValue (1.0);    // "L/M": the left channel
    }

    half.ratio.setValue (0.5);
    full.ratio.setValue (1.0);
    // -6 dB, an amplitude of about 0.5.
    const double amplitude = std::pow (10.0, -6.0 / 20.0);
    const double halfDrop = levelDropDb (half, amplitude);
    const double fullDrop = levelDropDb (full, amplitude);

    EXPECT_GT (halfDrop, 1.0);
    EXPECT_GT (fullDrop, halfDrop + 1.0);

    // The gauge reads what the last render left behind, so levelDropDb has to run first. It shows
    // a held value while the drop is an RMS figure, hence the tolerance of 1 dB.
    full.updateMeters();
    EXPECT_NEAR (full.meter1.getValue(), fullDrop, 1.0);
}

TEST (CompressorH, InstantAttackNeverOvershoots)
{
    constexpr double slowRate = 44100.0;
    fx::CompressorH c;
    c.attack.setValue (0.0);
    c.threshold.setValue (24.0);
    c.ratio.setValue (1.0);
    // Blocks of a single frame let the loop inspect the state after every frame.
    c.prepareToPlay (slowRate, 1);

    // The detector sees the input multiplied by this gain, so the limit below has to be scaled by
    // it too.
    const double drive = (double) c.threshold.getAudioValue();
    double largest = 0.0;
    SSE2Buffer frame (1);

    for (int i = 0; i < 2000; ++i)
    {
        // 100 frames of silence, then a step to 0.5. During the silence the limit is 0, so the
        // level may not rise before the step comes.
        const double x = i < 100 ? 0.0 : 0.5;
        frame[0] = { x, x };
        largest = std::max (largest, x * drive);
        c.processStereoBlock (frame);

        // State pair 5 holds the detector's level for both channels. It is read by index, so
        // rearranging the state pairs means changing this test as well.
        const auto level = c.getStatePairs()[5];
        ASSERT_LE (level.left, largest * (1.0 + 1e-12)) << i;
        ASSERT_LE (level.right, largest * (1.0 + 1e-12)) << i;
    }

    // Attack 0 is instant: the level is there at once.
    EXPECT_NEAR (c.getStatePairs()[5].left, 0.5 * drive, 1e-9);
}

TEST (CompressorH, ExternalSideChain)
{
    // Bounds for the drop of the main signal in dB. With the side-chain on, the loud key must pull
    // it down by at least 3 dB; with it off, the quiet main signal must pass almost unchanged.
    struct Case { bool sidechain; double minimumDropDb; double maximumDropDb; };

    for (auto k : { Case { true, 3.0, 100.0 }, Case { false, -0.01, 0.01 } })
    {
        SCOPED_TRACE (k.sidechain);
        fx::CompressorH c;
        c.threshold.setValue (24.0);
        c.ratio.setValue (1.0);
        c.sidechain.setValue (k.sidechain ? 1.0 : 0.0);
        c.prepareToPlay (rate, 480);

        const int n = 480;
        // Channels 0 and 1 carry the main signal and are processed in place; channels 2 and 3
        // carry the key.
        juce::AudioBuffer<float> buffer (4, n);
        std::vector<float> mainChannel ((size_t) n);
        double inSum = 0.0, outSum = 0.0;

        for (int block = 0; block < 100; ++block)
        {
            for (int i = 0; i < n; ++i)
            {
                // The phase counts frames from the first block on. The key runs at 250 Hz, 2.5
                // cycles per block of 480 frames, so restarting at each block would make it jump.
                const double phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * n + i) / rate;
                const float main = (float) (0.01 * std::sin (phase));
                const float side = (float) std::sin (phase * 0.25);
                // Kept apart because processBuffer overwrites the input with the output.
                mainChannel[(size_t) i] = main;
                buffer.setSample (0, i, main);
                buffer.setSample (1, i, main);
                buffer.setSample (2, i, side);
                buffer.setSample (3, i, side);
            }

            c.processBuffer (buffer);

            // The first half second is left out while the gain settles.
            if (block >= 50)
                for (int i = 0; i < n; ++i)
                {
                    inSum += (double) mainChannel[(size_t) i] * mainChannel[(size_t) i];
                    outSum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                }
        }

        // The sums are of squares, so the factor is 10; a positive result means a quieter output.
        const double drop = 10.0 * std::log10 (inSum / outSum);
        EXPECT_GT (drop, k.minimumDropDb);
        EXPECT_LT (drop, k.maximumDropDb);
    }

    // As many inputs as outputs: the switch only shows.
    fx::CompressorH c;
    EXPECT_FALSE (c.sidechain.getIndicatorFlag());
    // With two inputs for two outputs there are no extra channels to feed the side-chain, and the
    // switch raises its indicator flag.
    c.setChannelCounts (2, 2);
    EXPECT_TRUE (c.sidechain.getIndicatorFlag());
}

TEST (CompressorH, GaugeChannelsAndTicks)
{
    fx::CompressorH c;
    // Unlinked, so that the signal on the right cannot show up on the left gauge.
    c.link.setValue (0.0);
    c.meter1Channel.setValue (0.0);     // "R/S"
    c.meter1Quantity.setValue (1.0);    // "in"
    c.meter2Channel.setValue (1.0);     // "L/M"
    c.meter2Quantity.setValue (1.0);
    c.prepareToPlay (rate, 256);

    auto block = makeStereoSine (256, 5.0, 0.0, 0.5);     // the right channel only
    c.processStereoBlock (block);
    c.updateMeters();
    EXPECT_GT (c.meter1.getValue(), 10.0);
    EXPECT_EQ (c.meter2.getValue(), 0.0);

    // "in" shows 0.5 i + 24; each tick lowers the input hold by 1 dB, raises the gain hold by 0.5 dB.
    const double hold = c.getInputHold (1), gainHold = c.getGainHold (1);
    EXPECT_NEAR (c.meter1.getValue(), 0.5 * dbOf (hold / std::pow (10.0, -1.0 / 20.0)) + 24.0, 1e-9);
    c.updateMeters();
    EXPECT_NEAR (dbOf (c.getInputHold (1)), dbOf (hold) - 1.0, 1e-9);
    EXPECT_NEAR (dbOf (c.getGainHold (1)), dbOf (gainHold) + 0.5, 1e-9);

    // 100 ticks lower the input hold by 100 dB, which would move the display by 50, more than its
    // whole range of 24. The values must stop at the ends.
    for (int i = 0; i < 100; ++i)
    {
        c.updateMeters();
        ASSERT_GE (c.meter1.getValue(), 0.0);
        ASSERT_LE (c.meter1.getValue(), 24.0);
        ASSERT_GE (c.meter2.getValue(), 0.0);
    }
}

TEST (CompressorH, TextsListsAndXml)
{
    fx::CompressorH c;
    c.threshold.setValue (12.0);
    // The text turns the sign: a value of 12 is a threshold of -12 dB, and a higher value means a
    // lower threshold. Zero must appear without a minus sign.
    EXPECT_EQ (c.threshold.getValueText(), "-12.00db");
    c.threshold.setValue (0.0);
    EXPECT_EQ (c.threshold.getValueText(), "0.00db");
    c.highpass.setValue (100.0);
    EXPECT_EQ (c.highpass.getValueText(), "100hz");

    juce::StringArray main;
    for (auto* p : c.getMainParameters())
        main.add (p->getName());
    EXPECT_EQ (main.joinIntoString ("|"), "threshold|ratio|attack|release|gain");

    juce::StringArray listed;
    for (auto* p : c.getParameters())
        listed.add (p->getName());
    EXPECT_EQ (listed.joinIntoString ("|"),
               "bypass|threshold|ratio|attack|release|accel|knee|range|steep|highpass|ms|link|gain|mix|out"
               "|meter1|meter2|sidechain|meter1c|meter1m|meter2c|meter2m");

    fx::registerElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();
    // An element with only a type name is enough to find the factory.
    juce::XmlElement typed ("multifxchainelement");
    typed.setAttribute ("typename", "Snibsnib");
    auto* factory = registry.findElementFactory (typed);
    ASSERT_NE (factory, nullptr);
    auto made = factory->createTypedProduct (nullptr);
    auto* original = dynamic_cast<fx::CompressorH*> (made.get());
    ASSERT_NE (original, nullptr);
    original->ratio.setValue (0.8);
    original->highpass.setValue (120.0);
    original->ms.setValue (1.0);

    juce::XmlElement parent ("chain");
    original->addToXml (parent, 0);
    auto* stored = parent.getChildElement (0);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "Snibsnib");

    juce::StringArray names;
    for (auto* child : stored->getChildIterator())
        if (child->hasTagName ("parameters"))
            for (auto* p : child->getChildIterator())
                names.insert (0, p->getStringAttribute ("name"));   // written last first

    EXPECT_EQ (names, listed);

    // The registry gets the stored element itself, while restoreFromXml gets its parent and the
    // index. The three values set on the original are then compared exactly.
    auto copy = registry.createFromXml (*stored);
    auto* restored = dynamic_cast<fx::CompressorH*> (copy.get());
    ASSERT_NE (restored, nullptr);
    restored->restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (restored->ratio.getValue(), 0.8);
    EXPECT_EQ (restored->highpass.getValue(), 120.0);
    EXPECT_EQ (restored->ms.getValue(), 1.0);
}

TEST (CompressorH, AClickAsksForTwoQuickEditors)
{
    struct Request { fx::CompressorH::QuickView view; int width, height; };
    std::vector<Request> requests;
    // The opener is shared by the whole class. This one records the requests instead of opening
    // windows and refers to a local vector, so it has to be taken out again before the test ends.
    fx::CompressorH::setQuickEditorOpener ([&requests] (fx::CompressorH&, fx::CompressorH::QuickView v, int w, int h)
    {
        requests.push_back ({ v, w, h });
    });

    fx::CompressorH c;
    // A plain single click without a drag, built by hand and tied to no component.
    c.itemClicked (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     nullptr, nullptr, juce::Time(), {}, juce::Time(), 1, false));
    fx::CompressorH::setQuickEditorOpener (nullptr);

    // Stops the test if the count is wrong, since the checks below index both requests. The
    // transfer view has to come first.
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].view, fx::CompressorH::QuickView::transfer);
    EXPECT_EQ (requests[1].view, fx::CompressorH::QuickView::follower);
    EXPECT_EQ (requests[0].width, 500);
    EXPECT_EQ (requests[1].height, 500);
}
