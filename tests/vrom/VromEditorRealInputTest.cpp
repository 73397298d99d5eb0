// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's editor with the test display's real pointer and keyboard: the toolbar's help
// switch and Ctrl+Alt open the callout of a documented control.
#include "Vrom/VromToolbar.h"

#include "Tarqlib/gui/DocTool.h"
#include "Tarqlib/gui/TarqFrameGUI.h"

#include "InstrumentTestRig.h"
#include "frame/PresetTestOwner.h"
#include "support/RealInput.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using test::RealInput;

// Drives the help callout of the settings button with real input events, first through the help
// switch and then through held modifiers. A help file written by the test supplies the text for
// that button and is loaded into the shared help tool before the editor opens. Both rounds run the
// same way: enter the button, wait for the callout, go to the logo and wait until the callout is
// gone. The second round needs the switch to be off and no callout open, so the steps can't be
// reordered.
TEST (VromEditorHelp, TheToolbarsHelpSwitchAndCtrlAltOpenTheCalloutOfADocumentedControl)
{
    // This comes before anything is created or emptied, so a skipped run leaves nothing behind.
    if (! RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    test::clearDataFolders();
    {
        // The inner scope destroys the instrument and its editor before the data folders are
        // emptied at the end.
        vrom::test::Instrument instrument;

        // A help entry of our own, in place of the shipped help file.
        const auto helpFile = test::getTestUserFolder().getChildFile ("toolbar-help.txt");
        ASSERT_TRUE (helpFile.replaceWithText ("#GlobalSettings/settings\nopens the settings of the instrument\n"));
        ASSERT_TRUE (gui::DocTool::getInstance()->loadHelpFile (helpFile));
        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        auto* toolbar = dynamic_cast<vrom::VromToolbar*> (editor->getToolbar());
        ASSERT_NE (toolbar, nullptr);
        auto& helpSwitch = toolbar->getHelpSwitch();
        auto& settings = toolbar->getSettingsButton();
        auto& logo = toolbar->getLogoButton();
        auto& showHelp = instrument.frame.getShowHelp();
        ASSERT_EQ (showHelp.getValue(), 0.0);

        // The switch sits left of the logo, clear of the history panel.
        EXPECT_TRUE (helpSwitch.isShowing());
        EXPECT_EQ (helpSwitch.getHeight(), toolbar->getHeight());
        EXPECT_EQ (helpSwitch.getWidth(), toolbar->getHeight());
        EXPECT_EQ (helpSwitch.getRight(), logo.getX());
        EXPECT_LE (toolbar->getHistoryPanel().getRight(), helpSwitch.getX());
        test::Snapshots::savePng (*toolbar, "vrom-toolbar-with-help-switch");

        RealInput::click (helpSwitch, helpSwitch.getLocalBounds().getCentre());
        // Real clicks arrive through the display as later events, so the value is awaited instead
        // of being read straight after the click.
        ASSERT_TRUE (RealInput::waitUntil ([&] { return showHelp.getValue() != 0.0; }));

        RealInput::moveTo (settings, settings.getLocalBounds().getCentre());
        // The second move ends two pixels right and one down from the first, so the pointer also
        // moves inside the button after entering it.
        RealInput::moveTo (settings, settings.getLocalBounds().getCentre().translated (2, 1));
        ASSERT_TRUE (RealInput::waitUntil ([&] { return editor->getHelpCallout() != nullptr; }));
        EXPECT_EQ (editor->getLastHelpTarget(), &settings);
        test::Snapshots::savePng (*editor, "vrom-editor-help-switch-callout");

        RealInput::click (helpSwitch, helpSwitch.getLocalBounds().getCentre());
        ASSERT_TRUE (RealInput::waitUntil ([&] { return showHelp.getValue() == 0.0; }));
        RealInput::moveTo (logo, logo.getLocalBounds().getCentre());
        EXPECT_TRUE (RealInput::waitUntil ([&] { return editor->getHelpCallout() == nullptr; }));

        // With the switch off, Ctrl and Alt held on the keyboard open the callout.
        RealInput::holdModifiers (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier), true);
        RealInput::moveTo (settings, settings.getLocalBounds().getCentre());
        RealInput::moveTo (settings, settings.getLocalBounds().getCentre().translated (2, 1));
        // The outcome is only stored here and checked after the keys are released, so no check
        // stands between pressing and releasing them.
        const bool opened = RealInput::waitUntil ([&] { return editor->getHelpCallout() != nullptr; });
        const auto* target = editor->getLastHelpTarget();
        RealInput::holdModifiers (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier), false);
        EXPECT_TRUE (opened);
        EXPECT_EQ (target, &settings);

        RealInput::moveTo (logo, logo.getLocalBounds().getCentre());
        EXPECT_TRUE (RealInput::waitUntil ([&] { return editor->getHelpCallout() == nullptr; }));

        RealInput::parkPointer();
        editor.reset();
        // The help tool is one shared instance that outlives this scope, so it is given its
        // product again after the test's own file.
        gui::DocTool::getInstance()->setProduct ("Vrom");
    }
    test::clearDataFolders();
}
