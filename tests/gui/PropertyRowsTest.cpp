// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/FilePropertyComponent.h"
#include "Tarqlib/gui/PresetPropertyComp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "frame/PresetTestOwner.h"
#include "support/SyntheticInput.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

// The row and the scripted choices meet only through the service that the scope makes current: a
// click files a request there, the delivered answer goes into the value, and the field and the
// recent list follow. The scope is declared after the choices, so it ends while they still live.
TEST (FilePropertyComponent, PicksThroughTheServiceIntoTheSharedValueAndKeepsRecentFilesOnce)
{
    test::TestHost host;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    juce::Value path { juce::var (juce::String()) };
    gui::FilePropertyComponent row ("path", path, false, "*.wav", ".wav", "select target file");
    host.show (row, { 10, 10, 400, 25 });

    EXPECT_EQ (row.getName(), "path");
    EXPECT_EQ (row.getPreferredHeight(), 25);
    // The value holds an empty string, so the field shows the last constructor argument in place
    // of a path.
    EXPECT_EQ (row.getShownText(), "select target file");
    EXPECT_TRUE (row.getRecentlyUsedFiles().isEmpty());

    const auto folder = test::getTestUserFolder();
    // The answer ends in .aif but the row was built with ".wav". The value checked below is
    // Kick.wav, so the extension is replaced, not appended.
    choices.chooseFile (folder.getChildFile ("Kick.aif"));
    test::SyntheticInput::click (row.getBrowseButton());
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].kind, gui::ScriptedUserChoices::RequestKind::saveFile);
    EXPECT_EQ (choices.getRequests()[0].wildcard, "*.wav");
    EXPECT_EQ (choices.getRequests()[0].start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_FALSE (choices.getRequests()[0].folders);

    const auto kick = folder.getChildFile ("Kick.wav");
    EXPECT_EQ (path.toString(), kick.getFullPathName());
    EXPECT_EQ (row.getShownText(), kick.getFullPathName());

    // The same path again, another one, and the first once more: each once, the latest first.
    const auto snare = folder.getChildFile ("Snare.wav");

    // Kick is already in the list from the first pick, so the rounds leave [kick], [snare, kick]
    // and [kick, snare]: a file picked again moves to the front.
    for (auto file : { kick, snare, kick })
    {
        choices.chooseFile (file);
        test::SyntheticInput::click (row.getBrowseButton());
        choices.deliverPendingAnswers();
    }

    EXPECT_EQ (row.getRecentlyUsedFiles(), juce::StringArray (kick.getFullPathName(), snare.getFullPathName()));
    EXPECT_EQ (choices.getRequests().back().start, snare);     // it starts at the file shown
    EXPECT_EQ (row.getFileBox().getNumItems(), 2);

    // A path typed into the field.
    row.getFileBox().setText (snare.getFullPathName(), juce::sendNotificationSync);
    // The synchronous notification has the change handled inside setText, so the value can be read
    // without running the message loop.
    EXPECT_EQ (path.toString(), snare.getFullPathName());
    EXPECT_EQ (row.getRecentlyUsedFiles()[0], snare.getFullPathName());
}

TEST (FilePropertyComponent, StartsFromTheValueAndAsksForFoldersWhenItChoosesOne)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    const auto start = test::getTestUserFolder().getChildFile ("take.wav");
    // The path is there before the row exists, so the row has to read it when built and not only
    // follow later changes.
    juce::Value path { juce::var (start.getFullPathName()) };
    gui::FilePropertyComponent row ("folder", path, true, {}, {}, "none");
    EXPECT_EQ (row.getShownText(), start.getFullPathName());

    choices.chooseFile (test::getTestUserFolder());
    // triggerClick only posts the click, so the loop must run before the request is made.
    row.getBrowseButton().triggerClick();
    test::pumpMessages();
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_TRUE (choices.getRequests()[0].folders);
    EXPECT_EQ (choices.getRequests()[0].start, start);
    EXPECT_EQ (path.toString(), test::getTestUserFolder().getFullPathName());
}

TEST (PresetPropertyComp, IsNamedAfterTheListsTypeAndShowsItsPresetBar)
{
    test::clearDataFolders();
    test::TestHost host;
    frame::PresetList<frame::Preset> presets ("VromPad", "pad", "Vrom");
    // The row's bar keeps a pointer to the list, as checked below, so the list is declared first
    // and outlives both owner and row.
    test::PresetOwner owner (presets);
    gui::PresetPropertyComp row (presets);
    host.show (row, { 10, 10, 500, 25 });

    EXPECT_EQ (row.getName(), "VromPad");
    EXPECT_EQ (row.getPreferredHeight(), 25);
    EXPECT_EQ (row.getPresetBar().getPresetList(), &presets);
    EXPECT_EQ (row.getPresetBar().getParentComponent(), &row);
    // isShowing needs each parent to be visible too, up to a window on the desktop, hence the
    // host.
    EXPECT_TRUE (row.getPresetBar().isShowing());
    EXPECT_GT (row.getPresetBar().getWidth(), 0);
    EXPECT_TRUE (row.getPresetBar().getSaveButton().isVisible());
}
