// SPDX-License-Identifier: GPL-3.0-or-later
#include "routing/AudioItemTestTypes.h"

#include <gtest/gtest.h>

using tarq::core::TarqHistory;
using tarq::routing::AudioItem;
using tarq::routing::AudioItemClient;
using tarq::routing::AudioItemClientListener;
using tarq::routing::AudioItemClientTyped;
using tarq::test::OtherItem;
using tarq::test::TestItem;
using tarq::test::TestItemList;

namespace
{
    // Serves tests that need to know how often a client reported a change and which item it
    // reported last.
    struct Recorder : public AudioItemClientListener
    {
        void clientItemChanged (AudioItemClient*, AudioItem* newItem) override
        {
            ++calls;
            last = newItem;
        }

        int calls = 0;
        // Starts as null, so a null here shows that an item was dropped only after an earlier
        // callback has stored a real one.
        AudioItem* last = nullptr;
    };

    using TestClient = AudioItemClientTyped<TestItem>;

    /** The client's element as it writes it into a parent. */
    std::unique_ptr<juce::XmlElement> writeClient (AudioItemClient& client, int mode = 0)
    {
        // The parent is a local that owns the child written into it, so the result has to be a
        // deep copy. The dereference also relies on addToXml adding an element even when the
        // client has no item.
        juce::XmlElement parent ("owner");
        client.addToXml (parent, mode);
        return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
    }
}

TEST (AudioItemClient, RepointingUpdatesBothSidesAndTellsListenersOnce)
{
    TestItemList list;
    auto& a = list.add ("A");
    auto& b = list.add ("B");
    TestClient client (&list, nullptr);
    Recorder recorder;
    client.addListener (&recorder);

    client.setItemDirect (&a);
    EXPECT_TRUE (a.hasSingleClient (&client));
    client.setItemDirect (&b);
    EXPECT_TRUE (a.getClients().isEmpty());
    EXPECT_TRUE (b.hasSingleClient (&client));
    EXPECT_EQ (client.getTypedItem(), &b);
    // One call for null to A and one for A to B. Repointing therefore reports only the new item,
    // with no extra call for letting go of A.
    EXPECT_EQ (recorder.calls, 2);

    client.setItemDirect (&b);  // the current item: nothing at all
    EXPECT_EQ (recorder.calls, 2);
}

TEST (AudioItemClient, TrashingAnItemWithTwoClientsClearsBothAndUndoRestoresThem)
{
    TestItemList list;
    TarqHistory history;
    auto& target = list.add ("target");
    AudioItemClient first (&list, nullptr), second (&list, nullptr);
    first.setItemDirect (&target);
    second.setItemDirect (&target);

    // Opens the transaction that the single undo below takes back as a whole: the removal together
    // with the clearing of both clients.
    history.beginNewTransaction ("remove");
    target.moveToTrash (&history);
    EXPECT_EQ (first.getItem(), nullptr);
    EXPECT_EQ (second.getItem(), nullptr);
    // The trashed item is still read here, and compared by address after the undo, so moving it to
    // the trash with a history must keep the object alive.
    EXPECT_TRUE (target.getClients().isEmpty());

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (first.getItem(), &target);
    EXPECT_EQ (second.getItem(), &target);
    EXPECT_EQ (target.getClients().size(), 2);

    EXPECT_TRUE (history.redo());
    EXPECT_EQ (first.getItem(), nullptr);
    EXPECT_EQ (second.getItem(), nullptr);
}

TEST (AudioItemClient, DeletedItemIsForgottenAndListenersAreTold)
{
    TestItemList list;
    TestClient client (&list, nullptr);
    Recorder recorder;
    client.addListener (&recorder);
    // The added item's reference is not kept, because it would dangle once the list deletes the
    // item.
    client.setItemDirect (&list.add ("doomed"));

    list.removeItems (nullptr);  // deletes without a history
    EXPECT_EQ (client.getItem(), nullptr);
    EXPECT_EQ (client.getTypedItem(), nullptr);
    // The recorder held the doomed item's address since the client was pointed at it, so null here
    // means that the deletion caused a further callback.
    EXPECT_EQ (recorder.last, nullptr);
}

TEST (AudioItemClient, WritesTheItemAndItsRefid)
{
    TestItemList list;
    auto& item = list.add ("Bus 1");
    TestClient client (&list, nullptr);
    EXPECT_EQ (writeClient (client)->getNumChildElements(), 0);  // no item: nothing

    client.setItemDirect (&item);
    const auto element = writeClient (client);
    EXPECT_EQ (element->getTagName(), "testitemclient");
    EXPECT_EQ (element->getStringAttribute ("refid"), item.getIdText());
    ASSERT_NE (client.getItemElement (*element), nullptr);
    EXPECT_EQ (client.getItemElement (*element)->getStringAttribute ("name"), "Bus 1");
}

TEST (AudioItemClient, ReadingBindsByRefidOrAddsTheEmbeddedCopy)
{
    TestItemList list;
    auto& item = list.add ("Bus 1");
    TestClient writer (&list, nullptr);
    writer.setItemDirect (&item);
    // The element carries both the refid and an embedded copy of the item, so the mode alone
    // decides which of the two a reader uses.
    const auto element = writeClient (writer);

    struct Case { const char* what; int mode; bool binds; };
    const Case cases[] = {
        { "mode 0 binds", 0, true },
        { "mode 2 binds", 2, true },
        { "mode 4 adds a copy", 4, false },
        { "mode 1 adds a copy", 1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken anew on each pass because added copies stay in the list: the two binding cases
        // leave it at 1 item, mode 4 takes it from 1 to 2, and mode 1 from 2 to 3.
        const int before = list.getNumItems();
        TestClient reader (&list, nullptr);
        reader.readXmlAttributes (*element, c.mode, nullptr);

        if (c.binds)
        {
            EXPECT_EQ (reader.getItem(), &item);
            EXPECT_EQ (list.getNumItems(), before);
        }
        else
        {
            ASSERT_NE (reader.getItem(), nullptr);
            EXPECT_NE (reader.getItem(), &item);
            // The copy must get an id of its own, or the stored refid would match two items in the
            // same list.
            EXPECT_NE (reader.getItem()->getId(), item.getId());
            EXPECT_EQ (reader.getItem()->getName(), "Bus 1");
            EXPECT_EQ (list.getNumItems(), before + 1);
        }
    }
}

TEST (AudioItemClient, UnknownRefidUsesTheCopyAndAnEmptyElementGivesNoItem)
{
    TestItemList list;
    TarqHistory history;
    // The list is empty, so the refid can't match and even mode 0, which binds when it can, falls
    // back to the embedded child.
    auto element = juce::parseXML ("<testitemclient refid='0123456789abcdef0123456789abcdef'>"
                                   "<testitem name='stored'/></testitemclient>");
    TestClient client (&list, nullptr);
    client.readXmlAttributes (*element, 0, nullptr);
    ASSERT_NE (client.getItem(), nullptr);
    EXPECT_EQ (client.getItem()->getName(), "stored");

    juce::XmlElement empty ("testitemclient");
    history.beginNewTransaction ("read");
    // The element has neither refid nor child, so reading it drops the item the client already
    // holds. The earlier read passed no history, which leaves this clearing as the only step to
    // undo.
    client.readXmlAttributes (empty, 0, &history);
    EXPECT_EQ (client.getItem(), nullptr);
    EXPECT_TRUE (history.undo());  // the clearing was recorded
    EXPECT_EQ (client.getItem()->getName(), "stored");
}

TEST (AudioItemClient, RestoreModeSixRereadsTheItemInPlace)
{
    TestItemList list;
    auto& item = list.add ("Bus");
    TestClient client (&list, nullptr);
    client.setItemDirect (&item);
    auto element = writeClient (client);
    element->getChildElement (0)->setAttribute ("gain", 9);
    // With a refid that matches no item, the reader can't find the item by id; mode 6 has to work
    // on the one the client already holds.
    element->setAttribute ("refid", "ffffffffffffffffffffffffffffffff");

    client.readXmlAttributes (*element, 6, nullptr);
    EXPECT_EQ (client.getItem(), &item);
    EXPECT_EQ (item.gain, 9);

    juce::XmlElement parent ("owner");
    element->getChildElement (0)->setAttribute ("gain", 11);
    // The parent takes ownership of the child it is given, hence a heap copy while the unique_ptr
    // keeps the original.
    parent.addChildElement (new juce::XmlElement (*element));
    // Takes the parent that holds the client's element, not the element itself. Mode 1 made
    // readXmlAttributes add a copy in the test above, but here the gain goes from 9 to 11 on the
    // same item and the list stays at 1.
    client.restoreItemFromXml (parent, 1, nullptr);
    EXPECT_EQ (item.gain, 11);
    EXPECT_EQ (list.getNumItems(), 1);
}

TEST (AudioItemClient, TypedClientOfAnotherClassKeepsTheReferenceOnly)
{
    TestItemList list;
    // Declared before the client so that it is destroyed after it, as the client refers to it. It
    // is never added to the list.
    OtherItem other;
    TestClient client (&list, nullptr);
    client.setItemDirect (&other);
    EXPECT_EQ (client.getItem(), &other);
    EXPECT_EQ (client.getTypedItem(), nullptr);
}

TEST (AudioItemClient, DefaultItemAndShowingInTheList)
{
    TestItemList list;
    auto& first = list.add ("first");
    auto& second = list.add ("second");
    AudioItemClient plain (&list, nullptr), preferring (&list, nullptr);
    preferring.setPreferredDefault (&second);

    plain.selectDefaultItem();
    preferring.selectDefaultItem();
    // Without a preferred default, the choice falls on the first item in the list.
    EXPECT_EQ (plain.getItem(), &first);
    EXPECT_EQ (preferring.getItem(), &second);

    preferring.showInList();
    EXPECT_EQ (list.getActiveClient(), &preferring);
    EXPECT_EQ (list.getFirstSelectedItem(), &second);

    // Removes the selected item, which is the one the active client refers to; the list must then
    // let go of that client as well.
    list.removeItems (nullptr);
    EXPECT_EQ (list.getActiveClient(), nullptr);

    TestItemList empty;
    AudioItemClient none (&empty, nullptr);
    none.selectDefaultItem();  // no minimum: stays empty
    EXPECT_EQ (none.getItem(), nullptr);
}

TEST (AudioItemClientItemChangeAction, FailsForAGoneClient)
{
    TestItemList list;
    auto& item = list.add ("A");
    // Held by pointer so that the client can be destroyed while the action still exists.
    auto client = std::make_unique<AudioItemClient> (&list, nullptr);
    tarq::routing::AudioItemClientItemChangeAction action (*client, &item);
    EXPECT_TRUE (action.perform());
    EXPECT_EQ (client->getItem(), &item);
    EXPECT_TRUE (action.undo());
    EXPECT_EQ (client->getItem(), nullptr);

    client.reset();
    // The action outlives its client, so both directions must notice that it is gone and report
    // failure instead of touching it.
    EXPECT_FALSE (action.perform());
    EXPECT_FALSE (action.undo());
}
