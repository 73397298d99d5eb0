// SPDX-License-Identifier: GPL-3.0-or-later
// Automation loops: the four curve shapes, rendering into a table, node order, the node rules,
// growing the length, and the stored form. Velocity maps rendered from loops and drawn maps.

#include "support/TestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/modulation/AutomationLoop.h"
#include "Tarqlib/modulation/VeloMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarq;
using namespace tarq::test;
using modulation::AutomationLoop;
using modulation::AutomationNode;
using modulation::VeloMap;

namespace
{
    /** A loop with nodes (time, value, type) added in order, without history. */
    struct Node { float time, value; int type = AutomationNode::flex; };

    // Adds the nodes one by one and then sets the curve type, which addNode does not take. Mind
    // the order: Node holds time before value, while addNode wants value before time.
    void fill (AutomationLoop& loop, std::initializer_list<Node> nodes)
    {
        for (auto n : nodes)
        {
            loop.addNode (n.value, n.time, false, nullptr);

            // The loop keeps its nodes sorted, so the index of the new node is not known and it is
            // looked up by time. A node already at the same time gets the new type as well.
            for (int i = 0; i < loop.getNumNodes(); ++i)
                if (loop.getNode (i)->getTime() == n.time)
                    loop.getNode (i)->setCurveType (n.type);
        }
    }

    // Renders into a table filled beforehand with a marker. Curve values lie between 0 and 1, so
    // an entry that still reads -9 was not written by renderCurve.
    std::vector<double> render (const AutomationLoop& loop, int steps, double untouched = -9.0)
    {
        std::vector<double> table ((size_t) steps, untouched);
        loop.renderCurve (table.data(), steps);
        return table;
    }

    struct Listener : modulation::AutomationLoopListener
    {
        // Only counts, so a test can tell when a message arrives as well as whether one does.
        void loopChanged() override     { ++changes; }
        int changes = 0;
    };
}

TEST (AutomationLoop, TheFourShapesFollowTheirFormulas)
{
    AutomationNode node (nullptr);
    const double pi = juce::MathConstants<double>::pi;

    // Both ends are included because a segment has to meet its two nodes exactly, whatever its
    // shape.
    for (double x : { 0.0, 0.1, 0.25, 0.5, 0.8, 1.0 })
    {
        SCOPED_TRACE (x);
        node.setCurveType (AutomationNode::linear);
        EXPECT_DOUBLE_EQ (node.applyCurve (x, false), x);

        node.setCurveType (AutomationNode::exponential);
        EXPECT_DOUBLE_EQ (node.applyCurve (x, false), std::pow (2.0, x) - 1.0);
        // With the flag set the exponential is mirrored in both directions. At x = 0.5 the plain
        // form gives 2^0.5 - 1 = 0.414 and the mirrored one 1 - 0.414 = 0.586; both still run from
        // 0 to 1.
        EXPECT_DOUBLE_EQ (node.applyCurve (x, true), 1.0 - (std::pow (2.0, 1.0 - x) - 1.0));

        node.setCurveType (AutomationNode::sine);
        // The cosine is shifted by half a turn so that it rises from 0. At x = 0.25 it gives
        // (cos(-0.75 pi) + 1) / 2 = 0.146.
        EXPECT_NEAR (node.applyCurve (x, false), (std::cos (x * pi - pi) + 1.0) * 0.5, 1e-12);

        node.setCurveType (AutomationNode::flex);
        node.setCurveShape (0.5);
        EXPECT_NEAR (node.applyCurve (x, false), x, 1e-12);

        // A type outside the four gives 0 for all x, even at x = 1 where the real shapes reach 1.
        node.setCurveType (7);
        EXPECT_EQ (node.applyCurve (x, false), 0.0);
    }

    node.setCurveType (AutomationNode::flex);
    node.setCurveShape (0.01);
    // The shape number of a flex curve is the value it passes through at x = 0.5, so 0.5 is a
    // straight line and 0.01 stays low until late.
    EXPECT_NEAR (node.applyCurve (0.5, false), 0.01, 1e-9);
    node.setCurveShape (0.99);
    EXPECT_NEAR (node.applyCurve (0.5, false), 0.99, 1e-9);
    node.setCurveShape (0.0);
    // A shape of 0 is raised to the lower limit of 0.01.
    EXPECT_DOUBLE_EQ (node.getCurveShape(), 0.01);

    // x is clamped.
    node.setCurveType (AutomationNode::linear);
    EXPECT_EQ (node.applyCurve (-3, false), 0.0);
    EXPECT_EQ (node.applyCurve (4, false), 1.0);
}

TEST (AutomationLoop, RendersUpsideDownBetweenItsNodes)
{
    struct Case { const char* name; std::vector<Node> nodes; std::function<double (int)> expected; };
    // With 128 entries, time 1 falls on index 127, which is why the expected formulas divide by
    // 127.
    const int steps = 128;

    // The expected values are one minus the node values: a node value of 1 renders as 0 and a
    // value of 0 as 1, so the ramp from 1 down to 0 rises in the table. In the last case the node
    // times land on 0.25 * 127 = 31.75 and 0.5 * 127 = 63.5, cut to 31 and 63, and the ramp takes
    // 32 steps between them.
    const std::vector<Case> cases {
        { "linear ramp", { { 0, 1, AutomationNode::linear }, { 1, 0 } }, [] (int i) { return i / 127.0; } },
        { "flex at 0.5 is straight", { { 0, 0.25f }, { 1, 0.75f } }, [] (int i) { return 0.75 - 0.5 * i / 127.0; } },
        { "exponential down", { { 0, 1, AutomationNode::exponential }, { 1, 0 } }, [] (int i) { return std::pow (2.0, i / 127.0) - 1.0; } },
        { "exponential up", { { 0, 0, AutomationNode::exponential }, { 1, 1 } }, [] (int i) { return std::pow (2.0, 1.0 - i / 127.0) - 1.0; } },
        { "outside the nodes untouched", { { 0.25f, 1, AutomationNode::linear }, { 0.5f, 0 } },
          [] (int i) { return i < 31 || i > 63 ? -9.0 : (i - 31) / 32.0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AutomationLoop loop;

        // fill takes an initializer list, which a vector does not convert to, so the nodes go in
        // singly.
        for (auto n : c.nodes)
            fill (loop, { n });

        const auto table = render (loop, steps);

        for (int i = 0; i < steps; ++i)
            ASSERT_NEAR (table[(size_t) i], c.expected (i), 1e-12) << i;
    }

    // A table that wraps around (one cycle) puts time 1 one entry past its end, where the
    // cycle starts again: no entry repeats the first.
    AutomationLoop cycle;
    fill (cycle, { { 0, 1, AutomationNode::linear }, { 1, 0 } });
    std::vector<double> wrapped ((size_t) steps, -9.0);
    // With the wrap flag the same ramp is spread over 128 steps rather than 127. The last entry is
    // 127 / 128 = 0.992, and the full 1 is left out.
    cycle.renderCurve (wrapped.data(), steps, true);

    for (int i = 0; i < steps; ++i)
        ASSERT_NEAR (wrapped[(size_t) i], i / 128.0, 1e-12) << i;

    // A segment that reaches past the table stops at its end; a single node writes nothing.
    AutomationLoop single;
    // One node makes no segment, so the marker must survive in all 16 entries.
    fill (single, { { 0.5f, 0.3f } });
    for (auto v : render (single, 16))
        EXPECT_EQ (v, -9.0);
}

TEST (AutomationLoop, NodesStaySortedAndFollowTheirRules)
{
    AutomationLoop loop;
    // Added out of order on purpose: the times 0.5, 0.2, 0.8 must come out as 0.2, 0.5, 0.8.
    fill (loop, { { 0.5f, 0.1f }, { 0.2f, 0.2f }, { 0.8f, 0.3f } });
    ASSERT_EQ (loop.getNumNodes(), 3);
    EXPECT_FLOAT_EQ ((float) loop.getNode (0)->getTime(), 0.2f);
    EXPECT_FLOAT_EQ ((float) loop.getNode (2)->getTime(), 0.8f);

    // Neighbours are found through the loop's order; the first node has none before it and the
    // last none after it.
    EXPECT_EQ (loop.getNode (0)->getPreviousNode(), nullptr);
    EXPECT_EQ (loop.getNode (2)->getNextNode(), nullptr);
    EXPECT_EQ (loop.getNode (1)->getNextNode(), loop.getNode (2));
    EXPECT_EQ (loop.getNode (1)->getLoop(), &loop);

    // An equal time goes after the node already there.
    loop.addNode (0.9f, 0.5f, true, nullptr);
    ASSERT_EQ (loop.getNumNodes(), 4);
    // The order is now 0.2, 0.5, 0.5, 0.8. The newcomer with value 0.9 is at index 2, behind the
    // older node with value 0.1.
    EXPECT_FLOAT_EQ ((float) loop.getNode (2)->getNodeValue(), 0.9f);
    EXPECT_EQ (loop.getNode (2)->getMarkerFlag(), 1);

    // Values are clamped; an unchanged value reports no change.
    auto* node = loop.getNode (0);
    // The return value compares the clamped value with the old one. 4 is cut to 1 and replaces
    // 0.2, which is a change; setting 1 afterwards is not.
    EXPECT_TRUE (node->setNodeValue (4.0f));
    EXPECT_EQ (node->getNodeValue(), 1.0);
    EXPECT_FALSE (node->setNodeValue (1.0f));
    EXPECT_EQ (node->getCurveType(), AutomationNode::flex);
    EXPECT_FALSE (node->isFixed());

    // Moved nodes are put back in order by a sort that keeps equal times as they stand.
    loop.getNode (3)->setPosition (0.0, false);
    // The node moved to time 0 had value 0.3 and stood last; after the sort it comes before the
    // one at 0.2.
    loop.sortNodes();
    EXPECT_FLOAT_EQ ((float) loop.getNode (0)->getNodeValue(), 0.3f);

    // The selection is kept by the loop, and a node answers isNodeSelected from it.
    loop.getNodeSelection().addToSelection (loop.getNode (1));
    EXPECT_TRUE (loop.getNode (1)->isNodeSelected());
    EXPECT_FALSE (loop.getNode (2)->isNodeSelected());

    Listener listener;
    loop.addLoopListener (&listener);
    loop.addNode (0.5f, 0.6f, false, nullptr);
    // The listener is told through the message queue, not inside addNode, so the count is still 0
    // here and grows only once messages are pumped. How many messages arrive for one edit is left
    // open.
    EXPECT_EQ (listener.changes, 0);
    pumpMessages();
    EXPECT_GE (listener.changes, 1);
    // The listener is a local declared after the loop and is destroyed before it, so it has to be
    // taken off first.
    loop.removeLoopListener (&listener);
}

TEST (AutomationLoop, AFullLoopRefusesNodesAndRecordsNoStep)
{
    core::TarqHistory history;
    AutomationLoop loop;
    // The limit counts all nodes in the loop. The two additions below fill it exactly.
    loop.setMaximumNodeCount (2);
    loop.addNode (0, 0, false, &history);
    loop.addNode (1, 1, false, &history);
    EXPECT_EQ (loop.getNumNodes(), 2);
    EXPECT_EQ (history.getUndoDescription(), "add node");

    // A new transaction is opened so that a step recorded by the refused addition would show up in
    // the count.
    history.beginNewTransaction ("other");
    const int transactions = history.getNumActionsInCurrentTransaction();
    loop.addNode (0.5f, 0.5f, false, &history);
    EXPECT_EQ (loop.getNumNodes(), 2);
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), transactions);

    // The refused addition left nothing to undo, so this undo takes back the second node. Each
    // accepted addNode is a step of its own: one undo leaves one node.
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (loop.getNumNodes(), 1);
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (loop.getNumNodes(), 2);
}

TEST (AutomationLoop, RescalingOnlyEverGrowsTheLoop)
{
    struct Case { float first, last; double length; };

    // A new loop is 100 long. A last node at 0.9 stands at 90, and the expected 108 is 1.2 times
    // that. The same factor gives 60 for 0.5, which is below 100, so the length stays.
    for (auto c : { Case { 0, 0.5f, 100 }, Case { 0, 0.9f, 108 }, Case { 0.1f, 0.2f, 100 } })
    {
        SCOPED_TRACE (c.last);
        AutomationLoop loop;
        fill (loop, { { c.first, 0 }, { c.last, 1 } });
        loop.rescaleNodeTimes();
        EXPECT_NEAR (loop.getLength(), c.length, 1e-4);

        if (c.length > 100)
        {
            EXPECT_DOUBLE_EQ (loop.getNode (0)->getTime(), 0.0);
            // Node times are fractions of the length, so growing it has to shrink them to keep the
            // nodes where they were: 0.9 * 100 / 108 = 0.833.
            EXPECT_NEAR (loop.getNode (1)->getTime(), (c.last - c.first) * 100.0 / loop.getLength(), 1e-6);
        }
    }

    AutomationLoop empty;
    // With no nodes there is no last time to work from, and the length is left alone.
    empty.rescaleNodeTimes();
    EXPECT_EQ (empty.getLength(), 100.0);
}

TEST (AutomationLoop, IsStoredWithItsNodesAndReadBackInOrder)
{
    AutomationLoop loop;
    loop.setLength (250);
    fill (loop, { { 0, 0.25f, AutomationNode::sine }, { 0.75f, 1, AutomationNode::exponential } });
    loop.getNode (0)->setFixed (true);
    loop.getNode (1)->setCurveShape (0.3);

    juce::XmlElement parent ("p");
    loop.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "automationloop");
    EXPECT_EQ (element->getStringAttribute ("length"), "250");
    auto* first = element->getFirstChildElement();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTagName(), "automationnode");
    // The names are compared as one string, so their order in the stored element is pinned too.
    EXPECT_EQ (attributeNames (*first).joinIntoString (","), "type,id,minpos,maxpos,pos,value,fixed,curve,mode");
    EXPECT_EQ (first->getStringAttribute ("mode"), "3");
    EXPECT_EQ (first->getStringAttribute ("fixed"), "1");

    core::TarqHistory history;
    AutomationLoop read;
    // The loop being read into already has a node, which shows that reading replaces the nodes
    // instead of adding to them.
    fill (read, { { 0.5f, 0.5f } });
    Listener listener;
    read.addLoopListener (&listener);
    read.restoreFromXml (parent, 0, &history);
    // No messages are pumped before this check: a restore tells its listeners directly, and just
    // once for the whole loop.
    EXPECT_EQ (listener.changes, 1);
    ASSERT_EQ (read.getNumNodes(), 2);
    EXPECT_EQ (read.getLength(), 250.0);
    EXPECT_EQ (read.getNode (0)->getCurveType(), AutomationNode::sine);
    EXPECT_TRUE (read.getNode (0)->isFixed());
    EXPECT_FLOAT_EQ ((float) read.getNode (1)->getTime(), 0.75f);
    EXPECT_DOUBLE_EQ (read.getNode (1)->getCurveShape(), 0.3);
    // The tables are compared without tolerance, so times, values, types and shapes must all
    // survive being written as text.
    EXPECT_EQ (render (read, 64), render (loop, 64));
    read.removeLoopListener (&listener);

    // Undo brings back the node the read replaced.
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (read.getNumNodes(), 1);

    // Missing "length" keeps the length; a node without "mode" keeps its type, and numbers that
    // are not finite are skipped.
    juce::XmlElement bare ("automationloop");
    auto* n = bare.createNewChildElement ("automationnode");
    // The position is skipped and the time stays 0, but the node itself is still made.
    n->setAttribute ("pos", "nan");
    n->setAttribute ("maxpos", 1);
    n->setAttribute ("value", "0.5");
    AutomationLoop keeps;
    keeps.setLength (40);
    keeps.readXmlAttributes (bare, 0, nullptr);
    EXPECT_EQ (keeps.getLength(), 40.0);
    ASSERT_EQ (keeps.getNumNodes(), 1);
    EXPECT_EQ (keeps.getNode (0)->getCurveType(), AutomationNode::flex);
    EXPECT_EQ (keeps.getNode (0)->getTime(), 0.0);
    // Without a "curve" attribute the shape ends at its lower limit, not at the 0.5 of a node
    // added by hand.
    EXPECT_EQ (keeps.getNode (0)->getCurveShape(), 0.01);
}

//==============================================================================
TEST (VeloMap, ANewMapIsARampInEveryMode)
{
    VeloMap map ("m", 128, 1.0);
    EXPECT_EQ (map.getName(), "m");
    EXPECT_EQ (map.getMode(), VeloMap::curveMode);
    EXPECT_EQ (map.getCurve().getNumNodes(), 2);
    EXPECT_TRUE (map.getCurve().getNode (0)->isFixed());
    EXPECT_FALSE (map.getCurve().isGrowingOnRelease());

    for (int i = 0; i < 128; ++i)
    {
        // The curve's table and the drawn map are separate stores; both start as the same ramp,
        // entry i being i / 127.
        ASSERT_NEAR (map.getTable()[i], i / 127.0, 1e-15) << i;
        ASSERT_DOUBLE_EQ (map.getDrawnMap().getValue (i), i / 127.0) << i;
    }

    map.setMode (VeloMap::drawnMode);
    EXPECT_TRUE (map.isEnabled());
    EXPECT_DOUBLE_EQ (map.getTable()[127], 1.0);
    EXPECT_DOUBLE_EQ (map.getTable()[64], 64 / 127.0);

    map.setMode (VeloMap::offMode);
    EXPECT_FALSE (map.isEnabled());

    // Switched off, the table is still filled, with 1 throughout, so code that reads it needs no
    // special case.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (map.getTable()[i], 1.0);

    // The exponent shapes the drawn map at construction.
    VeloMap curved ("c", 5, 2.0);
    // The constructor argument is not the exponent itself: 2 gives 4, while 1 above gave a
    // straight ramp. Entry 2 of 5 is x = 2 / 4 = 0.5, so its value is 0.5^4 = 0.0625.
    EXPECT_EQ (curved.getExponent(), 4.0);
    EXPECT_DOUBLE_EQ (curved.getDrawnMap().getValue (2), std::pow (0.5, 4.0));
}

TEST (VeloMap, DrawnShapesFillTheMapAndUndo)
{
    core::TarqHistory history;
    VeloMap map ("m", 128, 1.0);
    map.setMode (VeloMap::drawnMode);
    // This pointer is kept across all edits and undos below, so the map must change its values in
    // place.
    const auto* values = map.getDrawnMap().getValues();

    map.applyDrawnShape (VeloMap::DrawnShape::rect, &history);
    pumpMessages();

    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (values[i], i < 64 ? 0.0 : 1.0) << i;

    // The table follows the drawn map only after the messages were pumped above.
    EXPECT_EQ (map.getTable()[10], 0.0);
    EXPECT_EQ (map.getTable()[100], 1.0);
    EXPECT_EQ (history.getUndoDescription(), "change map");

    map.applyDrawnShape (VeloMap::DrawnShape::flipY, &history);
    // Two flips cancel out but are still two recorded steps, which matters for the undo count
    // below.
    map.applyDrawnShape (VeloMap::DrawnShape::flipY, &history);

    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (values[i], i < 64 ? 0.0 : 1.0) << i;

    map.applyDrawnShape (VeloMap::DrawnShape::sine, nullptr);
    // One full cycle spans the 128 entries: index 32 is a quarter, (sin(pi / 2) + 1) / 2 = 1, and
    // index 96 is three quarters, giving 0.
    EXPECT_NEAR (values[32], 1.0, 1e-12);
    EXPECT_NEAR (values[96], 0.0, 1e-12);

    map.applyDrawnShape (VeloMap::DrawnShape::ramp, nullptr);
    EXPECT_DOUBLE_EQ (values[127], 1.0);
    EXPECT_DOUBLE_EQ (values[1], 1 / 127.0);

    // Undoing the drawn edits restores the ramp it started from, then the rect.
    ASSERT_TRUE (history.undo());
    // Three undos match the three recorded edits: the rect and both flips. The sine and the ramp
    // were applied without a history and take no step.
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    pumpMessages();
    EXPECT_DOUBLE_EQ (values[5], 5 / 127.0);
    EXPECT_DOUBLE_EQ (map.getTable()[5], 5 / 127.0);
}

TEST (VeloMap, IsStoredAndReadBackWholeAndTellsItsClients)
{
    VeloMap map ("soft", 128, 1.0);
    // Curve type, drawn shape and mode all differ from a new map's, so a part that is not read
    // back shows up.
    map.getCurve().getNode (0)->setCurveType (modulation::AutomationNode::exponential);
    map.applyDrawnShape (VeloMap::DrawnShape::rect, nullptr);
    map.setMode (VeloMap::drawnMode);

    auto element = map.writeMapXml (0);
    EXPECT_EQ (element->getTagName(), "velomap");
    EXPECT_EQ (attributeNames (*element).joinIntoString (","), "x,mode,name");
    EXPECT_NE (element->getChildByName ("drawablemap"), nullptr);
    EXPECT_NE (element->getChildByName ("automationloop"), nullptr);

    struct Client : modulation::VeloMapClient
    {
        // Forwards to the base after counting, so the client still behaves as a normal one.
        void veloMapChanged (VeloMap* m) override   { ++renders; VeloMapClient::veloMapChanged (m); }
        int renders = 0;
    } client;

    VeloMap read ("other", 128, 1.0);
    client.setMap (&read);
    // Setting a map calls the client at once, without waiting for a message.
    EXPECT_EQ (client.renders, 1);
    EXPECT_TRUE (read.readMapXml (element.get(), 0, nullptr).wasOk());
    EXPECT_GE (client.renders, 2);
    EXPECT_EQ (read.getName(), "soft");
    EXPECT_EQ (read.getMode(), VeloMap::drawnMode);
    // Entry 100 lies in the upper half of the rect. The ramp that the map started with would give
    // 100 / 127 = 0.787 here.
    EXPECT_EQ (read.getDrawnMap().getValue (100), 1.0);
    EXPECT_EQ (read.getCurve().getNode (0)->getCurveType(), modulation::AutomationNode::exponential);

    // Without "mode" the curve is used; a drawn map that does not read keeps its values and says so.
    element->removeAttribute ("mode");
    element->getChildByName ("drawablemap")->getFirstChildElement()->setText ("12.garbage");
    // A failed read is not all or nothing: the mode has gone back to the curve while the drawn
    // values are those from the read before.
    const auto result = read.readMapXml (element.get(), 0, nullptr);
    EXPECT_FALSE (result.wasOk());
    EXPECT_EQ (read.getMode(), VeloMap::curveMode);
    EXPECT_EQ (read.getDrawnMap().getValue (100), 1.0);

    // A preset of the map reads back through its preset list.
    auto preset = read.createPreset (nullptr, 1);
    EXPECT_EQ (preset->getTagName(), "velomap");
    EXPECT_EQ (read.getPresetName(), "map");
    EXPECT_EQ (read.getContextName(), "map");

    // The map is declared after the client and is destroyed first, so the client lets go of it
    // here.
    client.setMap (nullptr);
}

TEST (VeloMap, SharedMapsAreMadeOnceAndPickedByIndex)
{
    modulation::VeloMapClient first, second;
    first.getDefaultMap (0);
    ASSERT_NE (first.getMap(), nullptr);
    EXPECT_EQ (first.getMap()->getName(), "default map");
    EXPECT_EQ (first.getMapIndex(), 0);

    // The list is static and shared with other tests, so sizes are compared with each other and
    // not with fixed numbers.
    const int before = VeloMap::getSharedMaps().size();
    second.getDefaultMap (0);
    EXPECT_EQ (second.getMap(), first.getMap());
    EXPECT_EQ (VeloMap::getSharedMaps().size(), before);

    auto* named = VeloMap::createNamedMap ("hard");
    EXPECT_EQ (named->getNumSteps(), 128);
    // A named map is added at the end of the list, hence the last index.
    second.getDefaultMap (VeloMap::getSharedMaps().size() - 1);
    EXPECT_EQ (second.getMap(), named);

    // An index past the list keeps the map.
    second.getDefaultMap (1000);
    EXPECT_EQ (second.getMap(), named);
    EXPECT_TRUE (named->getClients().contains (&second));

    second.setMap (nullptr);
    EXPECT_FALSE (named->getClients().contains (&second));
    // The maps stay in the static list while both clients are locals, so each client is detached
    // before it goes.
    first.setMap (nullptr);
}
