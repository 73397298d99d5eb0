// SPDX-License-Identifier: GPL-3.0-or-later
// Sources and their lists: buffers, trashing with their connections, the owned flag, the list's
// menu entries and row menu, drops of connections and the per-block buffer sizing.

#include "ModulationTestRig.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarq;
using namespace tarq::test;

namespace
{
    /** An editor area that offers the undo history to the components inside it. */
    class HistoryArea : public juce::Component,
                        public core::HistorySource
    {
    public:
        // The child itself offers no history, so a test that passes inside to a menu or a drop
        // also checks that the history is found through its parent.
        HistoryArea()                                   { addAndMakeVisible (inside); }
        core::TarqHistory* getHistory() override        { return &history; }

        core::TarqHistory history;
        juce::Component inside;
    };

    // Collects ids in menu order, submenus included. In JUCE an item with id 0 cannot be chosen,
    // so separators, headers and entries that merely open a submenu drop out.
    std::vector<int> menuIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                ids.push_back (it.getItem().itemID);

        return ids;
    }
}

TEST (ModulationSource, BuffersAreSizedWhenPreparedAndOnlyGrow)
{
    TestSource source;
    source.prepareToPlay (44100, 512);

    for (auto* buffer : { &source.getValues(), &source.getPolyValues() })
    {
        EXPECT_EQ (buffer->getNumSamples(), 512);
        EXPECT_EQ (buffer->getCapacity(), 512);
        // Index 511 is the last sample of the new buffer, so this covers zeroing up to the end and
        // not just at the start.
        EXPECT_EQ (buffer->getData()[511], 0.0);
    }

    // The pointer is kept so that the smaller prepare can be shown to reuse the same memory: 256
    // samples in use, still 512 allocated.
    const auto* storage = source.getValues().getData();
    source.prepareToPlay (44100, 256);
    EXPECT_EQ (source.getValues().getNumSamples(), 256);
    EXPECT_EQ (source.getValues().getCapacity(), 512);
    EXPECT_EQ (source.getValues().getData(), storage);

    // Releasing sets the used length to 0 and keeps the capacity, so preparing again with up to
    // 512 samples needs no new memory.
    source.releaseResources();
    EXPECT_EQ (source.getValues().getNumSamples(), 0);
    EXPECT_EQ (source.getPolyValues().getNumSamples(), 0);
    EXPECT_EQ (source.getValues().getCapacity(), 512);
    EXPECT_FALSE (source.hasWrittenValues());
}

TEST (ModulationSource, TrashingASourceTakesItsConnectionsAlongAndUndoBringsAllBack)
{
    ModulationRig rig;
    // Without a second argument connect takes rig.lfo as the source, which the findConnection
    // check at the end of this test relies on.
    auto* a = rig.connect (rig.cutoff);
    auto* b = rig.connect (rig.volume);
    core::TarqHistory history;

    history.beginNewTransaction ("remove lfo");
    // Only the source is moved here; both connections must follow within the same transaction,
    // which is why one undo is enough to restore all three.
    rig.lfo->moveToTrash (&history);

    EXPECT_EQ (rig.lfo->getList(), &history.getTrashList());
    EXPECT_EQ (a->getList(), &history.getTrashList());
    EXPECT_EQ (b->getList(), &history.getTrashList());
    EXPECT_TRUE (rig.cutoff.getSampleConnections().isEmpty());
    EXPECT_EQ (rig.context.lfos.getNumSources(), 0);
    // getList gives whichever list holds the item, here the trash, while getSourceList gives null
    // as soon as that list is not one of sources.
    EXPECT_EQ (rig.lfo->getSourceList(), nullptr);

    history.undo();
    EXPECT_EQ (rig.context.lfos.getSource (0), rig.lfo);
    EXPECT_EQ (rig.lfo->getSourceList(), &rig.context.lfos);
    EXPECT_TRUE (a->isConnected());
    EXPECT_TRUE (b->isConnected());
    // The target must find the very same connection object again, not an equal one made anew, so
    // pointers held elsewhere stay valid over the undo.
    EXPECT_EQ (rig.cutoff.findConnection (rig.lfo, 0), a);
}

TEST (ModulationSource, AnOwnedSourceGoesToTheTrashWithItsConnection)
{
    ModulationRig rig;
    auto* own = rig.context.lfos.add ("made for one");
    // The flag ties the life of the source to its connection. Rig.lfo does not get it and serves
    // as the counterexample below.
    own->setOwned (true);
    auto* c = rig.connect (rig.cutoff, own);
    auto* shared = rig.connect (rig.volume);
    core::TarqHistory history;

    history.beginNewTransaction ("remove modulation");
    // Here the connection is moved and the source follows, the reverse of the direction in the
    // previous test.
    c->moveToTrash (&history);
    EXPECT_EQ (own->getList(), &history.getTrashList());

    // A source that was not made for the connection stays.
    history.beginNewTransaction ("remove modulation");
    shared->moveToTrash (&history);
    EXPECT_EQ (rig.lfo->getList(), &rig.context.lfos);

    // Two transactions were begun, so two undos are needed: the first brings back the shared
    // connection, the second the owned source with its own connection.
    history.undo();
    history.undo();
    EXPECT_EQ (own->getList(), &rig.context.lfos);
    EXPECT_TRUE (c->isConnected());
}

TEST (ModulationSource, BuiltInSourcesStayAndAreNotOffered)
{
    ModulationRig rig;
    auto* builtIn = rig.context.lfos.add ("velocity");
    // The flag makes isRemovable false, and bulk removal then skips the source.
    builtIn->makeBuiltIn();
    auto* c = rig.connect (rig.cutoff, builtIn);
    rig.connect (rig.cutoff);

    EXPECT_FALSE (builtIn->isRemovable());
    // With a null history nothing goes to a trash list: the removable source is deleted at once,
    // so any pointer to it dangles from here on.
    rig.context.lfos.removeItems (nullptr);
    ASSERT_EQ (rig.context.lfos.getNumSources(), 1);
    EXPECT_EQ (rig.context.lfos.getSource (0), builtIn);
    EXPECT_TRUE (c->isConnected());

    rig.lfo = nullptr;                              // deleted by removeItems

    // The connections of the shown target name their live sources, except the built-in ones.
    rig.context.connections.collectConnectionsFor (&rig.cutoff);
    // Both connections of the target are still counted, although the source of one was deleted.
    // That one has no live source to name and the other names a built-in one, so nothing is
    // offered below.
    EXPECT_EQ (rig.context.connections.getModulationConnections().size(), 2);
    juce::Array<modulation::ModulationSource*> offered;
    rig.context.connections.getModulationSources (offered);
    EXPECT_TRUE (offered.isEmpty());
}

TEST (ModulationSource, TheStoredElement)
{
    TestSource source ("wobble");
    source.setOwned (true);
    juce::XmlElement parent ("list");
    source.addToXml (parent, 0);
    auto* e = parent.getFirstChildElement();
    ASSERT_NE (e, nullptr);

    juce::StringArray names;

    for (int i = 0; i < e->getNumAttributes(); ++i)
        names.add (e->getAttributeName (i));

    // StringArray compares element by element, so this fixes the order of the attributes as well
    // as their names.
    EXPECT_EQ (names, juce::StringArray ({ "type", "id", "owned", "muted", "soloed", "name" }));
    EXPECT_EQ (e->getStringAttribute ("owned"), "1");

    TestSource back;
    // Reading takes the parent and finds the element inside it, matching addToXml, which adds a
    // child to the parent it is given.
    back.restoreFromXml (parent, 0, nullptr);
    EXPECT_TRUE (back.isOwned());
    EXPECT_EQ (back.getName(), "wobble");
    // The id is read back rather than generated again, so whatever refers to the source by id
    // still matches after loading.
    EXPECT_EQ (back.getId(), source.getId());

    // The source is owned at this point, so reading an element without the attribute must reset
    // the flag to false and not just leave it as it was.
    e->removeAttribute ("owned");
    back.restoreFromXml (parent, 0, nullptr);
    EXPECT_FALSE (back.isOwned());
}

//==============================================================================
TEST (OwnedModulationSourceList, MenuEntriesOfAListShownSecond)
{
    ModulationRig rig;
    rig.context.envelopes.add ("a");
    auto* b = rig.context.envelopes.add ("b");
    rig.context.envelopes.add ("c");
    rig.connect (rig.cutoff, b);

    juce::PopupMenu menu;
    // The second argument is the position of the list among the menu's lists. Ids run from 100 +
    // 100 * position + source index, so position 1 gives 200 for the first source and 201 for the
    // connected one.
    rig.context.envelopes.addSourcesToMenu (menu, 1, rig.cutoff, 0);
    EXPECT_EQ (menuIds (menu), (std::vector<int> { 200, 201, 202 }));

    // This iterator does not descend into submenus, so two steps land on the second source's own
    // entry.
    juce::PopupMenu::MenuItemIterator it (menu);
    it.next();
    it.next();
    ASSERT_NE (it.getItem().subMenu, nullptr);
    EXPECT_EQ (it.getItem().text, "b");
    juce::PopupMenu::MenuItemIterator inner (*it.getItem().subMenu);
    ASSERT_TRUE (inner.next());
    EXPECT_EQ (inner.getItem().text, "remove connection");
    // The id of a connected source sits on the inner entry. The outer one only opens the submenu
    // and carries no id, which is why 201 turns up just once in the list above.
    EXPECT_EQ (inner.getItem().itemID, 201);
}

TEST (OwnedModulationSourceList, MenuIdsStayUniqueWithManySourcesAndLists)
{
    TestContext context;
    juce::OwnedArray<TestSourceList> extraLists;

    // A list has room for 100 ids, so five of these 105 sources must be left out of the menu
    // instead of running into the ids of the next list.
    for (int i = 0; i < 105; ++i)
        context.lfos.add ("lfo " + juce::String (i));

    // With the lists already in the context these ten go past position 8, the last that fits.
    // Position 9 would start at 100 + 900 = 1000, the id of the factory entry.
    for (int i = 0; i < 10; ++i)
    {
        auto* list = extraLists.add (new TestSourceList ("list " + juce::String (i)));
        list->add ("source");
        context.info.addSourceList (list);
    }

    TestTarget target;
    target.assign (context.info);
    juce::PopupMenu menu;
    target.addModulationMenuItems (menu, 0);

    const auto ids = menuIds (menu);
    const std::set<int> unique (ids.begin(), ids.end());
    // A set drops duplicates, so equal sizes mean that no id was given out twice.
    EXPECT_EQ (unique.size(), ids.size());
    EXPECT_EQ (std::count_if (ids.begin(), ids.end(), [] (int id) { return id >= 100 && id < 200; }), 100);
    EXPECT_EQ (*std::max_element (ids.begin(), ids.end()), 1000);   // only the factory reaches 1000

    // The factory's id creates a new source rather than choosing a source of a tenth list.
    target.handleModulationMenuResult (1000, nullptr, 0);
    EXPECT_EQ (context.lfos.getNumSources(), 106);
    EXPECT_NE (target.findConnection (context.lfos.getSource (105), 0), nullptr);
}

TEST (OwnedModulationSourceList, TheRowMenuRemovesASourceAndItsConnectionsAsOneStep)
{
    ModulationRig rig;
    auto* builtIn = rig.context.lfos.add ("velocity");
    builtIn->makeBuiltIn();
    auto* c = rig.connect (rig.cutoff);
    HistoryArea area;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    // The answer is scripted before the menu opens and takes effect only in deliverPendingAnswers,
    // as with a menu that returns its result later. Dismissing leaves just the recorded request to
    // inspect.
    choices.dismissMenu();
    // Row 1 is the built-in source, because the rig's own lfo was added first. Its remove entry is
    // shown but disabled.
    rig.context.lfos.showRowMenu (1, &area.inside);
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_FALSE (choices.getRequests()[0].findMenuEntry ("remove")->isEnabled);

    choices.chooseItem ("remove");
    rig.context.lfos.showRowMenu (0, &area.inside);
    choices.deliverPendingAnswers();
    EXPECT_TRUE (choices.getProblems().isEmpty());
    // The row menu names the transaction itself, and one undo below must bring back both the
    // source and its connection.
    EXPECT_EQ (area.history.getUndoDescription(), "remove modulation source");
    EXPECT_EQ (rig.lfo->getList(), &area.history.getTrashList());
    EXPECT_EQ (c->getList(), &area.history.getTrashList());

    area.history.undo();
    EXPECT_EQ (rig.lfo->getList(), &rig.context.lfos);
    EXPECT_TRUE (c->isConnected());

    // Without a history there is no way back, so nothing is removed.
    juce::Component loose;
    choices.chooseItem ("remove");
    // Neither this component nor a parent of it offers a history. Both sources, the lfo and the
    // built-in one, must still be there after remove was chosen.
    rig.context.lfos.showRowMenu (0, &loose);
    choices.deliverPendingAnswers();
    EXPECT_EQ (rig.context.lfos.getNumSources(), 2);
}

TEST (OwnedModulationSourceList, SourceBuffersFollowTheSubBlockWithoutGrowing)
{
    ModulationRig rig (44100, 128);
    auto* idle = rig.context.lfos.add ("idle");
    rig.connect (rig.cutoff);

    // Only buffers that a connection reads are set to the sub-block: the plain one of the
    // connected source goes to 40, the others stay at the prepared 128.
    rig.context.lfos.prepareSourceBuffers (40);
    EXPECT_EQ (rig.lfo->getValues().getNumSamples(), 40);
    EXPECT_EQ (rig.lfo->getPolyValues().getNumSamples(), 128);     // no polyphonic connection
    EXPECT_EQ (idle->getValues().getNumSamples(), 128);            // no connection at all

    // A request above the capacity is cut to it, min (1000, 128) = 128, so this call never has to
    // allocate.
    rig.context.lfos.prepareSourceBuffers (1000);
    EXPECT_EQ (rig.lfo->getValues().getNumSamples(), 128);
    EXPECT_EQ (rig.lfo->getValues().getCapacity(), 128);
}

TEST (OwnedModulationSourceList, ReadingReplacesTheRemovableSources)
{
    TestSourceList list;
    list.add ("old");
    auto* fixed = list.add ("fixed");
    fixed->makeBuiltIn();

    // The unknown element must be skipped without taking up an index. The selected value 2 counts
    // in the finished list, where the fixed source is 0, so it means the source named two.
    auto xml = juce::parseXML (R"(<p><ownedmodulationsourcelist type="ownedmodulationsourcelist">
                                    <testsource type="testsource" name="one"/>
                                    <testsource type="testsource" name="two" muted="1"/>
                                    <unknown/>
                                    <selecteditems><item value="2"/></selecteditems>
                                  </ownedmodulationsourcelist></p>)");
    list.restoreFromXml (*xml, 0, nullptr);

    ASSERT_EQ (list.getNumSources(), 3);
    EXPECT_EQ (list.getSource (0), fixed);
    EXPECT_EQ (list.getSource (1)->getName(), "one");
    EXPECT_TRUE (list.getSource (2)->isMuted());
    EXPECT_TRUE (list.getSource (2)->isSelected());
    // Of the three sources the muted one does not count as active.
    EXPECT_EQ (list.getActiveItems().size(), 2);
}

//==============================================================================
TEST (ModulationList, DroppedConnectionsMoveOrCopy)
{
    ModulationRig rig;
    auto* c = rig.connect (rig.cutoff);
    // Set before any drop so that the copy can be checked for carrying the depth over.
    c->getDepthParameter().setValue (0.5);
    TestConnectionList soundList;
    HistoryArea area;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    // Left button, no Alt: moved.
    soundList.dropConnection (*c, &area.inside, false);
    EXPECT_EQ (c->getList(), &soundList);
    EXPECT_EQ (area.history.getUndoDescription(), "move");
    EXPECT_TRUE (c->isConnected());
    // The move was recorded in the history found from the component under the drop, so it can be
    // taken back there.
    area.history.undo();
    EXPECT_EQ (c->getList(), &rig.context.connections);

    // Left button with Alt: copied.
    {
        // Pretends that Alt is held, for this block only; the later drops must see the real keys
        // again.
        gui::ScopedModifierKeys alt (juce::ModifierKeys::altModifier);
        soundList.dropConnection (*c, &area.inside, false);
    }

    ASSERT_EQ (soundList.getNumConnections(), 1);
    auto* copy = soundList.getConnection (0);
    EXPECT_EQ (copy->getName(), "modulation copy");
    // A copy shares source, target and depth with the original but needs its own id, or the two
    // could not be told apart by id.
    EXPECT_NE (copy->getId(), c->getId());
    EXPECT_EQ (copy->getSource(), rig.lfo);
    EXPECT_EQ (copy->getTarget(), &rig.cutoff);
    EXPECT_EQ (copy->getDepthParameter().getValue(), 0.5);
    EXPECT_TRUE (copy->isConnected());
    EXPECT_EQ (area.history.getUndoDescription(), "copy");
    EXPECT_EQ (c->getList(), &rig.context.connections);

    // Right button: asked, and acted on when the answer comes.
    choices.chooseItem ("move");
    soundList.dropConnection (*c, &area.inside, true);
    // The call returns before the question is answered, so until then the connection must stay
    // where it was.
    EXPECT_EQ (c->getList(), &rig.context.connections);
    choices.deliverPendingAnswers();
    // One request in total also shows that neither of the left-button drops asked anything.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(), juce::StringArray ({ "move", "copy" }));
    EXPECT_EQ (c->getList(), &soundList);

    choices.dismissMenu();
    soundList.dropConnection (*c, &area.inside, true);
    choices.deliverPendingAnswers();
    // Still two, the copy made with Alt and the connection just moved: a dismissed menu changes
    // nothing.
    EXPECT_EQ (soundList.getNumConnections(), 2);
}

TEST (ModulationList, ConnectionListenersHearEveryChange)
{
    struct Listener : public modulation::ModulationList::ConnectionListener
    {
        void modulationConnectionsChanged (modulation::ModulationList&) override   { ++calls; }
        int calls = 0;
    };

    ModulationRig rig;
    Listener listener;
    rig.context.connections.addConnectionListener (&listener);

    auto* c = rig.connect (rig.cutoff);
    // Later counts are compared with a stored one and not with exact numbers, since one edit may
    // notify more than once.
    const int afterInsert = listener.calls;
    EXPECT_GT (afterInsert, 0);

    // A change of depth leaves the list's members alone, yet listeners must hear of it too.
    c->getDepthParameter().setValue (0);
    EXPECT_GT (listener.calls, afterInsert);

    const int beforeRemoval = listener.calls;
    rig.cutoff.removeAllConnections (nullptr);
    EXPECT_GT (listener.calls, beforeRemoval);
    // The listener is declared after the rig and so destroyed before it. Left registered, the list
    // would keep a pointer to a dead object.
    rig.context.connections.removeConnectionListener (&listener);
}
