// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/NodePort.h"

#include "routing/RoutingNodeTestTypes.h"

#include <gtest/gtest.h>

using tarq::routing::AudioPort;
using tarq::routing::MidiPort;
using tarq::routing::NodePort;
using tarq::routing::RoutingNode;
using tarq::test::TestAudioNode;

TEST (NodePort, NewPortsStartEmptyAndKnowTheirListNodeAndOwner)
{
    // With three zeros the node brings no ports of its own, so its lists hold only what the test
    // adds.
    TestAudioNode node ("node", 0, 0, 0);
    // A port enters itself in the list passed to its constructor. The node is declared first and
    // therefore outlives both ports.
    AudioPort audio (node.getOutputPorts(), NodePort::output);
    MidiPort midi (node.getOutputPorts());

    EXPECT_EQ (audio.getChannels().getNumChannels(), 2);
    // Two channels exist from the start, but they have no length yet.
    EXPECT_EQ (audio.getChannels().getNumSamples(), 0);
    EXPECT_EQ (audio.getDirection(), 1);
    EXPECT_EQ (audio.getPortList(), &node.getOutputPorts());
    EXPECT_EQ (audio.getNode(), &node);
    EXPECT_EQ (audio.getOwner(), &node);

    EXPECT_TRUE (midi.getEvents().isEmpty());
    EXPECT_EQ (midi.getWriteCount(), 0);
    EXPECT_EQ (midi.getDirection(), 0);  // even in an output list
    EXPECT_EQ (midi.getOwner(), &node);

    EXPECT_EQ (audio.getIconName(), "jack");
    // Ids differ between ports and nodes as well, not just among ports.
    EXPECT_NE (audio.getId(), midi.getId());
    EXPECT_NE (audio.getId(), node.getId());
}

TEST (NodePort, PortsKeepTheOrderTheyWereMadeInAndCloseUpWhenOneGoes)
{
    // An instrument-like node: its member port first, then one port per sound setup.
    TestAudioNode node ("instrument", 0, 1, 0);
    // Construction appends to the list. The node's own port already holds index 0, so these three
    // take 1, 2 and 3.
    auto first = std::make_unique<AudioPort> (node.getOutputPorts(), NodePort::output);
    auto second = std::make_unique<AudioPort> (node.getOutputPorts(), NodePort::output);
    auto third = std::make_unique<AudioPort> (node.getOutputPorts(), NodePort::output);

    auto& list = node.getOutputPorts();
    ASSERT_EQ (list.getNumPorts(), 4);
    EXPECT_EQ (list.getPort (0), node.audioOutputs.front().get());
    EXPECT_EQ (list.indexOf (first.get()), 1);
    EXPECT_EQ (list.indexOf (second.get()), 2);
    EXPECT_EQ (list.indexOf (third.get()), 3);
    EXPECT_EQ (node.getInputPorts().getNumPorts(), 0);

    // Removing from the middle shifts the later ports down, so third moves from 3 to 2; an index
    // does not identify a port for good.
    second.reset();
    EXPECT_EQ (list.getNumPorts(), 3);
    EXPECT_EQ (list.indexOf (third.get()), 2);
}

TEST (NodePort, PortOutlivingItsNodeTouchesNothingWhenDestroyed)
{
    auto node = std::make_unique<TestAudioNode> ("node", 0, 0, 0);
    auto audio = std::make_unique<AudioPort> (node->getInputPorts(), NodePort::input);
    auto midi = std::make_unique<MidiPort> (node->getInputPorts());
    // The ports are entered in the typed arrays as well as the port list, so the node's
    // destruction is tested with both in use.
    node->addInputAudioPort (*audio);
    node->addInputMidiPort (*midi);

    node.reset();
    EXPECT_EQ (audio->getPortList(), nullptr);
    EXPECT_EQ (audio->getNode(), nullptr);
    EXPECT_EQ (midi->getNode(), nullptr);

    audio.reset();  // the sanitizer reports any touch of the node or its lists
    midi.reset();
}

TEST (NodePort, WeakReferencesReadNullOnceThePortIsGone)
{
    TestAudioNode node ("node", 0, 0, 0);
    auto audio = std::make_unique<AudioPort> (node.getOutputPorts(), NodePort::output);
    auto midi = std::make_unique<MidiPort> (node.getInputPorts());
    juce::WeakReference<AudioPort> audioRef (audio.get());
    juce::WeakReference<MidiPort> midiRef (midi.get());
    // Shows that the reference was live before, so the later null can only come from the port's
    // destruction.
    EXPECT_EQ (audioRef.get(), audio.get());

    audio.reset();
    midi.reset();
    EXPECT_EQ (audioRef.get(), nullptr);
    EXPECT_EQ (midiRef.get(), nullptr);
    EXPECT_EQ (node.getOutputPorts().getNumPorts(), 0);
    EXPECT_EQ (node.getInputPorts().getNumPorts(), 0);
}

TEST (NodePort, PortOfANodeThatIsNoAudioNodeHasNoOwner)
{
    // A plain RoutingNode still counts as the port's node, but getOwner gives null for it, so a
    // caller must check the owner even when getNode returns something.
    RoutingNode node;
    AudioPort audio (node.getOutputPorts(), NodePort::output);
    MidiPort midi (node.getInputPorts());

    EXPECT_EQ (audio.getNode(), &node);
    EXPECT_EQ (audio.getOwner(), nullptr);
    EXPECT_EQ (midi.getOwner(), nullptr);
}

TEST (NodePort, DestroyedPortLeavesTheTypedArraysOfItsNode)
{
    TestAudioNode node ("node", 0, 0, 0);
    auto in = std::make_unique<AudioPort> (node.getInputPorts(), NodePort::input);
    auto out = std::make_unique<AudioPort> (node.getOutputPorts(), NodePort::output);
    auto midi = std::make_unique<MidiPort> (node.getInputPorts());
    // Being in the port list is separate from being in the typed arrays, which are filled by these
    // calls.
    node.addInputAudioPort (*in);
    node.addOutputAudioPort (*out);
    node.addOutputAudioPort (*out);  // entered once only
    node.addInputMidiPort (*midi);
    ASSERT_EQ (node.getOutputAudioPorts().size(), 1);

    // The ports are destroyed without being removed by hand, so each destructor must take its port
    // out of the arrays, or they would keep dangling pointers.
    in.reset();
    out.reset();
    midi.reset();
    EXPECT_TRUE (node.getInputAudioPorts().isEmpty());
    EXPECT_TRUE (node.getOutputAudioPorts().isEmpty());
    EXPECT_TRUE (node.getInputMidiPorts().isEmpty());

    // No expectation follows: a stale entry would show up as a crash or a sanitizer report while
    // the node prepares and renders.
    node.prepareBlock (64);  // walks only live ports
    node.renderBlock();
}
