// SPDX-License-Identifier: GPL-3.0-or-later
#include "fx/ChainTestElements.h"
#include "routing/BusTestRig.h"

#include <gtest/gtest.h>

#include <vector>

using tarq::routing::Bus;
using tarq::routing::SSE2Buffer;
using tarq::test::BusRig;
using tarq::test::ConstantSource;
using tarq::test::DelayingElement;

namespace
{
    /** A pad strip fed with one impulse at the start of the first block. */
    struct ImpulseSource
    {
        // The receiver may borrow the frames instead of copying them, so they have to stay alive
        // until the block has been rendered. Each strip therefore gets a source of its own.
        void writeInto (tarq::routing::SSE2TransportBuffer& receiver, int n, bool impulse)
        {
            frames.setSize (n);
            frames.clear();

            // The pair is written right channel first: 0.5 is heard on the odd output channels and
            // 1.0 on the even ones.
            if (impulse)
                frames[0] = { 0.5, 1.0 };

            receiver.receive (frames, n);
        }

        SSE2Buffer frames { 512 };
    };

    /** The frame index at which the channel holds its largest magnitude over the blocks. */
    int peakPosition (const std::vector<float>& samples)
    {
        // Stays -1 for an empty or entirely silent channel. The comparison is strict, so the first
        // of several equal peaks is reported.
        int best = -1;
        float largest = 0.0f;

        for (size_t i = 0; i < samples.size(); ++i)
            if (std::abs (samples[i]) > largest)
            {
                largest = std::abs (samples[i]);
                best = (int) i;
            }

        return best;
    }
}

TEST (BusChain, OneBusWithChainLatencyDelaysTheOtherBusesAndTheUnroutedMixToMatch)
{
    BusRig rig (6, 64);
    auto& slow = rig.addBus ("slow");
    auto& fast = rig.addBus ("fast");
    // Output pair 2 is channels 2 and 3, and pair 3 is channels 4 and 5. The unrouted mix uses
    // channels 0 and 1, so each of the three paths can be heard by itself.
    slow.getOutParameter().setValue (2);
    fast.getOutParameter().setValue (3);
    slow.addElement (std::make_unique<DelayingElement> (100));
    tarq::test::pumpMessages();                     // the bus's change message reaches the list

    EXPECT_EQ (slow.getChainLatencySamples(), 100);
    // Each path is filled up to the slowest one: slow already takes 100 samples in its chain and
    // gets 0 more, while fast and the unrouted mix have no latency and get 100 each.
    EXPECT_EQ (slow.getLatencyCompensation(), 0);
    EXPECT_EQ (fast.getLatencyCompensation(), 100);
    EXPECT_EQ (rig.list.getMixLatencyCompensation(), 100);

    auto& toSlow = rig.addStrip ("a");
    auto& toFast = rig.addStrip ("b");
    auto& unrouted = rig.addStrip ("c");
    toSlow.setTargetBus (&slow, nullptr);
    toFast.setTargetBus (&fast, nullptr);
    ImpulseSource s1, s2, s3;
    std::vector<float> heard[6];

    // Odd block sizes: the alignment holds across block boundaries.
    for (int block = 0, total = 0; total < 256; ++block)
    {
        // The blocks run 37, 64, 37, 64 and so on, six of them with 303 frames in all. The impulse
        // is due at frame 100, the very last frame of the second block, which covers frames 37 to
        // 100.
        const int n = block % 2 == 0 ? 37 : 64;
        rig.beginBlock (n);
        s1.writeInto (toSlow.getInput(), n, block == 0);
        s2.writeInto (toFast.getInput(), n, block == 0);
        s3.writeInto (unrouted.getInput(), n, block == 0);
        rig.endBlock (n);

        for (int channel = 0; channel < 6; ++channel)
            for (int i = 0; i < n; ++i)
                heard[channel].push_back (rig.output (channel, i));

        total += n;
    }

    for (int channel = 0; channel < 6; ++channel)
    {
        SCOPED_TRACE (channel);
        // All six channels peak at the same frame, whether the 100 samples came from the chain or
        // from the compensation.
        EXPECT_EQ (peakPosition (heard[channel]), 100);
        EXPECT_FLOAT_EQ (heard[channel][100], channel % 2 == 0 ? 1.0f : 0.5f);
    }

    // Taking the latency away lines everything up at no delay again.
    std::unique_ptr<tarq::core::ListItem> removed (slow.getItem (0));
    removed->moveToList (nullptr, -1, nullptr);     // taken out without a history: ours now
    // As with adding the element, the list works out the compensation again only once the change
    // message has been delivered.
    tarq::test::pumpMessages();
    EXPECT_EQ (fast.getLatencyCompensation(), 0);
    EXPECT_EQ (rig.list.getMixLatencyCompensation(), 0);
}

TEST (BusChain, ASwitchedOffChainStillAppliesTheAmpStageSendsAndOutput)
{
    BusRig rig (4);
    auto& bus = rig.addBus ("mix");
    auto& aux = rig.addBus ("aux");
    aux.getOutParameter().setValue (2);
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&bus, nullptr);
    strip.getSends().findSendFor (&aux)->getGainParameter().setValue (1.0);
    // Switching the chain off passes over its elements only; the volume, pan, send and target set
    // around this line must still take effect.
    strip.setPower (false);
    // The parameter is in decibels: 20 x log10 (0.5) is about -6.02 dB, a factor of 0.5. The way
    // through the logarithm is also why the results are compared with a tolerance.
    strip.getAmp().getVolumeParameter().setValue (20.0 * std::log10 (0.5));
    strip.getAmp().getPanParameter().setValue (0.5);
    bus.getMeter().setEnabled (true);
    ConstantSource source (1.0, 1.0);

    rig.beginBlock (16);
    source.writeInto (strip.getInput(), 16);
    rig.endBlock (16);

    // Volume 0.5, pan +0.5: left x 0.5 x 0.5, right x 0.5 x 1.5; the send taps after the amp.
    EXPECT_NEAR (rig.output (0, 15), 0.25f, 1e-6);
    EXPECT_NEAR (rig.output (1, 15), 0.75f, 1e-6);
    EXPECT_NEAR (rig.output (2, 0), 0.25f, 1e-6);
    EXPECT_NEAR (rig.output (3, 0), 0.75f, 1e-6);
    // The bus's meter sees what the strip delivered, after the strip's volume and pan.
    EXPECT_NEAR (bus.getMeter().getHeldMaximum().left, 0.25, 1e-6);
    EXPECT_NEAR (bus.getMeter().getHeldMaximum().right, 0.75, 1e-6);
}

TEST (BusChain, AMixerBusKeepsItsVolumeAndPanThroughSavingAndReading)
{
    BusRig rig;
    auto& bus = rig.addBus ("mix");
    bus.getAmp().getVolumeParameter().setValue (-6.0);
    bus.getAmp().getPanParameter().setValue (-0.25);
    bus.setPower (false);
    EXPECT_EQ (bus.getAmp().getVolumeParameter().getMaximum(), 24.0);

    juce::XmlElement saved ("instrument");
    rig.list.addToXml (saved, 0);
    auto* busElement = saved.getChildByName ("buslist")->getChildByName ("bus");
    // The checks on the element pointers are assertions because the lines after them dereference
    // these pointers.
    ASSERT_NE (busElement, nullptr);
    ASSERT_NE (busElement->getChildByName ("multifxchainelement"), nullptr);
    // The bus is stored with two separate children, "multifxchainelement" and "multifxchain"; the
    // second carries the type and the power state, with "0" for switched off.
    auto* chainElement = busElement->getChildByName ("multifxchain");
    ASSERT_NE (chainElement, nullptr);
    EXPECT_EQ (chainElement->getStringAttribute ("type"), "bus");
    EXPECT_EQ (chainElement->getStringAttribute ("enabled"), "0");

    BusRig copy;
    // Read into a second rig, so nothing can be left over from the bus that was saved.
    copy.list.restoreFromXml (saved, 0, nullptr);
    auto* read = copy.list.getTypedItem (0);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getAmp().getVolumeParameter().getValue(), -6.0);
    EXPECT_EQ (read->getAmp().getPanParameter().getValue(), -0.25);
    EXPECT_FALSE (read->isPowered());
    EXPECT_EQ (read->getName(), "mix");
    // The id has to survive as well, since a saved target refers to its bus by id.
    EXPECT_EQ (read->getId(), bus.getId());
}

TEST (BusChain, ABusThatReceivedNothingDeliversNothingUnlessItsEffectsCanSound)
{
    // expectedWrites counts frames. A powered effect might still be sounding, so the whole block
    // of 32 is delivered although nothing came in; without an effect, or with the chain switched
    // off, the strip delivers nothing.
    struct Case { const char* name; bool withEffect; bool powered; int expectedWrites; };

    for (auto c : { Case { "bare", false, true, 0 }, Case { "effect", true, true, 32 },
                    Case { "effect switched off", true, false, 0 } })
    {
        SCOPED_TRACE (c.name);
        BusRig rig (4, 64);
        auto& mix = rig.addBus ("mix");
        auto& listener = rig.addBus ("listener");
        listener.getOutParameter().setValue (2);
        auto& strip = rig.addStrip ("pad");
        strip.setTargetBus (&mix, nullptr);
        strip.getSends().findSendFor (&listener)->getGainParameter().setValue (1.0);

        if (c.withEffect)
            strip.addElement (std::make_unique<DelayingElement> (0));

        strip.setPower (c.powered);
        tarq::test::pumpMessages();

        rig.beginBlock (32);
        // Nothing was written into the strip's input for this block. The strip is called directly
        // so that the write counts can be read before the list renders.
        strip.processBlock (32, &rig.list.getUnroutedMix(), &rig.out);

        EXPECT_EQ (mix.getInput().getWriteCount(), c.expectedWrites);
        EXPECT_EQ (listener.getInput().getWriteCount(), c.expectedWrites);
        // The strip has a target, so the unrouted mix passed to it stays untouched in all three
        // cases.
        EXPECT_EQ (rig.list.getUnroutedMix().getWriteCount(), 0);

        // Finishes the block opened above; the delivered frames are silence, so the outputs are
        // zero even in the case with 32 writes.
        rig.list.processBlock (32, &rig.out);
        EXPECT_EQ (rig.output (0, 0), 0.0f);
        EXPECT_EQ (rig.output (2, 31), 0.0f);
    }
}

TEST (BusChain, ASilentBlockThatSkipsTheStripLeavesItsRampAndMeterAsRenderingSilenceWould)
{
    // Two strips alike, one fed explicit silence (rendered), the other nothing (skipped); the
    // volume and pan change during the silent block, and the meters fall from a peak.
    BusRig rig (2, 64);
    auto& rendered = rig.addStrip ("rendered");
    auto& skipped = rig.addStrip ("skipped");
    ConstantSource loud (1.0, -0.5), quiet (0.0, 0.0), music (0.5, 0.25);
    tarq::routing::SSE2TransportBuffer outRendered, outSkipped;
    outRendered.reserve (64);
    outSkipped.reserve (64);

    // Both meters start out enabled and alike, so that any later difference comes from the skipped
    // block.
    for (auto* strip : { &rendered, &skipped })
        strip->getMeter().setEnabled (true);

    // Renders one block of 48 frames through both strips, each into its own buffer. A null source
    // leaves that strip's input unwritten, which is not the same as writing zeros.
    auto block = [&] (ConstantSource* forRendered, ConstantSource* forSkipped)
    {
        rig.beginBlock (48);
        outRendered.reset (48);
        outSkipped.reset (48);

        if (forRendered != nullptr)
            forRendered->writeInto (rendered.getInput(), 48);

        if (forSkipped != nullptr)
            forSkipped->writeInto (skipped.getInput(), 48);

        rendered.processBlock (48, &outRendered, nullptr);
        skipped.processBlock (48, &outSkipped, nullptr);
    };

    // A second source with the same values, so that the two strips never share one buffer.
    ConstantSource loudToo (1.0, -0.5);
    block (&loud, &loudToo);

    // The values change between the loud and the silent block, so the way from the old gain to the
    // new one falls entirely into the silence.
    for (auto* strip : { &rendered, &skipped })
    {
        strip->getAmp().getVolumeParameter().setValue (-6.0);
        strip->getAmp().getPanParameter().setValue (0.5);
    }

    block (&quiet, nullptr);
    EXPECT_EQ (outSkipped.getWriteCount(), 0);
    // Compared exactly: the skipped strip has to let its peak fall by the very steps that
    // rendering 48 silent frames takes.
    EXPECT_EQ (skipped.getMeter().getFallingPeak().left, rendered.getMeter().getFallingPeak().left);
    EXPECT_EQ (skipped.getMeter().getFallingPeak().right, rendered.getMeter().getFallingPeak().right);
    // Guards the two comparisons above, which would also hold if both meters had simply dropped to
    // zero.
    EXPECT_GT (skipped.getMeter().getFallingPeak().left, 0.0);

    ConstantSource musicToo (0.5, 0.25);
    block (&music, &musicToo);
    // Ends the test here if the skipped strip delivered too little, before the loop reads its
    // frames.
    ASSERT_EQ (outSkipped.getWriteCount(), 48);

    for (int i = 0; i < 48; ++i)
    {
        EXPECT_EQ (outSkipped.current()[i].left, outRendered.current()[i].left) << i;
        EXPECT_EQ (outSkipped.current()[i].right, outRendered.current()[i].right) << i;
    }

    // Steady at the new values from the first frame: the ramp happened during the silence.
    EXPECT_EQ (outSkipped.current()[0].left, outSkipped.current()[47].left);
}
