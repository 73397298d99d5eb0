// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "frame/PresetTestOwner.h"
#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::PresetListGUI;
using test::SyntheticInput;

namespace
{
    // Tests the preset bar against a real preset list whose state lives in the owner's value
    // string. Clicks, menu choices and drops go into the bar; the tests then read owner.value, the
    // list's snapshots and the host's undo history. Answers to menus and file dialogs are queued
    // in the scripted choices before the click and handed over by deliverPendingAnswers(), so the
    // order queue, click, deliver has to be kept. Where the bar updates by message, the loop is
    // pumped before looking.
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys rightWithAlt (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier);

    /** A preset file of the list's type in the list's user folder. */
    juce::File writePreset (frame::PresetListBase& list, const juce::String& name, const juce::String& value,
                            const juce::String& type = {})
    {
        auto file = list.getUserFolder().getChildFile (name + ".xml");
        // The folder may be missing, since SetUp clears the data folders.
        file.getParentDirectory().createDirectory();
        juce::XmlElement preset ("preset");
        // Without a type the file matches the list; a test passes another one to get a file the
        // bar must refuse.
        preset.setAttribute ("type", type.isEmpty() ? list.getListTypeName() : type);
        preset.setAttribute ("version", 1.5);
        preset.setAttribute ("presetName", name);
        preset.setAttribute ("value", value);
        preset.writeTo (file);
        return file;
    }

    class PresetBarTest : public ::testing::Test
    {
    protected:
        // Clears before as well as after, so that files left by an interrupted run cannot enter a
        // test.
        void SetUp() override       { test::clearDataFolders(); }
        void TearDown() override    { test::clearDataFolders(); }

        /** Takes one snapshot per value. */
        void takeSnapshots (std::initializer_list<const char*> values)
        {
            for (auto v : values)
            {
                // A snapshot holds the value the owner has at that moment, so it is set first.
                owner.value = v;
                list.takeSnapshot();
            }

            test::pumpMessages();
        }

        test::TestHost host { 640, 200 };
        frame::PresetList<frame::Preset> list { "Thing", "things", "Vrom" };
        // Gives the list its preset source, without which the bar hides its save and snapshot
        // parts. It takes the list by name, so it has to be declared after it.
        test::PresetOwner owner { list };
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
    };
}

TEST_F (PresetBarTest, LaysOutItsButtonsTheLabelAndTheSnapshotRow)
{
    takeSnapshots ({ "one", "two" });
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });
    test::pumpMessages();

    const auto mismatches = test::Snapshots::checkExpectation (
        bar, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("preset-bar.json"), "preset-bar-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    // Two snapshots of 24 pixels make 48, from 428 to 476, leaving one square of 24 at the right.
    EXPECT_EQ (bar.getSnapshotList().getBounds(), juce::Rectangle<int> (428, 0, 48, 24));
    EXPECT_TRUE (test::Snapshots::savePng (bar, "preset-bar").existsAsFile());
    test::Snapshots::saveDump (bar, "preset-bar");

    // Too narrow for the row: five squares take 120 of the 200 pixels and the label gets the other
    // 80.
    bar.setSize (200, 24);
    EXPECT_EQ (bar.getSnapshotList().getWidth(), 0);
    EXPECT_EQ (bar.getPresetLabel().getWidth(), 200 - 5 * 24);
    EXPECT_EQ (bar.getSnapshotButton().getX(), bar.getSaveButton().getRight());
    bar.setSize (500, 24);
    EXPECT_EQ (bar.getSnapshotList().getBounds(), juce::Rectangle<int> (428, 0, 48, 24));

    // A list without a preset source: no save, no snapshots, a label two squares wider.
    frame::PresetList<frame::Preset> plain ("Thing", "things", "Vrom");
    PresetListGUI plainBar (plain);
    host.show (plainBar, { 0, 30, 500, 24 });
    EXPECT_FALSE (plainBar.getSaveButton().isVisible());
    EXPECT_FALSE (plainBar.getSnapshotButton().isVisible());
    EXPECT_FALSE (plainBar.getSnapshotList().isVisible());
    // Two squares stand left of the label and one right: 48 + 428 = 476, where the next button
    // starts.
    EXPECT_EQ (plainBar.getPresetLabel().getBounds(), juce::Rectangle<int> (48, 0, 500 - 3 * 24, 24));
    EXPECT_EQ (plainBar.getNextButton().getX(), 500 - 24);
}

TEST_F (PresetBarTest, TheLabelIsDimWhileTheStateDiffersFromTheLastFile)
{
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });
    EXPECT_EQ (bar.getPresetLabel().getAlpha(), 1.0f);

    owner.value = "saved";
    ASSERT_NE (list.savePreset (list.getUserFolder().getChildFile ("kept.xml")), nullptr);
    test::pumpMessages();
    EXPECT_EQ (bar.getPresetLabel().getButtonText(), "kept");
    EXPECT_EQ (bar.getPresetLabel().getAlpha(), 1.0f);

    owner.value = "edited";
    // The value was set on the owner directly, so the list has to be told that its last match no
    // longer counts.
    list.invalidateMatch();
    test::pumpMessages();
    EXPECT_NEAR (bar.getPresetLabel().getAlpha(), 0.5f, 0.005f);
}

TEST_F (PresetBarTest, TheSnapshotMenuListsTheNewestFirstAndClears)
{
    takeSnapshots ({ "one", "two", "three" });
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });
    // Empties the history so that canUndo() at the end speaks for the clearing alone.
    host.history.clearUndoHistory();
    juce::StringArray times;

    // Copied before the menu is used, because clearing removes the snapshots they come from.
    for (int i = 0; i < 3; ++i)
        times.add (list.getSnapshot (i)->getStringAttribute ("time"));

    choices.chooseItem (10000);
    SyntheticInput::click (bar.getSnapshotButton(), rightButton);
    choices.deliverPendingAnswers();
    test::pumpMessages();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto& menu = choices.getRequests()[0];
    const auto texts = menu.getMenuTexts();
    ASSERT_EQ (texts.size(), 4);

    // The menu runs backwards: with i = 0 the text is "3. " and the time of snapshot 2, with i = 2
    // it is "1. " and the time of snapshot 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (texts[i], juce::String (3 - i) + ". " + times[2 - i]);

    EXPECT_EQ (texts[3], "clear");
    EXPECT_EQ (menu.findMenuEntry ("clear")->itemId, 10000);
    EXPECT_EQ (list.getNumSnapshots(), 0);
    // Clearing drops the stored snapshots and leaves the current state, last set to "three".
    EXPECT_EQ (owner.value, "three");
    EXPECT_FALSE (host.history.canUndo());
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
}

TEST_F (PresetBarTest, AChoiceWithAltDeletesTheSnapshotAndOneWithoutRecallsIt)
{
    takeSnapshots ({ "one", "two", "three" });
    owner.value = "live";
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });
    test::pumpMessages();

    // The buttons show when their snapshot was taken.
    ASSERT_EQ (bar.getSnapshotList().getNumItems(), 3);

    for (int i = 0; i < 3; ++i)
    {
        auto* button = dynamic_cast<juce::TextButton*> (bar.getSnapshotList().getItem (i));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), juce::String (i + 1));
        EXPECT_EQ (button->getTooltip(), list.getSnapshot (i)->getStringAttribute ("time"));
        EXPECT_TRUE (button->getTooltip().isNotEmpty());
    }

    // Entry 2 is the second oldest, "two". Alt deletes it and "one" and "three" close up, while
    // the live value stays.
    choices.chooseItem (2);
    SyntheticInput::click (bar.getSnapshotButton(), rightWithAlt);
    choices.deliverPendingAnswers();
    test::pumpMessages();
    ASSERT_EQ (list.getNumSnapshots(), 2);
    EXPECT_EQ (list.getSnapshot (0)->getStringAttribute ("value"), "one");
    EXPECT_EQ (list.getSnapshot (1)->getStringAttribute ("value"), "three");
    EXPECT_EQ (owner.value, "live");
    EXPECT_EQ (bar.getSnapshotList().getNumItems(), 2);

    // The same number now means "three", as the entries count by position after the deletion.
    choices.chooseItem (2);
    SyntheticInput::click (bar.getSnapshotButton(), rightButton);
    choices.deliverPendingAnswers();
    EXPECT_EQ (owner.value, "three");
    EXPECT_EQ (host.history.getUndoDescription(), "load snapshot");
    host.history.undo();
    EXPECT_EQ (owner.value, "live");

    // A click on a numbered button recalls too; with Alt it deletes.
    SyntheticInput::click (*bar.getSnapshotList().getItem (0));
    EXPECT_EQ (owner.value, "one");
    SyntheticInput::click (*bar.getSnapshotList().getItem (0), juce::ModifierKeys::altModifier);
    EXPECT_EQ (list.getNumSnapshots(), 1);

    // A plain click on the snapshot button takes one.
    SyntheticInput::click (bar.getSnapshotButton());
    EXPECT_EQ (list.getNumSnapshots(), 2);
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
}

TEST_F (PresetBarTest, LoadingPreviousAndNextAreChangePresetStepsAndCancellingChangesNothing)
{
    writePreset (list, "a", "from a");
    writePreset (list, "b", "from b");

    // The files in the list's order.
    const auto files = list.getPresetFiles();
    ASSERT_EQ (files.size(), 2);
    const juce::File first (files[0]);
    // The order is asked of the list rather than assumed, so the expected values are built from
    // the file names: "a" gives "from a".
    const auto firstValue = "from " + first.getFileNameWithoutExtension();
    const auto secondValue = "from " + juce::File (files[1]).getFileNameWithoutExtension();
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });

    choices.cancel();
    // triggerClick() only posts the click, so the loop must run before there is a request to
    // answer.
    bar.getLoadButton().triggerClick();
    test::pumpMessages();
    choices.deliverPendingAnswers();
    EXPECT_EQ (owner.value, "start");
    EXPECT_FALSE (host.history.canUndo());

    choices.chooseFile (first);
    bar.getLoadButton().triggerClick();
    test::pumpMessages();
    choices.deliverPendingAnswers();
    // The cancelled dialog counts as the first request, which puts this one at index 1.
    ASSERT_EQ (choices.getRequests().size(), 2u);
    EXPECT_EQ (choices.getRequests()[1].title, "open preset");
    EXPECT_EQ (choices.getRequests()[1].start, list.getUserFolder());
    EXPECT_EQ (choices.getRequests()[1].wildcard, "");
    EXPECT_EQ (owner.value, firstValue);
    EXPECT_EQ (host.history.getUndoDescription(), "change preset");
    test::pumpMessages();
    EXPECT_EQ (bar.getPresetLabel().getButtonText(), first.getFileNameWithoutExtension());
    // The loaded file is the first of two: there is a next one but no previous one.
    EXPECT_TRUE (bar.getNextButton().isEnabled());
    EXPECT_FALSE (bar.getPrevButton().isEnabled());

    host.history.undo();
    EXPECT_EQ (owner.value, "start");
    host.history.redo();
    EXPECT_EQ (owner.value, firstValue);

    bar.getNextButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (owner.value, secondValue);
    EXPECT_EQ (host.history.getUndoDescription(), "change preset");
    EXPECT_TRUE (bar.getPrevButton().isEnabled());

    bar.getPrevButton().triggerClick();
    test::pumpMessages();
    EXPECT_EQ (owner.value, firstValue);
    // Takes back the step to the previous preset alone, so the second file's value returns and not
    // the starting one.
    host.history.undo();
    EXPECT_EQ (owner.value, secondValue);
}

TEST_F (PresetBarTest, TakesLibraryPresetsOfItsTypeOnly)
{
    const auto mine = writePreset (list, "mine", "dropped");
    const auto other = writePreset (list, "other", "foreign", "Other");
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });

    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    const juce::DragAndDropTarget::SourceDetails details (gui::DragDescriptions::payload, &payload, { 100, 10 });

    payload.clear();
    test::TestLibraryItem foreign ("Other", other.getFullPathName());
    payload.addLibraryItem (foreign);
    EXPECT_FALSE (bar.isInterestedInDragSource (details));

    payload.clear();
    test::TestLibraryItem ours ("Thing", mine.getFullPathName());
    payload.addLibraryItem (ours);
    // The drop is called by hand below, so the bar's consent, which normally comes first, is
    // checked explicitly.
    ASSERT_TRUE (bar.isInterestedInDragSource (details));
    bar.itemDropped (details);
    EXPECT_EQ (owner.value, "dropped");
    EXPECT_EQ (host.history.getUndoDescription(), "load preset");
    payload.clear();
}

TEST_F (PresetBarTest, DraggingTheBarCarriesTheList)
{
    PresetListGUI bar (list);
    host.show (bar, { 0, 0, 500, 24 });
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    payload.clear();

    SyntheticInput::press (bar.getPresetLabel(), { 100.0f, 12.0f });
    // The drag runs in two moves with the button held, and its effects are checked before the
    // release ends it.
    SyntheticInput::drag (bar.getPresetLabel(), { 110.0f, 14.0f });
    SyntheticInput::drag (bar.getPresetLabel(), { 140.0f, 60.0f });

    EXPECT_TRUE (host.isDragAndDropActive());
    EXPECT_EQ (payload.getFirstDraggedObject<frame::PresetListBase>(), &list);
    EXPECT_EQ (payload.getHistory(), &host.history);
    // The press was on the label, but the bar is named as the source.
    EXPECT_EQ (payload.getSourceComponent(), &bar);

    SyntheticInput::release (bar.getPresetLabel(), { 140.0f, 60.0f });
    // Lets the drag finish before the bar goes out of scope.
    test::pumpMessages (100);
    payload.clear();
}
