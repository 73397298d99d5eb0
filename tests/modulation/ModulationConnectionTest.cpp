// SPDX-License-Identifier: GPL-3.0-or-later
// Connections between a source and a target: when they are connected, which buffers they read,
// what they smooth, what the consumers make of them, and their stored element.

#include "ModulationTestRig.h"

#include "Tarqlib/core/PanParameter.h"
#include "Tarqlib/core/XmlTools.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarq;
using namespace tarq::test;
using modulation::ModulationFill;

// Pins the state a fresh connection starts in, then checks that a block arrives at the target as
// its base value plus the source's samples.
TEST (ModulationConnection, ANewConnectionPassesTheSourceThroughAtFullDepth)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);
    ASSERT_NE (c, nullptr);

    EXPECT_EQ (c->getName(), "modulation");
    EXPECT_EQ (c->getDepthParameter().getName(), "mod");
    EXPECT_EQ (c->getDepthParameter().getValue(), 1.0);
    EXPECT_EQ (c->getDepthParameter().getMinimum(), -1.0);
    EXPECT_EQ (c->getSpeedParameter().getValue(), 0.0);
    EXPECT_FALSE (c->isSmoothing());
    EXPECT_FALSE (c->isPolyphonic());
    EXPECT_FALSE (c->isVoiceConstant());
    EXPECT_TRUE (c->isEffective());
    EXPECT_TRUE (c->isConnected());
    // Compares addresses: without smoothing the connection reads the source's own buffer and makes
    // no copy.
    EXPECT_EQ (c->getOutput(), &rig.lfo->getValues());
    // The connection is registered on both sides, with the target for reading and with the source
    // for processing; later tests check that both entries go when it is disconnected or moved.
    EXPECT_TRUE (rig.cutoff.getSampleConnections().contains (c));
    EXPECT_TRUE (rig.lfo->getMonoConnections().contains (c));
    EXPECT_EQ (c->getList(), &rig.context.connections);

    const auto x = sineBlock (512);
    rig.lfo->render (x);
    const auto v = ModulationRig::fill (rig.cutoff, 512);

    for (int j = 0; j < 512; ++j)
        ASSERT_DOUBLE_EQ (v[(size_t) j], (double) 0.25f + x[(size_t) j]) << j;
}

TEST (ModulationConnection, ASourceDrivesATargetSampleBySampleWithDepthAndSmoothing)
{
    struct Case { double rate, speed, depth; };

    // The speed is scaled to 44.1 kHz: 0.3 at 88200 gives a coefficient of 0.15, while 0.5 at
    // 11025 would give 2 and is held at 1, where the output simply follows the input.
    for (auto c : { Case { 44100, 0, 1 }, Case { 44100, 0, 0.5 }, Case { 44100, 0.3, 0.5 }, Case { 88200, 0.3, -0.75 },
                    Case { 96000, 0.05, 1 }, Case { 11025, 0.5, 1 } })
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << ", speed " << c.speed << ", depth " << c.depth);
        ModulationRig rig (c.rate);
        auto* connection = rig.connect (rig.cutoff);
        connection->getDepthParameter().setValue (c.depth);
        connection->getSpeedParameter().setValue (c.speed);
        EXPECT_EQ (connection->isSmoothing(), c.speed > 0);

        // The plain one-pole the smoother stands for, clamped at 1 below 44.1 kHz.
        const double k = std::min (1.0, 44100.0 / c.rate * c.speed);
        const double base = (double) rig.cutoff.getAudioValue();
        // Kept across the blocks below, as the smoother's state must be: one that restarted at 0
        // with each block would fail from the second block on.
        double y = 0;
        int start = 0;

        // Uneven lengths, one of them a single sample, put block borders at different places in
        // the curve.
        for (int n : { 100, 37, 512, 1, 64 })
        {
            SCOPED_TRACE (n);
            const auto x = sineBlock (n, start);
            rig.lfo->render (x);
            const auto v = ModulationRig::fill (rig.cutoff, n);

            for (int j = 0; j < n; ++j)
            {
                y = c.speed > 0 ? (1 - k) * y + k * x[(size_t) j] : x[(size_t) j];
                // Depth scales the smoothed value, not the smoother's input or its state, and is
                // taken as a float as the connection does.
                ASSERT_NEAR (v[(size_t) j], base + (double) (float) c.depth * y, 1.0e-12) << j;
            }

            // The next block continues the sine where this one ended, so the input has no jump at
            // the border.
            start += n;
        }
    }
}

TEST (ModulationConnection, AdditiveTargetsOffsetAndScalingTargetsMultiply)
{
    const double gain = std::pow (10.0, -6.0 / 20.0);
    const double x = 0.6;

    struct Case { const char* name; bool scaling; double depth; double expected; };

    // With x = 0.6, half depth gives an additive target 0.25 + 0.3 = 0.55. A scaling target mixes
    // half the modulated gain with half the plain gain, 0.3 + 0.5 = 0.8 of it, so depth 0 leaves
    // the gain whole instead of silencing it.
    for (auto c : { Case { "additive, full depth",  false, 1.0,  0.25 + x },
                    Case { "additive, half depth",  false, 0.5,  0.25 + 0.5 * x },
                    Case { "additive, inverted",    false, -1.0, 0.25 - x },
                    Case { "additive, depth 0",     false, 0.0,  0.25 },
                    Case { "scaling, full depth",   true,  1.0,  gain * x },
                    Case { "scaling, half depth",   true,  0.5,  gain * x * 0.5 + 0.5 * gain },
                    Case { "scaling, depth 0",      true,  0.0,  gain } })
    {
        SCOPED_TRACE (c.name);
        ModulationRig rig;
        // The casts give both branches of the conditional the same type, so one reference can
        // stand for either target.
        auto& target = c.scaling ? (modulation::ModulationTarget&) rig.volume : (modulation::ModulationTarget&) rig.cutoff;
        auto* connection = rig.connect (target);
        connection->getDepthParameter().setValue (c.depth);
        // Depth 0 takes the connection out altogether; the target then has to hold its plain base
        // value.
        EXPECT_EQ (connection->isConnected(), c.depth != 0);

        rig.lfo->render (std::vector<double> (64, x));
        const auto v = ModulationRig::fill (target, 64);
        // Targets answer their audio value as a float. The table is in doubles, so the expectation
        // is moved onto the float base before comparing.
        const double expectedBase = c.scaling ? (double) (float) gain : (double) 0.25f;
        const double expected = c.expected - (c.scaling ? gain : 0.25) + expectedBase;
        const double scaledExpected = c.scaling ? c.expected / gain * expectedBase : expected;

        for (double value : v)
            ASSERT_NEAR (value, c.scaling ? scaledExpected : expected, 1.0e-7);
    }

    // The consumer's own offset and factor start the block.
    ModulationRig rig;
    // This rig has no connections, so the results show the starting values alone. The additive
    // target uses the offset, 1 + 0.25 = 1.25, and ignores the factor; the scaling one uses the
    // factor, 3 times its gain, and ignores the offset.
    std::vector<double> v (8);
    ModulationFill::fillValues (rig.cutoff, v.data(), 8, 1.0, 3.0);
    EXPECT_DOUBLE_EQ (v[0], 1.0 + (double) 0.25f);
    ModulationFill::fillValues (rig.volume, v.data(), 8, 1.0, 3.0);
    EXPECT_DOUBLE_EQ (v[7], 3.0 * (double) (float) gain);
}

// Goes through the conditions that disconnect a connection and checks that each can be undone
// without connecting anew. Being disconnected takes it from the target's list of sample
// connections, not from the connection list.
TEST (ModulationConnection, DepthMuteAndSoloDecideWhetherItIsConnected)
{
    ModulationRig rig;
    auto* a = rig.connect (rig.cutoff);
    auto* other = rig.context.lfos.add ("lfo2");
    // Both connections feed the same target from different sources, which lets the test tell
    // muting a source from muting a connection.
    auto* b = rig.connect (rig.cutoff, other);
    ASSERT_TRUE (a->isConnected() && b->isConnected());

    a->getDepthParameter().setValue (0);
    EXPECT_FALSE (a->isConnected());
    EXPECT_FALSE (rig.cutoff.getSampleConnections().contains (a));
    a->getDepthParameter().setValue (0.5);
    EXPECT_TRUE (a->isConnected());

    a->setMuted (true);
    EXPECT_FALSE (a->isConnected());
    a->setMuted (false);
    EXPECT_TRUE (a->isConnected());

    // Soloing one connection of the list silences the others.
    b->setSoloed (true);
    EXPECT_FALSE (a->isConnected());
    EXPECT_TRUE (b->isConnected());
    b->setSoloed (false);
    EXPECT_TRUE (a->isConnected());

    // Muting a source disconnects every connection it feeds; unmuting restores them.
    rig.connect (rig.volume);
    rig.lfo->setMuted (true);
    EXPECT_FALSE (a->isConnected());
    EXPECT_TRUE (rig.volume.getSampleConnections().isEmpty());
    // This connection comes from the second source, so muting the first must not touch it.
    EXPECT_TRUE (b->isConnected());
    rig.lfo->setMuted (false);
    EXPECT_TRUE (a->isConnected());
    EXPECT_EQ (rig.volume.getSampleConnections().size(), 1);

    // Only sounding, enabled connections are the list's active items.
    EXPECT_EQ (rig.context.connections.getActiveItems().size(), 3);
    a->setEnabled (false);
    EXPECT_EQ (rig.context.connections.getActiveItems().size(), 2);
    // Disabling takes a connection out of the active items but doesn't disconnect it: the two
    // states are separate.
    EXPECT_TRUE (a->isConnected());
}

TEST (ModulationConnection, SwitchingTheSpeedReroutesTheOutput)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);

    c->getSpeedParameter().setValue (0.5);
    EXPECT_TRUE (c->isSmoothing());
    // While smoothing, the connection needs a buffer of its own, since the source's samples must
    // stay unsmoothed for its other connections.
    EXPECT_NE (c->getOutput(), &rig.lfo->getValues());
    EXPECT_FALSE (c->hasValues());                  // nothing smoothed before the first block

    rig.lfo->render (std::vector<double> (16, 1.0));
    EXPECT_TRUE (c->hasValues());
    // With coefficient 0.5 and a constant input of 1, the smoother gives 0.5, 0.75 and 0.875.
    EXPECT_DOUBLE_EQ (c->getOutput()->getData()[0], 0.5);
    EXPECT_DOUBLE_EQ (c->getOutput()->getData()[2], 0.875);

    // At speed 0 the output goes back to the source's buffer.
    c->getSpeedParameter().setValue (0);
    EXPECT_EQ (c->getOutput(), &rig.lfo->getValues());
}

// Voices take turns writing into one shared buffer, so a smoother running across it would blend
// one voice into the next. The set speed therefore has no effect on a polyphonic connection.
TEST (ModulationConnection, PolyphonicConnectionsReadTheVoicesValuesEvenWhileSmoothingIsSet)
{
    ModulationRig rig;
    rig.lfo->setPolyphonic (true);
    // Both ends must be polyphonic before connecting; the last part of this test shows what a
    // single polyphonic end gives.
    rig.cutoff.setPolyphonic (true);
    auto* c = rig.connect (rig.cutoff);
    ASSERT_TRUE (c->isPolyphonic());
    EXPECT_TRUE (rig.lfo->getPolyConnections().contains (c));

    c->getSpeedParameter().setValue (0.5);
    EXPECT_EQ (c->getOutput(), &rig.lfo->getPolyValues());

    // Two voices in turn: each one's client writes its values, then the voice reads them.
    for (double voiceValue : { 0.75, -0.5 })
    {
        SCOPED_TRACE (voiceValue);
        auto& poly = rig.lfo->getPolyValues();
        // Follows a voice's order: size the buffer, write it, report it written, then process the
        // connections before the target is read.
        poly.setSize (32);
        poly.fill (voiceValue);
        rig.lfo->polyValuesWritten();
        rig.lfo->processConnections (32);

        const auto v = ModulationRig::fill (rig.cutoff, 32);
        // The first voice must reach 0.25 + 0.75 = 1.0 at its first sample; smoothing at 0.5 would
        // give 0.625 there. The second must show no trace of the first.
        EXPECT_DOUBLE_EQ (v.front(), (double) 0.25f + voiceValue);
        EXPECT_DOUBLE_EQ (v.back(), (double) 0.25f + voiceValue);
    }

    // A polyphonic source on a target that is not polyphonic gives a per-sample connection.
    auto* mono = rig.connect (rig.volume);
    EXPECT_FALSE (mono->isPolyphonic());
    EXPECT_EQ (mono->getOutput(), &rig.lfo->getValues());
}

TEST (ModulationConnection, ASourceThatHasNotRenderedLeavesItsTargetAlone)
{
    ModulationRig rig;
    // The scaling target is the telling one: taking the zeroed buffer as values would multiply the
    // volume by 0 and silence it.
    auto* envelope = rig.context.envelopes.add ("follower");
    rig.connect (rig.volume, envelope);
    rig.connect (rig.cutoff, envelope);
    // Read before any block is filled, as the level that has to come through unchanged.
    const double gain = (double) rig.volume.getAudioValue();

    // Prepared (zeroed) but never rendered, as an envelope follower is: no values yet.
    for (double v : ModulationRig::fill (rig.volume, 64))
        ASSERT_EQ (v, gain);

    for (double v : ModulationRig::fill (rig.cutoff, 64))
        ASSERT_EQ (v, (double) 0.25f);

    // One rendered block is enough for the source to count; at full depth its 0.5 halves the gain.
    envelope->render (std::vector<double> (64, 0.5));
    EXPECT_NEAR (ModulationRig::fill (rig.volume, 64)[10], gain * 0.5, 1.0e-12);

    // After a release the source supplies nothing until it renders again.
    rig.context.envelopes.releaseResources();
    // The plain gain is back, so the 0.5 rendered before the release must no longer be used.
    EXPECT_EQ (ModulationRig::fill (rig.volume, 64)[10], gain);
}

TEST (ModulationConnection, AnOutputShorterThanTheBlockHoldsItsLastValue)
{
    // Prepared for 16 samples, while the fill below asks for 40.
    ModulationRig rig (44100, 16);
    rig.connect (rig.cutoff);

    // The consumer's block is longer than anything the source was prepared for.
    rig.lfo->render ({ 0.1, 0.2, 0.3 });
    // The source gives three samples. Samples 3 to 39 repeat the last one, 0.3, instead of reading
    // past the end or falling back to the base.
    const auto v = ModulationRig::fill (rig.cutoff, 40);
    EXPECT_DOUBLE_EQ (v[1], (double) 0.25f + 0.2);
    EXPECT_DOUBLE_EQ (v[39], (double) 0.25f + 0.3);
}

// With values of its own, a connection takes its input from setInputValue and not from the
// source's samples. Its smoother must keep moving in blocks that bring no new input.
TEST (ModulationConnection, PerConnectionValuesKeepSmoothingTowardsTheirValue)
{
    ModulationRig rig;
    auto* midi = rig.context.lfos.add ("cc1");
    // Set before connecting; the new connection is then expected to use its own value.
    midi->givePerConnectionValues();
    auto* c = rig.connect (rig.cutoff, midi);
    ASSERT_TRUE (c->usesOwnValue());
    c->getSpeedParameter().setValue (0.01);

    // The controller moves once; the following blocks carry no new message.
    c->setInputValue (1.0f);
    double y = 0;
    const double k = 0.01;

    for (int block = 0; block < 20; ++block)
    {
        // The source renders zeros, so a connection that read its buffer would stay at the base.
        // Rendering still matters, as it drives the smoother forward by one block.
        midi->render (std::vector<double> (256, 0.0));
        const auto v = ModulationRig::fill (rig.cutoff, 256);

        for (int j = 0; j < 256; ++j)
        {
            y = (1 - k) * y + k * 1.0;
            ASSERT_NEAR (v[(size_t) j], (double) 0.25f + y, 1.0e-12) << block << ":" << j;
        }
    }

    // What is missing from 1 shrinks by 0.99 per sample: about 0.076 is left after the first 256,
    // and next to nothing after 5120.
    EXPECT_GT (y, 0.99);
    // Smoothing leaves the input itself alone: it stays the goal and isn't overwritten by the
    // smoothed state.
    EXPECT_EQ (c->getInputValue(), 1.0f);

    // Without smoothing the own value is passed on as it is.
    c->getSpeedParameter().setValue (0);
    c->setInputValue (0.5f);
    midi->render (std::vector<double> (8, 0.0));
    EXPECT_DOUBLE_EQ (ModulationRig::fill (rig.cutoff, 8)[3], (double) 0.25f + 0.5);
}

TEST (ModulationConnection, VoiceConstantConnectionsHandVoicesOneSmoothedValue)
{
    ModulationRig rig;
    // Must come before connecting: the new connection takes its kind from the target's default.
    rig.cutoff.setPerSampleByDefault (false);
    auto* c = rig.connect (rig.cutoff);
    ASSERT_TRUE (c->isVoiceConstant());
    EXPECT_TRUE (rig.cutoff.getVoiceConstantConnections().contains (c));
    EXPECT_TRUE (rig.cutoff.getSampleConnections().isEmpty());
    EXPECT_TRUE (rig.lfo->getVoiceConstantConnections().contains (c));
    c->getDepthParameter().setValue (0.5);

    c->setInputValue (0.8f);
    // Voices ask for a single number and pass in their own base: 0.25 + 0.5 * 0.8 = 0.65, with no
    // block filled.
    EXPECT_NEAR (ModulationFill::getVoiceConstantValue (rig.cutoff, 0.25), 0.25 + 0.5 * 0.8, 1.0e-7);

    c->getSpeedParameter().setValue (0.25);
    // The number of samples counts here, not their values: each advances the smoother one step,
    // first to 0.2, then to 0.35. It starts from 0 although 0.8 was passed on unsmoothed before.
    rig.lfo->render (std::vector<double> (2, 0.0));    // two steps towards 0.8
    const double smoothed = 0.25 * 0.8 + 0.75 * 0.25 * 0.8;
    EXPECT_NEAR (c->getVoiceConstantValue(), smoothed, 1.0e-7);
    // Depth applies after smoothing: 0.25 + 0.5 * 0.35 = 0.425.
    EXPECT_NEAR (ModulationFill::getVoiceConstantValue (rig.cutoff, 0.25), 0.25 + 0.5 * smoothed, 1.0e-7);
    EXPECT_EQ (c->getInputValue(), 0.8f);
}

// Releasing disconnects the audio side alone. The target still owns up to its connection, so a
// state saved between release and prepare doesn't lose it.
TEST (ModulationConnection, ReleasingKeepsTheConnectionRegisteredAndStored)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);

    rig.context.connections.releaseResources();
    EXPECT_FALSE (c->isConnected());
    EXPECT_EQ (rig.cutoff.getNumConnections(), 1);

    juce::XmlElement saved ("parameter");
    rig.cutoff.writeModulationsXml (saved, 0);
    EXPECT_EQ (saved.getChildByName ("modulations")->getNumChildElements(), 1);

    // Preparing again, even at another rate and block size, connects the same object without a new
    // call to connect.
    rig.prepare (48000, 256);
    EXPECT_TRUE (c->isConnected());
}

TEST (ModulationConnection, ChangingTheSourceMovesTheRegistration)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);
    auto* other = rig.context.envelopes.add ("env");

    // The new source belongs to another list than the old one, so the move also has to work across
    // source lists.
    c->setSource (other);
    EXPECT_FALSE (rig.lfo->getConnections().contains (c));
    // Both of the new source's lists must have it, the general one and the one for mono
    // processing, and the old source must have dropped it from both.
    EXPECT_TRUE (other->getConnections().contains (c));
    EXPECT_TRUE (other->getMonoConnections().contains (c));
    EXPECT_TRUE (rig.lfo->getMonoConnections().isEmpty());
    EXPECT_EQ (c->getSourceId(), other->getIdString());

    // Deleting the connection must leave no pointer to it in the old source.
    rig.cutoff.removeAllConnections (nullptr);
    EXPECT_EQ (rig.lfo->getNumConnections(), 0);
    EXPECT_EQ (other->getNumConnections(), 0);
}

TEST (ModulationConnection, ADeletedSourceLeavesItsTargetsAtOnce)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);
    // Rendered first, as a source without values leaves its target alone anyway and the check
    // below would then prove nothing.
    rig.lfo->render (sineBlock (64));
    // Copied while the source still exists, to compare with the id the connection keeps by itself.
    const auto id = rig.lfo->getIdString();

    delete rig.lfo;
    // The rig still holds this pointer, so it is cleared right after the delete.
    rig.lfo = nullptr;

    EXPECT_EQ (c->getSource(), nullptr);
    EXPECT_FALSE (c->isEffective());
    EXPECT_TRUE (rig.cutoff.getSampleConnections().isEmpty());
    EXPECT_EQ (c->getSourceId(), id);

    for (double v : ModulationRig::fill (rig.cutoff, 64))
        ASSERT_EQ (v, (double) 0.25f);

    // The connection stays in its list and is still written with its source's id.
    EXPECT_EQ (rig.context.connections.getNumConnections(), 1);
    EXPECT_EQ (c->writeConnectionXml (0)->getStringAttribute ("sourceid"), id);
}

TEST (ModulationConnection, PanTargetsOfferTwiceTheDepth)
{
    ModulationRig rig;
    // Declared after the rig and so destroyed before it, while the context it is assigned to still
    // exists.
    core::PanParameter pan ("pan");
    pan.assign (rig.context.info);
    auto* c = rig.connect (pan);
    // An ordinary target gives -1 to 1. The wider range doesn't move the default, which stays at
    // 1.
    EXPECT_EQ (c->getDepthParameter().getMinimum(), -2.0);
    EXPECT_EQ (c->getDepthParameter().getMaximum(), 2.0);
    EXPECT_EQ (c->getDepthParameter().getValue(), 1.0);
}

//==============================================================================
TEST (ModulationConnection, TheStoredElement)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);
    c->getDepthParameter().setValue (0.5);
    c->getSpeedParameter().setValue (0.25);
    // This and the muting below move attributes off the values a new connection would write, so
    // the element shows that they are really stored.
    c->setTargetIndex (2);
    c->setMuted (true);

    auto e = c->writeConnectionXml (0);
    EXPECT_EQ (e->getTagName(), "modulationconnection");

    // Collected as a list in the order written, so the comparison pins the order of the attributes
    // as well as their values.
    juce::StringArray attributes;

    for (int i = 0; i < e->getNumAttributes(); ++i)
        attributes.add (e->getAttributeName (i) + "=" + e->getAttributeValue (i));

    juce::StringArray expected ("sourceid=" + rig.lfo->getIdString());
    expected.addArray (juce::StringArray ({ "poly=0", "voiceconstant=0", "stepping=1", "targetindex=2",
                                            "muted=1", "soloed=0", "name=modulation" }));
    // Added last because the id is made at run time and can't stand in the fixed list.
    expected.add ("id=" + c->getIdText());
    EXPECT_EQ (attributes, expected);

    ASSERT_EQ (e->getNumChildElements(), 2);
    auto* speed = e->getChildElement (0);
    EXPECT_EQ (speed->getStringAttribute ("name"), "speed");
    EXPECT_EQ (speed->getStringAttribute ("value"), "0.25");
    // The element is there although nothing modulates the speed.
    EXPECT_NE (speed->getChildByName ("modulations"), nullptr);
    auto* depth = e->getChildElement (1);
    // The stored name differs from the parameter's own name, "mod"; saved states depend on this
    // one.
    EXPECT_EQ (depth->getStringAttribute ("name"), "modmodedepth");
    EXPECT_EQ (depth->getStringAttribute ("value"), "0.5");

    // Copies (and presets) carry the source along; the processor state does not.
    for (auto mode : { std::pair<int, bool> { 0, false }, { 2, false }, { 1, true }, { 4, true } })
    {
        SCOPED_TRACE (mode.first);
        // Modes 0 and 2 write no source element, modes 1 and 4 do. Where it is written, its child
        // must carry the id of the connected source.
        auto written = c->writeConnectionXml (mode.first);
        auto* holder = core::findChildIgnoringCase (*written, "source");
        EXPECT_EQ (holder != nullptr, mode.second);

        if (holder != nullptr)
        {
            EXPECT_EQ (holder->getFirstChildElement()->getStringAttribute ("id"), rig.lfo->getIdText());
        }
    }
}

TEST (ModulationConnection, ReadingTheElement)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);

    auto xml = juce::parseXML (R"(<modulationconnection sourceid="x" poly="0" voiceconstant="0" targetindex="3"
                                    active="1" muted="0" soloed="0" name="wobble">
                                    <parameter name="speed" value="0.5"/>
                                    <parameter name="modmodedepth" value="-0.25"/>
                                  </modulationconnection>)");
    // Read into a connection that already exists: its source and target stay, while name, flags,
    // index and parameters are replaced.
    c->readConnectionXml (*xml, 0, nullptr);

    EXPECT_EQ (c->getName(), "wobble");
    EXPECT_EQ (c->getSpeedParameter().getValue(), 0.5);
    EXPECT_TRUE (c->isSmoothing());
    EXPECT_EQ (c->getDepthParameter().getValue(), -0.25);
    EXPECT_EQ (c->getStepping(), 0.0f);             // absent
    EXPECT_EQ (c->getTargetIndex(), 3);
    EXPECT_TRUE (c->isEnabled());
    EXPECT_TRUE (c->isConnected());
    EXPECT_EQ (c->getSource(), rig.lfo);            // the target makes the connection, not "sourceid"

    // "active" is read but never written: without it the enabled flag goes off.
    c->readConnectionXml (*juce::parseXML ("<modulationconnection/>"), 0, nullptr);
    EXPECT_FALSE (c->isEnabled());
    // A missing attribute falls back, here from 3 to 0, whereas a missing parameter element leaves
    // the value as it was.
    EXPECT_EQ (c->getTargetIndex(), 0);
    EXPECT_EQ (c->getDepthParameter().getValue(), -0.25);   // a missing parameter is kept
}

TEST (ModulationConnection, ConnectionsAreWrittenAndRestoredWhateverComesFirst)
{
    // The state of one instrument: a target with two connections.
    ModulationRig original;
    auto* env = original.context.envelopes.add ("env");
    auto* a = original.connect (original.cutoff);
    a->getDepthParameter().setValue (0.5);
    auto* b = original.connect (original.cutoff, env);
    b->getSpeedParameter().setValue (0.125);
    b->setTargetIndex (0);

    juce::XmlElement state ("state");
    // The target writes its connections along with its own value; the sources go into separate
    // elements, which allows the two to be read in either order below.
    original.cutoff.addParameterXml (state, 0);
    juce::XmlElement lfos ("lfos"), envelopes ("envelopes");
    original.context.lfos.addToXml (lfos, 0);
    original.context.envelopes.addToXml (envelopes, 0);

    struct Order { const char* name; bool sourcesFirst; };

    for (auto order : { Order { "sources, then the target", true }, Order { "the target, then its sources", false } })
    {
        SCOPED_TRACE (order.name);
        // A new context for each order, so nothing restored in the first run can help the second.
        TestContext fresh;
        core::SimpleParameter cutoff ("cutoff", 0, 1, 0);
        cutoff.assign (fresh.info);

        auto readSources = [&]
        {
            fresh.lfos.restoreFromXml (lfos, 0, nullptr);
            fresh.envelopes.restoreFromXml (envelopes, 0, nullptr);
        };

        if (order.sourcesFirst)
            readSources();

        cutoff.restoreParameterXml (state, 0, nullptr);

        if (! order.sourcesFirst)
        {
            // With no sources yet the target can't connect; it keeps the stored connections as
            // pending and is listed as waiting.
            EXPECT_EQ (cutoff.getNumConnections(), 0);
            EXPECT_TRUE (fresh.connections.isWaiting (&cutoff));
            readSources();
            // The sources' arrival alone isn't relied on: the retry is what connects the waiting
            // targets.
            fresh.connections.retryWaitingTargets (0, nullptr);
        }

        ASSERT_EQ (fresh.lfos.getNumSources(), 1);
        ASSERT_EQ (fresh.envelopes.getNumSources(), 1);
        auto* lfo = fresh.lfos.getSource (0);
        auto* envelope = fresh.envelopes.getSource (0);
        // Sources keep their ids through the state, which is what lets a stored connection find
        // its source again.
        EXPECT_EQ (lfo->getIdString(), original.lfo->getIdString());

        auto* restoredA = cutoff.findConnection (lfo, 0);
        auto* restoredB = cutoff.findConnection (envelope, 0);
        ASSERT_NE (restoredA, nullptr);
        ASSERT_NE (restoredB, nullptr);
        EXPECT_EQ (restoredA->getDepthParameter().getValue(), 0.5);
        EXPECT_EQ (restoredB->getSpeedParameter().getValue(), 0.125);
        EXPECT_EQ (restoredA->getId(), a->getId());
        EXPECT_FALSE (fresh.connections.isWaiting (&cutoff));
        // Once connected, nothing may stay pending, or a later retry could meet the same elements
        // again.
        EXPECT_EQ (cutoff.getPendingModulations()->getNumChildElements(), 0);

        // Restored connections work like made ones.
        fresh.lfos.prepareToPlay (44100, 64);
        // The new lists were never prepared, and all three are needed before a block can be
        // rendered and filled.
        fresh.envelopes.prepareToPlay (44100, 64);
        fresh.connections.prepareToPlay (44100, 64);
        static_cast<TestSource*> (lfo)->render (std::vector<double> (64, 0.4));
        const auto v = ModulationRig::fill (cutoff, 64);
        EXPECT_EQ (cutoff.getValue(), 0.25);
        // The first connection was stored with depth 0.5, so its 0.4 adds 0.2 to the base of 0.25,
        // giving 0.45.
        EXPECT_DOUBLE_EQ (v[5], (double) 0.25f + 0.5 * 0.4);    // the envelope has not rendered
    }
}

TEST (ModulationConnection, ATargetWithoutADepthRangeScalesByNothing)
{
    ModulationRig rig;
    // The depth runs from -1 to 0 with -0.5 as the default, so the maximum, by which scaling
    // normally divides, is 0.
    rig.volume.setDepthRange (-1.0f, 0.0f, -0.5f);
    auto* c = rig.connect (rig.volume);
    ASSERT_TRUE (c->isConnected());
    rig.lfo->render (std::vector<double> (8, 0.5));

    // d / maximum would divide by zero: the share is taken as 0 instead.
    const double gain = (double) rig.volume.getAudioValue();
    // The plain gain stays whole, as no share is taken from it, and the modulated part is added: 1
    // + 0.5 * -0.5 = 0.75 of the gain.
    for (double v : ModulationRig::fill (rig.volume, 8))
        ASSERT_DOUBLE_EQ (v, gain * 0.5 * (double) -0.5f + gain);
}

TEST (ModulationConnection, AConnectionTheHistoryRefusesToPlaceIsNotReportedAsMade)
{
    // An undo step that connects through the history: the history refuses new actions while it
    // undoes, so the connection would belong to no list.
    struct ConnectingStep : public juce::UndoableAction
    {
        ConnectingStep (ModulationRig& r, core::TarqHistory& h) : rig (r), history (h) {}
        bool perform() override  { return true; }
        // Answers true whatever connectTo gave, so the history takes the undo as done and the
        // result is judged from the stored pointer.
        bool undo() override     { made = rig.cutoff.connectTo (rig.lfo, 0, &history); return true; }

        ModulationRig& rig;
        core::TarqHistory& history;
        modulation::ModulationConnection* made = nullptr;
    };

    ModulationRig rig;
    core::TarqHistory history;
    // The history owns the step once it is performed. The raw pointer stays usable after the undo
    // because the undone step is kept for a redo.
    auto* step = new ConnectingStep (rig, history);
    history.beginNewTransaction ("step");
    history.perform (step);
    history.undo();

    EXPECT_EQ (step->made, nullptr);
    // A null result isn't enough: neither the list nor the target may be left with a half-made
    // connection.
    EXPECT_EQ (rig.context.connections.getNumConnections(), 0);
    EXPECT_EQ (rig.cutoff.getNumConnections(), 0);
}
