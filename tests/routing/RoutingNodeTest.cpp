// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/RoutingNode.h"

#include "Tarqlib/core/TarqHistory.h"

#include "routing/RoutingNodeTestTypes.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using tarq::core::TarqHistory;
using tarq::routing::AudioPort;
using tarq::routing::NodePort;
using tarq::routing::RoutingNode;
using tarq::test::ChangeCounter;
using tarq::test::TestAudioNode;
using tarq::test::TestNodeList;

using tarq::test::attributeNames;

namespace
{

    // The child element belongs to the local parent and is destroyed with it on return, so the
    // caller gets a deep copy. The node must add an element, since the first child is dereferenced
    // without a check.
    std::unique_ptr<juce::XmlElement> writeNode (RoutingNode& node)
    {
        juce::XmlElement parent ("parent");
        node.addToXml (parent, 0);
        return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
    }
}

TEST (RoutingNode, ElementCarriesPositionMinimizedAndPortIdsOutputsFirstFromTheLast)
{
    // With no MIDI inputs, the audio ports are the node's only ports. A MIDI port would join the
    // same input list and change the set of port attributes checked below.
    TestAudioNode node ("Strip", 2, 2, 0);
    node.getPosition().setBounds (10, -20, 300, 40);
    node.setMinimized (true);
    auto e = writeNode (node);

    EXPECT_EQ (e->getTagName(), "audionode");
    // The first number in a port attribute is 1 for outputs and 0 for inputs, the second is the
    // port's index, so portid_1_0 is the first output. The comparison covers order as well as
    // names.
    EXPECT_EQ (attributeNames (*e), juce::StringArray ({ "type", "id", "muted", "soloed", "name", "position", "minimized",
                                                         "portid_1_1", "portid_1_0", "portid_0_1", "portid_0_0" }));
    EXPECT_EQ (e->getStringAttribute ("position"), "10 -20 300 40");
    EXPECT_EQ (e->getStringAttribute ("minimized"), "1");
    EXPECT_EQ (e->getStringAttribute ("portid_1_0"), node.audioOutputs[0]->getIdText());
    EXPECT_EQ (e->getStringAttribute ("portid_1_1"), node.audioOutputs[1]->getIdText());
    EXPECT_EQ (e->getStringAttribute ("portid_0_0"), node.audioInputs[0]->getIdText());
    EXPECT_EQ (e->getStringAttribute ("portid_0_1"), node.audioInputs[1]->getIdText());
    // A 16-byte id written as hex digits without dashes takes 32 characters.
    EXPECT_EQ (e->getStringAttribute ("portid_0_0").length(), 32);

    RoutingNode plain;
    EXPECT_EQ (writeNode (plain)->getTagName(), "routingnode");
    EXPECT_EQ (plain.getFactoryTypeName(), "routingnode");
}

TEST (RoutingNode, ReadingGivesThePortsTheirSavedIdsBack)
{
    TestAudioNode saved ("Strip", 2, 2, 0);
    saved.getPosition().setBounds (1, 2, 3, 4);
    saved.setMinimized (true);
    juce::XmlElement parent ("parent");
    saved.addToXml (parent, 0);

    // The restored node needs the same port layout as the saved one, because ids are matched to
    // ports by direction and index. Its name differs at first so that the restored one shows.
    TestAudioNode restored ("fresh", 2, 2, 0);
    ChangeCounter portChanges (*restored.audioOutputs[1]);
    ChangeCounter positionChanges (restored.getPosition());
    tarq::test::pumpMessages();
    restored.restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (restored.getId(), saved.getId());
    EXPECT_EQ (restored.getName(), "Strip");
    EXPECT_EQ (restored.getPosition(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_TRUE (restored.isMinimized());

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE ((int) i);
        EXPECT_EQ (restored.audioOutputs[i]->getId(), saved.audioOutputs[i]->getId());
        EXPECT_EQ (restored.audioInputs[i]->getId(), saved.audioInputs[i]->getId());
    }

    // This call pumps the messages, after which the next line reads the other counter's plain
    // count. The order of the two lines therefore matters.
    EXPECT_EQ (portChanges.pumpAndCount(), 1);
    EXPECT_EQ (positionChanges.count, 1);

    // The same ids again: no port announces a change.
    restored.restoreFromXml (parent, 0, nullptr);
    // The counter keeps its total from the first read, so an unchanged 1 means that the second
    // read added no announcement.
    EXPECT_EQ (portChanges.pumpAndCount(), 1);
}

TEST (RoutingNode, MissingAttributesGiveTheEmptyRectangleAndNullPortIds)
{
    TestAudioNode node ("node", 1, 1, 0);
    // Position and minimized state start away from their defaults, otherwise a read that left them
    // alone would pass too.
    node.getPosition().setBounds (5, 5, 50, 50);
    node.setMinimized (true);
    const auto inputId = node.audioInputs[0]->getId();

    // Only the input's id is supplied. The output port had an id of its own from construction, and
    // the read replaces it with the null id rather than keeping it.
    juce::XmlElement e ("audionode");
    e.setAttribute ("portid_0_0", inputId.toString());
    e.setAttribute ("portid_0_7", juce::Uuid().toString());  // no such port: ignored
    node.readXmlAttributes (e, 0, nullptr);

    EXPECT_EQ (node.getPosition(), juce::Rectangle<int>());
    EXPECT_FALSE (node.isMinimized());
    EXPECT_EQ (node.audioInputs[0]->getId(), inputId);
    EXPECT_TRUE (node.audioOutputs[0]->getId().isNull());
}

TEST (RoutingNode, PortsAreFoundOutputsFirstEachFromTheLast)
{
    TestAudioNode node ("node", 2, 2, 0);
    auto* in0 = node.audioInputs[0].get();
    auto* in1 = node.audioInputs[1].get();
    auto* out0 = node.audioOutputs[0].get();
    auto* out1 = node.audioOutputs[1].get();

    EXPECT_EQ (node.findPortById (in0->getId()), in0);
    EXPECT_EQ (node.findPortById (out1->getId()), out1);
    // A default-constructed juce::Uuid is a new random id, not the null one, so it matches no
    // port.
    EXPECT_EQ (node.findPortById (juce::Uuid()), nullptr);

    // Shared ids (as after a read without port attributes): the last output port wins.
    for (auto* port : { in0, in1, out0, out1 })
        port->setId (juce::Uuid::null());

    EXPECT_EQ (node.findPortById (juce::Uuid::null()), out1);
    // With the last output out of the way, the search for the shared id falls to the output before
    // it.
    out1->setNewId();
    EXPECT_EQ (node.findPortById (juce::Uuid::null()), out0);

    juce::Array<NodePort*> all;
    node.getAllPorts (all);
    // The full list runs the other way from the search: inputs first, each group in ascending
    // order.
    EXPECT_EQ (all, juce::Array<NodePort*> ({ in0, in1, out0, out1 }));
}

TEST (RoutingNode, LinksAndCountsFollowTheCollectedNodes)
{
    TestAudioNode a ("A"), b ("B"), skipped ("S"), target ("T");
    // This has to be set before feedFrom(), which rebuilds the link arrays at once. A later change
    // would not show until the next updateNodeLinks().
    skipped.takesPart = false;
    target.feedFrom (a);
    target.feedFrom (skipped);
    target.feedFrom (b);

    // Collected from the last input to the first; nodes that take no part are left out.
    EXPECT_EQ (target.getPredecessors(), juce::Array<RoutingNode*> ({ &b, &a }));
    EXPECT_EQ (a.getSuccessors(), juce::Array<RoutingNode*> ({ &target }));
    EXPECT_TRUE (target.getSuccessors().isEmpty());

    // The count starts at the number of collected predecessors, here A and B but not the skipped
    // node. Releasing A's dependents takes one off the target, 2 to 1, and leaves A itself at -1,
    // which sets a node already released apart from one that merely waits for no others.
    target.initDependencyCount (true);
    EXPECT_EQ (target.getSortCount(), 2);
    a.initDependencyCount (true);
    a.releaseDependents();
    EXPECT_EQ (a.getSortCount(), -1);
    EXPECT_EQ (target.getSortCount(), 1);

    // Both nodes are prepared before either renders. Preparing the target after A had rendered
    // would set its pending count back to 2 and lose A's release.
    target.prepareBlock (16);
    a.prepareBlock (16);
    EXPECT_EQ (target.getPendingCount(), 2);
    a.renderBlock();
    EXPECT_EQ (a.getPendingCount(), -1);
    EXPECT_EQ (target.getPendingCount(), 1);

    // Without links (as every node of the instrument is) the arrays stay empty.
    RoutingNode lone;
    lone.updateNodeLinks();
    EXPECT_TRUE (lone.getPredecessors().isEmpty());
    EXPECT_TRUE (lone.getSuccessors().isEmpty());
}

TEST (RoutingNode, UpstreamNodesAreCollectedDepthFirstAndOnceEvenOnACycle)
{
    // root <- B <- A, root <- C; A <- root closes a cycle.
    TestAudioNode root ("root"), a ("A"), b ("B"), c ("C");
    root.feedFrom (b);
    root.feedFrom (c);
    b.feedFrom (a);
    a.feedFrom (root);

    // The test nodes collect their inputs from the last, so root answers C, B. The expected order
    // B, A, C thus takes root's inputs from the end of that answer and finishes B's branch before
    // C. Root is not listed, although A is fed by it.
    juce::Array<RoutingNode*> upstream;
    root.collectUpstreamNodes (upstream);
    EXPECT_EQ (upstream, juce::Array<RoutingNode*> ({ &b, &a, &c }));
}

TEST (RoutingNode, MovingToTheTrashOrAnotherListClosesItsEditorWindows)
{
    juce::Array<RoutingNode*> closed;
    // The closer is shared by all nodes and holds a reference to the local array. It must be taken
    // out before that array goes.
    RoutingNode::setEditorWindowCloser ([&closed] (RoutingNode& n) { closed.add (&n); });

    {
        // The inner scope destroys the lists, the history and the nodes while the closer and its
        // array are still usable, as destruction may close windows as well.
        TestNodeList first, second;
        TarqHistory history;
        auto& node = first.add ("node");
        // Adding the node already went through moveToList(), so whatever that recorded is dropped
        // before the move under test.
        closed.clearQuick();

        node.moveToList (&second, -1, nullptr);
        EXPECT_TRUE (closed.contains (&node));

        closed.clearQuick();
        node.moveToTrash (&history);
        EXPECT_TRUE (closed.contains (&node));
        EXPECT_EQ (node.createNodeEditor(), nullptr);
    }

    RoutingNode::setEditorWindowCloser (nullptr);
}
