// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/frame/PresetChange.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "frame/PresetTestOwner.h"

#include <gtest/gtest.h>

#include <regex>

using tarq::core::TarqHistory;
using tarq::frame::Preset;
using tarq::frame::PresetList;
using tarq::frame::PresetListBase;
using tarq::test::PresetOwner;

using tarq::test::attributeNames;

namespace
{
    // The owner takes its state from "value" and the list its label from "presetName", so giving
    // both the same text lets one string check either. With no file argument the path is empty.
    std::unique_ptr<Preset> presetWithValue (const juce::String& value, const juce::String& file = {})
    {
        auto p = std::make_unique<Preset> ("Thing", 1.5);
        p->setAttribute ("value", value);
        p->setAttribute ("presetName", value);
        p->setFile (file);
        return p;
    }

    // addToXml() adds its element to a parent that deletes its children when this function
    // returns, so the caller gets a deep copy. The list has to add an element, as the first child
    // is dereferenced.
    std::unique_ptr<juce::XmlElement> writeList (PresetListBase& list)
    {
        juce::XmlElement parent ("state");
        list.addToXml (parent, 0);
        return std::make_unique<juce::XmlElement> (*parent.getFirstChildElement());
    }


    // Every test gets a new list. It is constructed before SetUp() empties the data folders, so a
    // test writes its preset files in its own body. Emptying at both ends keeps files left by an
    // interrupted run out of the next test.
    class PresetListTest : public ::testing::Test
    {
    protected:
        void SetUp() override       { tarq::test::clearDataFolders(); }
        void TearDown() override    { tarq::test::clearDataFolders(); }

        PresetList<Preset> list { "Thing", "things", "Vrom" };
    };

    /** An XmlAble listener that relies on the listener's default: reading the element. */
    class Knob : public tarq::core::XmlAble,
                 public tarq::frame::PresetListListener
    {
        TARQ_XMLABLE (Knob)

    public:
        void readXmlAttributes (const juce::XmlElement& e, int, TarqHistory*) override  { value = e.getStringAttribute ("value"); }
        void writeXmlAttributes (juce::XmlElement& e, int) override                     { e.setAttribute ("value", value); }

        juce::String value;
    };
}

// The owner's createPreset() sets no "presetName", so the placeholder is the list's own, used
// while no preset has been chosen. The value "live" shows that the state is asked from the source
// when writing.
TEST_F (PresetListTest, ElementHoldsTheLiveStateWithThePlaceholderNameAndEndsWithSnapshots)
{
    PresetList<Preset> product ("Vrom", "Vrom/presets");
    PresetOwner owner (product);
    owner.value = "live";

    const auto e = writeList (product);
    EXPECT_EQ (e->getTagName(), "presetlistbase");
    EXPECT_EQ (attributeNames (*e), juce::StringArray ({ "type", "id", "lastfile" }));
    EXPECT_EQ (e->getStringAttribute ("type"), "Vrom");
    EXPECT_EQ (e->getStringAttribute ("id"), product.getIdText());
    EXPECT_EQ (e->getStringAttribute ("lastfile"), "");
    ASSERT_EQ (e->getNumChildElements(), 2);
    EXPECT_EQ (e->getChildElement (0)->getStringAttribute ("presetName"), "(select Vrom preset)");
    EXPECT_EQ (e->getChildElement (0)->getStringAttribute ("value"), "live");
    EXPECT_EQ (e->getChildElement (1)->getTagName(), "snapshots");
    EXPECT_EQ (e->getChildElement (1)->getNumChildElements(), 0);
}

// With neither a source nor a current preset, "snapshots" is the first and only child. A chosen
// preset is written before it, so the first child's position alone does not tell whether it holds
// a state.
TEST_F (PresetListTest, WithoutASourceTheElementCarriesTheCurrentPresetOrNoState)
{
    auto e = writeList (list);
    ASSERT_EQ (e->getNumChildElements(), 1);
    EXPECT_EQ (e->getFirstChildElement()->getTagName(), "snapshots");

    list.setCurrentPreset (presetWithValue ("chosen"), nullptr, 1);
    e = writeList (list);
    ASSERT_EQ (e->getNumChildElements(), 2);
    EXPECT_EQ (e->getFirstChildElement()->getStringAttribute ("value"), "chosen");
    EXPECT_EQ (list.getCurrentPresetLabel(), "chosen");
}

TEST_F (PresetListTest, ReadingTheElementRestoresStateCurrentPresetLastFileAndSnapshots)
{
    PresetOwner owner (list);
    owner.value = "saved";
    list.takeSnapshot();
    owner.value = "later";
    list.takeSnapshot();
    list.setCurrentPreset (presetWithValue ("later", "/presets/later.xml"), nullptr, 1);
    const auto e = writeList (list);

    PresetList<Preset> other ("Thing", "things", "Vrom");
    PresetOwner otherOwner (other);
    juce::XmlElement parent ("state");
    // The parent takes ownership of its child, hence the copy. restoreFromXml() looks for the
    // list's element inside a parent, whereas readXmlAttributes() is given the element itself.
    parent.addChildElement (new juce::XmlElement (*e));
    other.restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (other.getIdText(), list.getIdText());
    EXPECT_EQ (otherOwner.value, "later");
    EXPECT_EQ (otherOwner.modes, juce::Array<int> ({ 0 }));
    EXPECT_EQ (other.getCurrentPresetLabel(), "later");
    EXPECT_EQ (other.getLastFile(), "/presets/later.xml");
    ASSERT_EQ (other.getNumSnapshots(), 2);
    EXPECT_EQ (other.getSnapshot (0)->getStringAttribute ("value"), "saved");
    EXPECT_EQ (other.getSnapshot (1)->getStringAttribute ("value"), "later");
}

// In the first row the element itself is applied and its one snapshot replaces the three. In the
// second the search passes x (other type) and other, then takes PresetList; with no snapshots
// child there, the three stay. An empty snapshots child, unlike a missing one, leaves 0.
TEST_F (PresetListTest, FindsItsElementByExactTypeOrInAFollowingPresetListSibling)
{
    PresetOwner owner (list);

    struct Case { const char* name; const char* xml; const char* value; int snapshots; };
    const Case cases[] = {
        // "thing" is not "Thing": no list element, so the element itself is the preset.
        { "type differs in case", "<s><presetlistbase type='thing' value='itself'><snapshots><a/></snapshots></presetlistbase></s>", "itself", 1 },
        { "presetlist sibling", "<s><x type='Other' value='no'/><other/><PresetList type='Thing'><preset value='sibling'/></PresetList></s>", "sibling", 3 },
        { "no snapshots child keeps them", "<s><presetlistbase type='Thing'><preset value='kept'/></presetlistbase></s>", "kept", 3 },
        { "empty snapshots child clears them", "<s><presetlistbase type='Thing'><preset value='clear'/><snapshots/></presetlistbase></s>", "clear", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.clearSnapshots();

        for (int i = 0; i < 3; ++i)
            list.takeSnapshot();

        const auto parent = juce::parseXML (c.xml);
        // Only the first child is passed, but the search may move on to its siblings, so the
        // parent that owns them must stay alive.
        list.readXmlAttributes (*parent->getFirstChildElement(), 1, nullptr);
        EXPECT_EQ (owner.value, c.value);
        EXPECT_EQ (list.getNumSnapshots(), c.snapshots);
    }
}

// With no state written, "snapshots" is the first child. Taken by position, it would be applied as
// a preset and become the current one; instead the owner, still a listener, hears nothing and only
// the snapshot list is filled.
TEST_F (PresetListTest, AListWrittenWithoutStateDoesNotApplyItsSnapshotsAsAPreset)
{
    PresetOwner owner (list, false);
    list.setPresetSource (&owner);
    owner.value = "snap";
    list.takeSnapshot();
    list.setPresetSource (nullptr);

    const auto e = writeList (list);
    ASSERT_EQ (e->getFirstChildElement()->getTagName(), "snapshots");
    owner.told.clear();
    list.readXmlAttributes (*e, 1, nullptr);

    EXPECT_TRUE (owner.told.isEmpty());
    EXPECT_EQ (list.getCurrentPreset(), nullptr);
    ASSERT_EQ (list.getNumSnapshots(), 1);
    EXPECT_EQ (list.getSnapshot (0)->getStringAttribute ("value"), "snap");
}

TEST_F (PresetListTest, SnapshotsAreTakenRecalledAndClearedAndBadIndicesDoNothing)
{
    juce::StringArray log;
    PresetOwner first (list, true, &log, "first");
    PresetOwner second (list, false, &log, "second");
    first.value = "one";
    tarq::test::ChangeCounter changes (list);
    list.takeSnapshot();
    EXPECT_EQ (changes.pumpAndCount(), 1);
    first.value = "two";
    list.takeSnapshot();

    ASSERT_EQ (list.getNumSnapshots(), 2);
    const std::string time = list.getSnapshot (0)->getStringAttribute ("time").toStdString();
    EXPECT_TRUE (std::regex_match (time, std::regex ("(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9][ap]m"))) << time;

    list.setCurrentPreset (presetWithValue ("current", "/p/current.xml"), nullptr, 1);
    log.clear();
    // Delivers the messages still pending from the second snapshot and the chosen preset, so that
    // the count saved next is a settled baseline.
    changes.pumpAndCount();
    const int changesBefore = changes.count;
    // Recalling gives the snapshot to the listeners, the last added first, but does not make it
    // the current preset: the value goes back to "one" while label, last file and change count
    // stay.
    list.recallSnapshot (0, nullptr);

    EXPECT_EQ (log, juce::StringArray ({ "second", "first" }));
    EXPECT_EQ (first.value, "one");
    EXPECT_EQ (first.modes.getLast(), 1);
    EXPECT_EQ (list.getCurrentPresetLabel(), "current");
    EXPECT_EQ (list.getLastFile(), "/p/current.xml");
    EXPECT_EQ (changes.pumpAndCount(), changesBefore);

    for (int bad : { -1, 2, 100 })
    {
        SCOPED_TRACE (bad);
        log.clear();
        list.recallSnapshot (bad, nullptr);
        EXPECT_TRUE (log.isEmpty());
    }

    // Index 5 is out of range and changes nothing; removing 0 then moves "two" down to index 0.
    // Unlike taking a snapshot, removing and clearing send no change message, as the last count
    // shows.
    list.removeSnapshot (5);
    list.removeSnapshot (0);
    ASSERT_EQ (list.getNumSnapshots(), 1);
    EXPECT_EQ (list.getSnapshot (0)->getStringAttribute ("value"), "two");
    list.clearSnapshots();
    EXPECT_EQ (list.getNumSnapshots(), 0);
    EXPECT_EQ (changes.pumpAndCount(), changesBefore);
}

// getPresetSource() falls back to a listener that is also a source, but takeSnapshot() needs one
// set through setPresetSource(), which an owner constructed with false does not call.
TEST_F (PresetListTest, SnapshotsNeedTheSetSourceNotAListenerThatIsOne)
{
    PresetOwner listenerOnly (list, false);
    EXPECT_EQ (list.getPresetSource(), &listenerOnly);  // saving and the match test may use it
    list.takeSnapshot();
    EXPECT_EQ (list.getNumSnapshots(), 0);
}

// Hour 0 becomes 12am, 12 stays 12pm and 15 becomes 3pm. Minutes and seconds are padded to two
// digits, the hour is not. juce::Time counts months from 0, so 2 is March.
TEST_F (PresetListTest, SnapshotTimesUseTheTwelveHourClock)
{
    struct Case { int h, m, s; const char* text; };

    for (auto c : { Case { 0, 5, 9, "12:05:09am" }, Case { 15, 4, 5, "3:04:05pm" },
                    Case { 12, 0, 0, "12:00:00pm" }, Case { 23, 59, 59, "11:59:59pm" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (PresetListBase::formatSnapshotTime (juce::Time (2024, 2, 3, c.h, c.m, c.s)), c.text);
    }
}

// b refuses presets, so it is neither logged nor changed and keeps "start". c was added after a
// and is therefore told before it.
TEST_F (PresetListTest, ChoosingAPresetTellsAcceptingListenersLastAddedFirst)
{
    juce::StringArray log;
    PresetOwner a (list, true, &log, "a");
    PresetOwner b (list, false, &log, "b");
    PresetOwner c (list, false, &log, "c");
    b.isAccepting = false;
    tarq::test::ChangeCounter changes (list);

    const auto* element = list.setCurrentPreset (presetWithValue ("x", "/p/x.xml"), nullptr, 1);

    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element, list.getCurrentPreset());
    EXPECT_EQ (log, juce::StringArray ({ "c", "a" }));
    EXPECT_EQ (a.value, "x");
    EXPECT_EQ (b.value, "start");
    EXPECT_EQ (list.getLastFile(), "/p/x.xml");
    EXPECT_EQ (changes.pumpAndCount(), 1);

    // A preset without a file empties the last file instead of leaving the previous path there.
    list.setCurrentPreset (presetWithValue ("y"), nullptr, 1);
    EXPECT_EQ (list.getLastFile(), "");
    EXPECT_EQ (list.setCurrentPreset (nullptr, nullptr, 1), nullptr);
}

TEST_F (PresetListTest, AnXmlAbleListenerReadsTheElementByDefault)
{
    Knob knob;
    list.addListener (&knob);
    list.setCurrentPreset (presetWithValue ("knob"), nullptr, 1);
    EXPECT_EQ (knob.value, "knob");
    // The fixture's list outlives the local knob, so the knob is unregistered before it is
    // destroyed.
    list.removeListener (&knob);
}

TEST_F (PresetListTest, APresetChangeIsUndoneAndRedoneWithTheOwnersState)
{
    TarqHistory history;
    PresetOwner owner (list);
    list.setCurrentPreset (presetWithValue ("first", "/p/first.xml"), nullptr, 1);

    history.beginNewTransaction ("change preset");
    // One transaction holds both the list's own change and the ValueChange that the owner records
    // in presetChanged(), so a single undo() reverts label, last file and value together.
    list.setCurrentPreset (presetWithValue ("second", "/p/second.xml"), &history, 1);
    EXPECT_EQ (owner.value, "second");
    EXPECT_EQ (list.getCurrentPresetLabel(), "second");
    EXPECT_EQ (history.getUndoDescription(), "change preset");

    owner.told.clear();
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (owner.value, "first");
    EXPECT_EQ (list.getCurrentPresetLabel(), "first");
    EXPECT_EQ (list.getLastFile(), "/p/first.xml");   // navigation goes on from the preset shown
    // The old value came back through the recorded ValueChange, not through another call of
    // presetChanged(): undoing does not tell the listeners.
    EXPECT_TRUE (owner.told.isEmpty());

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (owner.value, "second");
    EXPECT_EQ (list.getCurrentPresetLabel(), "second");
    EXPECT_EQ (list.getLastFile(), "/p/second.xml");
    EXPECT_EQ (list.getCurrentPreset()->getFile(), "/p/second.xml");
}

// A history can outlive the list its actions refer to, so both kinds of action have to notice this
// and return false without using the list.
TEST_F (PresetListTest, ActionsDoNothingOnceTheirListIsGone)
{
    auto gone = std::make_unique<PresetList<Preset>> ("Thing", "things");
    tarq::frame::PresetChange change (*gone, presetWithValue ("x"));
    PresetListBase::UndoablePresetChange load (*gone, "/p/x.xml");
    gone.reset();

    EXPECT_FALSE (change.perform());
    EXPECT_FALSE (change.undo());
    EXPECT_FALSE (load.perform());
    EXPECT_FALSE (load.undo());
}

TEST_F (PresetListTest, UndoableLoadingRestoresStateAndSnapshotsOfThatMoment)
{
    tarq::gui::ScriptedUserChoices choices;
    tarq::gui::ScopedUserChoices scope (choices);
    TarqHistory history;
    PresetOwner owner (list);
    owner.value = "before";
    list.takeSnapshot();
    const auto file = tarq::test::writePresetFile (list.getUserFolder().getChildFile ("loaded.xml"), "Thing", "loaded", "fromfile");

    history.beginNewTransaction ("change preset");
    ASSERT_TRUE (history.perform (new PresetListBase::UndoablePresetChange (list, file.getFullPathName())));
    EXPECT_EQ (owner.value, "fromfile");
    EXPECT_EQ (list.getCurrentPresetLabel(), "loaded");
    EXPECT_EQ (list.getLastFile(), file.getFullPathName());
    // This is done outside the history. Undoing the load still brings back one snapshot, because
    // the action restores the snapshots as they were when it was performed.
    list.clearSnapshots();

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (owner.value, "before");
    EXPECT_EQ (list.getNumSnapshots(), 1);
    EXPECT_EQ (list.getLastFile(), "");
    EXPECT_TRUE (choices.getRequests().empty());
}
