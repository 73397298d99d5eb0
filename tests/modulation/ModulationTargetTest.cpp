// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationTestDoubles.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarq;
using namespace tarq::test;
using modulation::ModulationSource;

namespace
{
    // A menu item copied into a plain record, so a test can compare a nested menu as a flat list.
    // A depth of 0 means the top level.
    struct MenuEntry
    {
        int id;
        juce::String text;
        bool enabled;
        bool header;
        int depth;
    };

    // An item is stored before the contents of its sub-menu, so the records come out in reading
    // order. The recursion passes depth + 1: an entry inside "lfos > lfo1" gets depth 2.
    void collect (const juce::PopupMenu& menu, std::vector<MenuEntry>& out, int depth = 0)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            out.push_back ({ item.itemID, item.text, item.isEnabled, item.isSectionHeader, depth });

            if (item.subMenu != nullptr)
                collect (*item.subMenu, out, depth + 1);
        }
    }

    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> out;
        collect (menu, out);
        return out;
    }

    /** A "modulations" element holding one connection per (source id, target index, depth). */
    struct StoredConnection { juce::String sourceId; int targetIndex; double depth; };

    // The result has a "modulations" child even when stored is empty. A reader can thus tell an
    // empty set of connections from an element that says nothing about modulation. The caller owns
    // the whole tree.
    std::unique_ptr<juce::XmlElement> parameterWith (std::initializer_list<StoredConnection> stored)
    {
        auto parent = std::make_unique<juce::XmlElement> ("parameter");
        auto* modulations = parent->createNewChildElement ("modulations");

        for (auto& s : stored)
            addStoredConnection (*modulations, s.sourceId, s.targetIndex, s.depth);

        return parent;
    }

    // No source carries this id until a test hands it to one with setId, so a connection that
    // names it stays pending.
    const juce::String unknownId = "0123456789abcdef0123456789abcdef";

    struct ModulationTargetInContext : public ::testing::Test
    {
        // Every test in this fixture starts with a target that already knows the connection list,
        // the source lists and the factory.
        ModulationTargetInContext()  { target.assign (context.info); }

        // Declared before target, so it is destroyed after it: the target can still leave the
        // connection list while that list exists.
        TestContext context;
        TestTarget target;
    };
}

TEST (ModulationTarget, WithoutContextNothingConnectsAndStoredConnectionsStayPending)
{
    // Neither object is given a context, so the target has no connection list to put a connection
    // in.
    TestTarget target;
    TestSource source;

    juce::PopupMenu menu;
    target.addModulationMenuItems (menu, 0);
    EXPECT_EQ (menu.getNumItems(), 0);
    EXPECT_FALSE (target.acceptsSource (&source));
    EXPECT_EQ (target.connectTo (&source, 0, nullptr), nullptr);

    // The id belongs to a source that exists, yet without source lists the target has nowhere to
    // look it up.
    auto stored = parameterWith ({ { source.getIdString(), 0, 0.5 } });
    target.restoreModulationsXml (*stored, 0, nullptr);

    ASSERT_NE (target.getPendingModulations(), nullptr);
    EXPECT_EQ (target.getPendingModulations()->getNumChildElements(), 1);
    EXPECT_EQ (target.getNumConnections(), 0);

    // The description survives a save although nothing is connected.
    juce::XmlElement saved ("parameter");
    target.writeModulationsXml (saved, 0);
    EXPECT_EQ (saved.getChildByName ("modulations")->getNumChildElements(), 1);
}

// A connection is identified by its source and target index together: the same source may feed
// index 0 and index 1, but a second request for index 0 gives null.
TEST_F (ModulationTargetInContext, ASourceFeedsAnIndexOnce)
{
    auto* lfo = context.lfos.add ("lfo1");

    auto* first = target.connectTo (lfo, 0, nullptr);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (target.connectTo (lfo, 0, nullptr), nullptr);

    auto* second = target.connectTo (lfo, 1, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (target.getNumConnections(), 2);
    // One connection is known in three places: at the target, at the source and in the connection
    // list. The three counts must move together.
    EXPECT_EQ (lfo->getNumConnections(), 2);
    EXPECT_EQ (context.connections.getNumConnections(), 2);
    EXPECT_EQ (target.findConnection (lfo, 1), second);
    EXPECT_EQ (target.findConnection (lfo, 0), first);
    // An index of -1 matches whatever index the connection has. With matches at 0 and 1, the one
    // made last is returned.
    EXPECT_EQ (target.findConnection (lfo, -1), second);
}

TEST_F (ModulationTargetInContext, RefusedPairsMakeNoConnectionAtAll)
{
    auto* excluded = context.lfos.add ("own envelope");
    auto* refused = context.lfos.add ("busy host slot");
    auto* mute = context.lfos.add ("makes none");
    // The exclusion belongs to this target alone, so the source itself stays usable elsewhere.
    target.getExcludedSources().add (excluded);
    mute->refusesConnections = true;

    // A single-connection source (a host automation slot) that feeds another target already.
    TestTarget other ("other");
    other.assign (context.info);
    refused->single = true;
    // This uses up the one connection that the source allows, so the target under test comes too
    // late.
    ASSERT_NE (other.connectTo (refused, 0, nullptr), nullptr);

    for (auto* source : { (ModulationSource*) excluded, (ModulationSource*) refused, (ModulationSource*) mute })
    {
        SCOPED_TRACE (source->getName());
        EXPECT_EQ (target.connectTo (source, 0, nullptr), nullptr);
    }

    // The one connection left is the one between "other" and its source. The three refused
    // attempts added nothing to the list.
    EXPECT_EQ (context.connections.getNumConnections(), 1);
    EXPECT_EQ (target.getNumConnections(), 0);
    // These two refusals can be seen before connecting. The third source refuses later, when its
    // createConnection returns an empty pointer.
    EXPECT_FALSE (target.acceptsSource (excluded));
    EXPECT_FALSE (target.acceptsSource (refused));

    // The target itself is no source of its own.
    EXPECT_FALSE (context.connections.acceptsConnection (nullptr, &target));
    // A pair with either end missing is answered with false, so callers may pass a null source or
    // target.
    EXPECT_FALSE (context.connections.acceptsConnection (mute, nullptr));
}

// With requireAll one unacceptable source spoils the answer; without it one acceptable source is
// enough.
TEST_F (ModulationTargetInContext, AcceptsSourcesWalksFromTheLast)
{
    auto* good = context.lfos.add ("good");
    auto* bad = context.lfos.add ("bad");
    target.getExcludedSources().add (bad);

    struct Case { const char* name; juce::Array<ModulationSource*> sources; bool requireAll; bool expected; };

    // An empty array gives back requireAll itself: nothing fails when all must pass, and nothing
    // passes when one must. In both mixed cases the last entry settles the answer, as "bad" ends
    // the first array and "good" the second.
    for (auto& c : { Case { "empty, all", {}, true, true },
                     Case { "empty, any", {}, false, false },
                     Case { "mixed, all", { good, bad }, true, false },
                     Case { "mixed, any", { bad, good }, false, true },
                     Case { "good only, all", { good, good }, true, true } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (target.acceptsSources (c.sources, c.requireAll), c.expected);
    }
}

TEST_F (ModulationTargetInContext, WritesConnectionsLastFirstThenThePendingOnes)
{
    auto* lfo = context.lfos.add ("lfo1");
    target.connectTo (lfo, 0, nullptr);
    target.connectTo (lfo, 1, nullptr);

    // Reading replaces what is there: the connections at 0 and 1 go, index 2 is connected, and the
    // unknown id becomes pending.
    auto stored = parameterWith ({ { lfo->getIdString(), 2, 0.5 }, { unknownId, 0, 0.25 } });
    target.restoreModulationsXml (*stored, 0, nullptr);
    // A count of 1 shows that the two earlier connections are gone; otherwise they would turn up
    // in the written order below.
    ASSERT_EQ (target.getNumConnections(), 1);

    target.connectTo (lfo, 3, nullptr);

    juce::XmlElement saved ("parameter");
    target.writeModulationsXml (saved, 0);
    auto* modulations = saved.getChildByName ("modulations");
    ASSERT_NE (modulations, nullptr);

    std::vector<juce::String> written;

    // Each element is shortened to the first four characters of its source id and its target
    // index, so the unknown id at index 0 reads "0123:0".
    for (auto* c : modulations->getChildIterator())
        written.push_back (c->getStringAttribute ("sourceid").substring (0, 4) + ":" + c->getStringAttribute ("targetindex"));

    const auto lfoPrefix = lfo->getIdString().substring (0, 4);
    // Index 3 was connected after index 2 and is therefore written first. The pending description
    // follows the live connections, although it was read before index 3 was made.
    const std::vector<juce::String> expected { lfoPrefix + ":3", lfoPrefix + ":2", "0123:0" };
    EXPECT_EQ (written, expected);
}

TEST_F (ModulationTargetInContext, PendingConnectionsConnectWhenTheListRetries)
{
    auto* lfo = context.lfos.add ("lfo1");
    // One source can be found and the other cannot, so a single read has to split the description:
    // the first part connects at once and the rest waits.
    auto stored = parameterWith ({ { lfo->getIdString(), 0, 0.5 }, { unknownId, 0, 0.25 } });

    target.restoreModulationsXml (*stored, 0, nullptr);

    EXPECT_EQ (target.getNumConnections(), 1);
    EXPECT_EQ (target.getPendingModulations()->getNumChildElements(), 1);
    EXPECT_TRUE (context.connections.isWaiting (&target));
    // The cast holds because TestSource makes its connections as TestConnection. 0.5 and 0.25 are
    // exact in binary, so the depths can be compared with plain equality.
    EXPECT_EQ (static_cast<TestConnection*> (context.connections.getConnection (0))->getStoredDepth(), 0.5);

    // The missing source appears later, for instance when its list is restored after the target.
    auto* late = context.envelopes.add ("env");
    // The new source gets the awaited id before the retry, since the lookup goes by id and not by
    // name.
    late->setId (core::IdObject::parseId (unknownId));
    context.connections.retryWaitingTargets (0, nullptr);

    EXPECT_EQ (target.getNumConnections(), 2);
    // A description leaves the pending element once it is connected. Were it kept, the next save
    // would write the connection twice.
    EXPECT_EQ (target.getPendingModulations()->getNumChildElements(), 0);
    EXPECT_FALSE (context.connections.isWaiting (&target));
    ASSERT_NE (target.findConnection (late, 0), nullptr);
    EXPECT_EQ (static_cast<TestConnection*> (target.findConnection (late, 0))->getStoredDepth(), 0.25);
}

TEST_F (ModulationTargetInContext, ReadingAnotherTargetRetriesTheWaitingOnesFirst)
{
    TestTarget other ("resonance");
    other.assign (context.info);

    // The element is a temporary that is gone after this statement, so a later retry has to work
    // from the target's own copy of the description.
    target.restoreModulationsXml (*parameterWith ({ { unknownId, 0, 1.0 } }), 0, nullptr);
    EXPECT_TRUE (context.connections.isWaiting (&target));

    auto* late = context.lfos.add ("late");
    late->setId (core::IdObject::parseId (unknownId));
    // No retry is asked for here. Reading "other", which has no connections to restore, is enough
    // to connect the first target.
    other.restoreModulationsXml (*parameterWith ({}), 0, nullptr);

    EXPECT_EQ (target.getNumConnections(), 1);
    EXPECT_FALSE (context.connections.isWaiting (&target));
}

TEST_F (ModulationTargetInContext, ReadingWithoutModulationsRemovesConnectionsAndKeepsThePendingCopy)
{
    auto* lfo = context.lfos.add ("lfo1");
    target.restoreModulationsXml (*parameterWith ({ { lfo->getIdString(), 0, 1.0 }, { unknownId, 0, 1.0 } }), 0, nullptr);
    ASSERT_EQ (target.getNumConnections(), 1);

    // This element has no "modulations" child at all, unlike the result of parameterWith ({}).
    // Live connections are removed, but the pending description is left as it was.
    target.restoreModulationsXml (juce::XmlElement ("parameter"), 0, nullptr);

    EXPECT_EQ (target.getNumConnections(), 0);
    EXPECT_EQ (context.connections.getNumConnections(), 0);
    ASSERT_NE (target.getPendingModulations(), nullptr);
    // The one entry is the unknown id; the LFO's entry had left the pending element when it
    // connected.
    EXPECT_EQ (target.getPendingModulations()->getNumChildElements(), 1);
}

// Reading retries the waiting targets, and this target is one of them. Its old description has to
// be dropped before that retry, or the late source would be connected from a state that is being
// replaced.
TEST_F (ModulationTargetInContext, AReplacedDescriptionIsNotConnectedLater)
{
    auto* present = context.lfos.add ("present");
    target.restoreModulationsXml (*parameterWith ({ { unknownId, 0, 1.0 } }), 0, nullptr);

    // The source of the old description turns up just as a new state is read.
    auto* late = context.lfos.add ("late");
    late->setId (core::IdObject::parseId (unknownId));
    target.restoreModulationsXml (*parameterWith ({ { present->getIdString(), 0, 1.0 } }), 0, nullptr);

    EXPECT_EQ (target.getNumConnections(), 1);
    EXPECT_NE (target.findConnection (present, 0), nullptr);
    // The search covers every index, so the old connection has not slipped in at another one
    // either.
    EXPECT_EQ (target.findConnection (late, -1), nullptr);
}

TEST_F (ModulationTargetInContext, CopiesRecreateTheStoredSource)
{
    auto stored = parameterWith ({ { unknownId, 0, 0.5 } });
    // The source's own description is nested in the connection element, which lets a reader build
    // the source when its id finds none.
    auto* holder = stored->getChildByName ("modulations")->getFirstChildElement()->createNewChildElement ("source");
    // TestSourceList makes items from this tag and returns nothing for other tags.
    auto* sourceElement = holder->createNewChildElement ("testsource");
    sourceElement->setAttribute ("name", "copied env");
    sourceElement->setAttribute ("id", unknownId);

    struct Case { int mode; bool recreates; };

    // The mode decides whether a missing source is made anew: the modes that do so here, 1 and 7,
    // have their lowest bit set, while 0 and 2 do not.
    for (auto c : { Case { 0, false }, Case { 2, false }, Case { 1, true }, Case { 7, true } })
    {
        SCOPED_TRACE (c.mode);
        // A new context for each mode keeps a source made in one pass from being found in the
        // next.
        TestContext fresh;
        TestTarget t;
        t.assign (fresh.info);

        t.restoreModulationsXml (*stored, c.mode, nullptr);

        if (! c.recreates)
        {
            EXPECT_EQ (t.getNumConnections(), 0);
            EXPECT_TRUE (fresh.connections.isWaiting (&t));
            continue;
        }

        // The last source list that makes the source wins, and the copy gets an id of its own.
        ASSERT_EQ (fresh.envelopes.getNumSources(), 1);
        EXPECT_EQ (fresh.lfos.getNumSources(), 0);
        auto* made = fresh.envelopes.getSource (0);
        EXPECT_EQ (made->getName(), "copied env");
        // The connection must end up pointing at the new id, because the stored one still names
        // the original source.
        EXPECT_NE (made->getIdString(), unknownId);
        EXPECT_TRUE (made->isOwned());
        EXPECT_NE (t.findConnection (made, 0), nullptr);
    }
}

TEST_F (ModulationTargetInContext, ADeletedTargetIsNeverRetried)
{
    // Held by pointer so that the target can be destroyed while the connection list lives on.
    auto doomed = std::make_unique<TestTarget> ("doomed");
    doomed->assign (context.info);
    doomed->restoreModulationsXml (*parameterWith ({ { unknownId, 0, 1.0 } }), 0, nullptr);
    ASSERT_TRUE (context.connections.isWaiting (doomed.get()));

    doomed.reset();
    EXPECT_EQ (context.connections.getNumWaitingTargets(), 0);
    // A stale entry would make this call reach into the deleted target, so getting through it is
    // part of the test.
    context.connections.retryWaitingTargets (0, nullptr);
}

TEST_F (ModulationTargetInContext, ATargetLeavesTheWaitingTargetsOfAListItNoLongerUses)
{
    target.restoreModulationsXml (*parameterWith ({ { unknownId, 0, 1.0 } }), 0, nullptr);
    ASSERT_TRUE (context.connections.isWaiting (&target));

    // This list dies before the fixture's target, which still refers to it then. That works
    // because a context sees a deleted list as null.
    TestConnectionList otherList;
    modulation::ModulationInfo otherContext;
    otherContext.setConnectionList (&otherList);
    target.assign (otherContext);

    EXPECT_FALSE (context.connections.isWaiting (&target));
    EXPECT_EQ (target.getConnectionList(), &otherList);
    // Assigning replaces the former context as a whole, and otherContext was given no source
    // lists.
    EXPECT_TRUE (target.getSourceLists().isEmpty());
}

TEST_F (ModulationTargetInContext, RemovingAllConnectionsWithoutHistoryDeletesThem)
{
    auto* lfo = context.lfos.add ("lfo1");
    target.connectTo (lfo, 0, nullptr);
    target.connectTo (lfo, 1, nullptr);

    // With a null history nothing can be undone, so the connections need not be kept. They have to
    // leave both ends and the list together.
    target.removeAllConnections (nullptr);

    EXPECT_EQ (target.getNumConnections(), 0);
    EXPECT_EQ (lfo->getNumConnections(), 0);
    EXPECT_EQ (context.connections.getNumConnections(), 0);
}

TEST_F (ModulationTargetInContext, NodeFlagsReachEveryConnection)
{
    auto* lfo = context.lfos.add ("lfo1");
    auto* a = static_cast<TestConnection*> (target.connectTo (lfo, 0, nullptr));
    auto* b = static_cast<TestConnection*> (target.connectTo (lfo, 1, nullptr));

    // The flag is set once on the target, which passes it on to the connections at both indices.
    target.setConnectionsActive (true);
    EXPECT_TRUE (a->isActive());
    EXPECT_TRUE (b->isActive());

    EXPECT_TRUE (target.isVoiceConstantCapable());
    EXPECT_FALSE (lfo->isVoiceConstantCapable());
}

TEST_F (ModulationTargetInContext, MenuIdsNameListsSourcesAndFactories)
{
    auto* first = context.lfos.add ("lfo1");
    context.lfos.add ("lfo2");
    context.lfos.add ("lfo3");
    // Connecting "lfo1" first turns its menu item into a sub-menu, so the menu shows both a
    // connected source and free ones.
    target.connectTo (first, 0, nullptr);

    juce::PopupMenu menu;
    target.addModulationMenuItems (menu, 0);
    const auto entries = entriesOf (menu);

    // The envelope list is empty, so it has no sub-menu.
    std::vector<std::pair<int, juce::String>> seen;

    for (auto& e : entries)
        seen.push_back ({ e.id, e.text });

    // Source ids are 100 times the list's place, counted from 1, plus the source's index: "lfo2"
    // in the first list gets 101. Factories start at 1000. Headers and items that open a sub-menu
    // carry 0, and "remove connection" takes over the id that its source would have had, here 100.
    const std::vector<std::pair<int, juce::String>> expected {
        { 0, "modulation" }, { 0, "lfos" },
        { 0, "lfo1" }, { 100, "remove connection" },
        { 101, "lfo2" }, { 102, "lfo3" },
        { 0, "create new source" }, { 1000, "lfo" } };

    EXPECT_EQ (seen, expected);
    EXPECT_TRUE (entries.front().header);
}

TEST_F (ModulationTargetInContext, AnUnacceptableSourceIsShownDisabled)
{
    context.lfos.add ("ok");
    // Added second, so its menu id is 101 and that of "ok" is 100.
    target.getExcludedSources().add (context.lfos.add ("refused"));

    juce::PopupMenu menu;
    target.addModulationMenuItems (menu, 0);

    for (auto& e : entriesOf (menu))
    {
        if (e.id == 100 || e.id == 101)
        {
            EXPECT_EQ (e.enabled, e.id == 100);
        }
    }
}

TEST_F (ModulationTargetInContext, MenuChoicesAddAndRemoveConnections)
{
    auto* second = context.envelopes.add ("env");
    context.lfos.add ("lfo1");

    // 200 is index 0 of the second list, "envelopes", although "lfo1" was added to the context
    // later.
    target.handleModulationMenuResult (200, nullptr, 0);
    ASSERT_NE (target.findConnection (second, 0), nullptr);
    EXPECT_TRUE (context.connections.getModulationConnections().contains (target.findConnection (second, 0)));
    EXPECT_TRUE (second->isMarked());

    // The same id works as a switch: the source is connected by now, so choosing it again removes
    // the connection.
    target.handleModulationMenuResult (200, nullptr, 0);
    EXPECT_EQ (target.findConnection (second, -1), nullptr);
    EXPECT_EQ (context.connections.getNumConnections(), 0);

    // The first factory makes a source in the LFO list and connects it in one go. "lfo1" holds
    // index 0 there, so the new source is at 1.
    target.handleModulationMenuResult (1000, nullptr, 0);
    ASSERT_EQ (context.lfos.getNumSources(), 2);
    EXPECT_TRUE (context.lfos.getSource (1)->isOwned());
    EXPECT_NE (target.findConnection (context.lfos.getSource (1), 0), nullptr);
    // The factory's lastSubIndex starts at -1, so 0 shows that the call went through the factory.
    EXPECT_EQ (context.newLfo.lastSubIndex, 0);
}

TEST_F (ModulationTargetInContext, MenuResultsThatAreNotOursAreIgnored)
{
    context.lfos.add ("lfo1");

    // 0 is what a dismissed menu returns and 99 lies just below the first list. 199 would be index
    // 99 of a list with one source, 300 a third list where there are two, and the larger numbers
    // match no factory.
    for (int result : { 0, 1, 99, 300, 199, 2000, 9000 })
    {
        SCOPED_TRACE (result);
        target.handleModulationMenuResult (result, nullptr, 0);
        EXPECT_EQ (context.connections.getNumConnections(), 0);
    }

    EXPECT_EQ (context.lfos.getNumSources(), 1);
}

// Whether a choice adds or removes depends on the index the menu was opened for. The connection at
// 1 does not count for a menu at 0, so id 100 adds a second one beside it.
TEST_F (ModulationTargetInContext, ChoosingASourceConnectedAtAnotherIndexAddsRatherThanRemoves)
{
    auto* lfo = context.lfos.add ("lfo1");
    target.connectTo (lfo, 1, nullptr);

    target.handleModulationMenuResult (100, nullptr, 0);

    EXPECT_NE (target.findConnection (lfo, 0), nullptr);
    EXPECT_NE (target.findConnection (lfo, 1), nullptr);
}

TEST (ModulationInfo, ContextsAreHandedDownAndTakenBack)
{
    // Counts the notifications, so a test can tell one change of context from several.
    struct CountingInfo : public modulation::ModulationInfo
    {
        void infoChanged() override  { ++changes; }
        int changes = 0;
    };

    TestContext context;
    CountingInfo child;

    child.assign (context.info);
    // The connection list, two source lists and a factory arrive with a single notification.
    EXPECT_EQ (child.changes, 1);
    EXPECT_EQ (child.getConnectionList(), &context.connections);
    EXPECT_EQ (child.getSourceLists().size(), 2);
    EXPECT_EQ (child.getSourceFactories().size(), 1);

    // Assigning again replaces rather than adds; assigning itself keeps what it has.
    child.assign (context.info);
    // Assigning replaces the old entries, so clearing them before reading the source would leave
    // nothing when both are the same object.
    child.assign (child);
    EXPECT_EQ (child.getSourceLists().size(), 2);
    EXPECT_EQ (child.getConnectionList(), &context.connections);

    // What came from the parent is taken back, down to the connection list pointer, which must not
    // outlive its use.
    child.removeFrom (context.info);
    EXPECT_EQ (child.getConnectionList(), nullptr);
    EXPECT_TRUE (child.getSourceLists().isEmpty());
    EXPECT_TRUE (child.getSourceFactories().isEmpty());
}

// A context does not own its connection list. Once the list is destroyed at the end of the inner
// block, the getter gives null instead of a dangling pointer.
TEST (ModulationInfo, ADeletedConnectionListIsSeenAsGone)
{
    modulation::ModulationInfo info;

    {
        TestConnectionList list;
        info.setConnectionList (&list);
        EXPECT_EQ (info.getConnectionList(), &list);
    }

    EXPECT_EQ (info.getConnectionList(), nullptr);
}
