// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "routing/AudioItemTestTypes.h"

#include <gtest/gtest.h>

using tarq::core::TarqHistory;
using tarq::gui::ScriptedUserChoices;
using tarq::gui::ScopedUserChoices;
using tarq::routing::AudioItem;
using tarq::routing::AudioItemClient;
using tarq::test::TestDrag;
using tarq::test::TestItem;
using tarq::test::TestItemList;
using tarq::test::TestLibraryItem;

using tarq::test::attributeNames;

namespace
{
}

// The state of an item that was neither configured nor put in a list. Many tests here start from
// it and set just what they need.
TEST (AudioItem, StartsAudibleEnabledUnlockedAndListless)
{
    TestItem item;
    EXPECT_TRUE (item.isAudible());
    EXPECT_TRUE (item.isEnabled());
    EXPECT_FALSE (item.isMuted());
    EXPECT_FALSE (item.isMarked());
    EXPECT_TRUE (item.isRemovable());
    EXPECT_EQ (item.getAudioItemList(), nullptr);
    EXPECT_EQ (item.getLockedParameter().getName(), "locked");
    EXPECT_EQ (item.getLockedParameter().getDisplayText(), "lock");
    EXPECT_EQ (item.getContextName(), "audioitem");
    EXPECT_EQ (item.getIconName(), "star");
    EXPECT_EQ (item.createComponent(), nullptr);  // no editor installed its row maker
}

// The lock parameter works as a switch: at 1.0 the item is not removable and removeItems passes
// over it, while "go" is taken out. Back at 0.0 it can be removed again.
TEST (AudioItem, LockedItemIsNotRemovedWithTheOthers)
{
    TestItemList list;
    auto& keep = list.add ("keep");
    list.add ("go");
    keep.getLockedParameter().setValue (1.0);
    EXPECT_FALSE (keep.isRemovable());

    list.removeItems (nullptr);
    EXPECT_EQ (list.names(), "keep");

    keep.getLockedParameter().setValue (0.0);
    EXPECT_TRUE (keep.isRemovable());
}

// Attributes keep the order in which they are set. TestItem lets AudioItem write first and then
// adds its own, so "gain" comes last.
TEST (AudioItem, XmlAttributesInOrderAndReadBack)
{
    TestItem item ("Kick");
    item.setMuted (true);
    juce::XmlElement parent ("p");
    item.addToXml (parent, 0);
    auto* e = parent.getFirstChildElement();

    EXPECT_EQ (e->getTagName(), "testitem");
    EXPECT_EQ (attributeNames (*e), juce::StringArray ({ "type", "id", "muted", "soloed", "name", "gain" }));
    EXPECT_EQ (e->getStringAttribute ("type"), "testitem");
    EXPECT_EQ (e->getStringAttribute ("muted"), "1");
    // The lock is written only when it is set, so an unlocked item has no such attribute.
    EXPECT_FALSE (e->hasAttribute ("locked"));

    TestItem other ("Other");
    // Has no "type", "name", "muted" or "gain", to show what a reader does with gaps. The id and
    // the solo state are taken over, while the name and the mute state stay as they were.
    juce::XmlElement noName ("testitem");
    noName.setAttribute ("id", item.getIdText());
    noName.setAttribute ("soloed", 1);
    other.readXmlAttributes (noName, 0, nullptr);
    EXPECT_EQ (other.getName(), "Other");  // a missing name keeps the current one
    EXPECT_EQ (other.getId(), item.getId());
    EXPECT_TRUE (other.isSoloed());
    EXPECT_FALSE (other.isMuted());
}

// The copy takes over the gain of 7 and the mute state, but must differ in name and id, as two
// items in one list could not be told apart by a shared id.
TEST (AudioItem, DuplicateAddsANamedCopyWithAFreshIdAsOneUndoStep)
{
    TestItemList list;
    TarqHistory history;
    auto& original = list.add ("Snare");
    original.gain = 7;
    original.setMuted (true);

    history.beginNewTransaction ("duplicate");
    auto* copy = dynamic_cast<TestItem*> (original.duplicate (nullptr, &history));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getName(), "Snare copy");
    EXPECT_NE (copy->getId(), original.getId());
    EXPECT_EQ (copy->gain, 7);
    EXPECT_TRUE (copy->isMuted());
    EXPECT_EQ (list.names(), "Snare Snare copy");

    // Undo and redo cover the whole duplication as one step: the copy goes and comes back, and the
    // original stays in place both times.
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (list.names(), "Snare");
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (list.names(), "Snare Snare copy");

    TestItem loose;
    EXPECT_EQ (loose.duplicate (nullptr, nullptr), nullptr);  // no list to add to
}

// The preset has the same tag and attributes as the item's element in a list, "gain" included, so
// it can be read back as an item of this class.
TEST (AudioItem, PresetIsTheItemsOwnElement)
{
    TestItem item ("Hat");
    item.gain = 3;
    auto preset = item.createPreset (nullptr, 1);
    EXPECT_EQ (preset->getTagName(), "testitem");
    EXPECT_EQ (preset->getStringAttribute ("type"), "testitem");
    EXPECT_EQ (preset->getStringAttribute ("name"), "Hat");
    EXPECT_EQ (preset->getIntAttribute ("gain"), 3);
    EXPECT_EQ (item.getPresetName(), "Hat");
}

TEST (AudioItem, SetEnabledTellsTheListOnlyOfChanges)
{
    TestItemList list;
    auto& a = list.add ("A");
    // Adding the item may already have reported a state change, so the test compares with the
    // count at this point instead of with zero.
    const int before = list.stateChanges;

    // The item is enabled from the start, so setting it again must not reach the list. Only the
    // real change below raises the count, by one.
    a.setEnabled (true);
    EXPECT_EQ (list.stateChanges, before);
    a.setEnabled (false);
    EXPECT_EQ (list.stateChanges, before + 1);
    EXPECT_EQ (list.activeNames(), "");
}

// Follows two items through the counters. "early" is prepared by the list's own prepareToPlay,
// "late" at its insertion, with the 48000 and 256 that the list remembers.
TEST (AudioItem, PreparedWhenInsertedIntoAPreparedListAndReleasedInTheTrash)
{
    TestItemList list;
    TarqHistory history;
    auto& early = list.add ("early");
    EXPECT_EQ (early.prepareCount, 0);  // the list has no rate yet

    list.prepareToPlay (48000.0, 256);
    EXPECT_EQ (early.prepareCount, 1);
    auto& late = list.add ("late");
    EXPECT_EQ (late.preparedRate, 48000.0);
    EXPECT_EQ (late.preparedBlockSize, 256);

    late.moveToTrash (&history);
    // An item in the trash gives up its resources although it is not deleted, so it has to be
    // prepared afresh when it returns: that makes 2 for "late", once at insertion and once at the
    // undo.
    EXPECT_EQ (late.releaseCount, 1);
    EXPECT_EQ (late.getAudioItemList(), &list);  // it remembers where it came from

    history.undo();
    EXPECT_EQ (late.prepareCount, 2);
    EXPECT_EQ (list.names(), "early late");

    list.releaseResources();
    EXPECT_EQ (early.releaseCount, 1);
}

TEST (AudioItem, ItemComingBackFromTheTrashIsSelectedAgain)
{
    TestItemList list;
    TarqHistory history;
    list.add ("A");
    auto& b = list.add ("B");
    // The item is selected before the removal. The trash drops it from the selection, and undo has
    // to restore that along with its place in the list.
    b.selectInOwnerList();

    history.beginNewTransaction ("remove");
    b.moveToTrash (&history);
    EXPECT_FALSE (list.getSelection().isSelected (&b));

    history.undo();
    EXPECT_EQ (list.getFirstSelectedItem(), &b);
}

//==============================================================================
class AudioItemDrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.add ("first");
        // The target sits between two others, so the names tell a replacement in its place from
        // one at the end.
        target = &list.add ("target");
        list.add ("last");
        client = std::make_unique<AudioItemClient> (&list, nullptr);
        // Points the client at the target, so that the tests can see what a replacement and its
        // undo do to a user of the item.
        client->setItemDirect (target);
        drag.history = &history;
    }

    void TearDown() override
    {
        client.reset();
        tarq::test::getItemTestFolder().deleteRecursively();
    }

    // Runs a complete drop of one library item on the target. The default kind matches the target,
    // so whatever goes wrong with the file shows up on loading, not when the drag is judged.
    void dropFile (const juce::File& file, const juce::String& kind = "testitem")
    {
        TestLibraryItem libraryItem (kind, file.getFullPathName());
        drag.objects.add (&libraryItem);
        drag.dropOn (*target);
        // The drag keeps plain pointers and libraryItem ends with this function, so a pointer left
        // here would dangle in the next drop.
        drag.objects.clear();
    }

    ScriptedUserChoices choices;
    ScopedUserChoices scope { choices };
    TestItemList list;
    TarqHistory history;
    TestItem* target = nullptr;
    std::unique_ptr<AudioItemClient> client;
    TestDrag drag;
};

TEST_F (AudioItemDrop, GoodPresetReplacesTheItemInOneUndoStep)
{
    // Gives the preset a fixed id so that the test can prove it is not adopted. Reading attributes
    // into an existing item does take over the id; loading a preset by a drop must not.
    const auto file = tarq::test::writeTestFile ("good.xml",
        "<testitem type='testitem' id='00112233445566778899aabbccddeeff' name='loaded' gain='5'/>");
    dropFile (file);

    EXPECT_EQ (list.names(), "first last loaded");  // the replacement sits at the end
    EXPECT_EQ (history.getUndoDescription(), "replace target");
    // The client does not move on to the replacement: it is left without an item, and undo gives
    // it back the original target.
    EXPECT_EQ (client->getItem(), nullptr);
    auto* loaded = dynamic_cast<TestItem*> (list.getAudioItem (2));
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->gain, 5);
    EXPECT_NE (loaded->getIdText(), "00112233445566778899aabbccddeeff");  // copies never share an identity

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (list.names(), "first target last");
    EXPECT_EQ (client->getItem(), target);
    // A successful load asks and reports nothing.
    EXPECT_TRUE (choices.getRequests().empty());
}

TEST_F (AudioItemDrop, BadFilesChangeNothingAndTellTheUser)
{
    struct Case { const char* name; juce::File file; };
    // Each case fails at a different point: the first file does not exist, the second has a tag
    // that is not closed, the third is plain text, and the last is well-formed but its tag makes
    // no item.
    const Case cases[] = {
        { "missing", tarq::test::getItemTestFolder().getChildFile ("nothing.xml") },
        { "malformed", tarq::test::writeTestFile ("broken.xml", "<testitem><gain></testitem>") },
        { "not xml", tarq::test::writeTestFile ("text.xml", "this is not xml") },
        { "no item", tarq::test::writeTestFile ("foreign.xml", "<something/>") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        choices.clearRequests();
        dropFile (c.file);

        EXPECT_EQ (list.names(), "first target last");
        EXPECT_EQ (client->getItem(), target);
        // A failed load must not leave an empty undo step behind, which the user would have to
        // undo without seeing an effect.
        EXPECT_FALSE (history.canUndo());
        ASSERT_EQ (choices.getRequests().size(), 1u);
        EXPECT_EQ (choices.getRequests()[0].kind, ScriptedUserChoices::RequestKind::message);
        EXPECT_TRUE (choices.getRequests()[0].text.contains ("target is unchanged"));
    }
}

// The kind of the library item decides, not the file: both items here name the same valid file,
// and only the one with the foreign kind is refused.
TEST_F (AudioItemDrop, OnlyPresetsOfTheItemsKindAreTaken)
{
    const auto file = tarq::test::writeTestFile ("other.xml", "<testitem name='loaded'/>");
    TestLibraryItem pad ("vrompad", file.getFullPathName());
    drag.objects.add (&pad);
    EXPECT_FALSE (target->isInterestedInDrag (drag));
    EXPECT_FALSE (target->canHandle (pad));

    // Kinds are compared without regard to case, so "TestItem" matches "testitem".
    TestLibraryItem same ("TestItem", file.getFullPathName());
    EXPECT_TRUE (target->canHandle (same));
    // The foreign item is still in the drag. One usable object among several is enough to make the
    // target interested.
    drag.objects.add (&same);
    EXPECT_TRUE (target->isInterestedInDrag (drag));

    drag.history = nullptr;  // nowhere to keep the replaced item for undo: nothing happens
    // Calls the drop directly, because dropOn would first ask whether the target is interested.
    target->itemDropped (0, 0, drag);
    EXPECT_EQ (list.names(), "first target last");
}
