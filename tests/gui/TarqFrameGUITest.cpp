// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/CompPopup.h"
#include "Tarqlib/gui/DocTool.h"
#include "Tarqlib/gui/FrameToolbar.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "frame/FrameTestProduct.h"
#include "frame/PresetTestOwner.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::TarqFrameGUI;
using gui::TarqCommandTarget;

namespace
{
    using test::CountingAction;

    // The fixture behind the editor tests: a frame with a test product, an editor that a test
    // opens when it needs one, and scripted answers in place of dialogs. A test usually opens the
    // editor, sends a command or synthetic mouse input, pumps messages and then looks at the
    // editor, the frame or the recorded requests. infoOf() and perform() use the editor directly,
    // so it must be open before they are called.
    class TarqFrameGUITest : public ::testing::Test
    {
    protected:
        // Cleared before and after, so that a test neither finds files of an earlier run nor
        // leaves its own behind.
        void SetUp() override       { test::clearDataFolders(); }
        void TearDown() override    { test::clearDataFolders(); }

        /** The frame's editor in a window of its own (a plain top-level component, as a host's). */
        TarqFrameGUI& openEditor()
        {
            editor = test::openEditorWindow (frame);
            // An ASSERT would return from the function without a value, which GoogleTest allows
            // only where the return type is void.
            EXPECT_NE (editor, nullptr);
            return *editor;
        }

        juce::ApplicationCommandInfo infoOf (juce::CommandID id)
        {
            // The editor fills in name, keys and flags afresh on each call, so a result taken
            // before a change, such as a new undo step, must be fetched again.
            juce::ApplicationCommandInfo info (id);
            editor->getCommandInfo (id, info);
            return info;
        }

        bool perform (juce::CommandID id)
        {
            // Goes straight to the editor and not through a command manager, so the result is the
            // editor's own answer: false for an ID it does not know.
            return editor->perform (juce::ApplicationCommandTarget::InvocationInfo (id));
        }

        // The order of these members matters. They are destroyed from the last to the first, so
        // the editor goes before the frame it belongs to, and the scope before the choices it
        // refers to.
        frame::TarqStudioFrame frame;
        // Built on the frame and not deleted by the fixture, which only keeps the pointer to reach
        // the product.
        test::FrameTestProduct* product = new test::FrameTestProduct (frame);
        std::unique_ptr<TarqFrameGUI> editor;
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
    };
}

TEST_F (TarqFrameGUITest, OpensAtTheFramesSizeNeverGoesBelowTheDefaultAndKeepsItsSizeInTheState)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getBounds().getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 556);
    EXPECT_EQ (e.getComponentID(), "UI");
    EXPECT_EQ (e.getConstrainer(), &e.getSizeConstrainer());
    EXPECT_EQ (e.getSizeConstrainer().getMinimumWidth(), 900);
    EXPECT_EQ (e.getSizeConstrainer().getMinimumHeight(), 556);

    // Component::setSize() does not ask a constrainer by itself, so this checks that the editor
    // holds its minimum on a direct resize as well, unlike the drag below.
    e.setSize (500, 300);
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 556);

    // The border resizer goes through the constrainer.
    test::SyntheticInput::dragFromTo (e.getResizer(), { 899.0f, 555.0f }, { 600.0f, 400.0f });
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 556);

    e.setSize (1200, 700);
    // The size is handed to the frame as soon as the editor changes, which is why it can still be
    // saved once the editor is closed.
    EXPECT_EQ (frame.getGuiWidth(), 1200);
    EXPECT_EQ (frame.getGuiHeight(), 700);

    // Toolbar on top, help bar at the bottom, the main component between them.
    auto* toolbar = e.getToolbar();
    ASSERT_NE (dynamic_cast<gui::FrameToolbar*> (toolbar), nullptr);
    EXPECT_EQ (toolbar->getBounds(), juce::Rectangle<int> (0, 0, 1200, 28));
    // The help bar takes the last 28 pixels, from 700 - 28 = 672, and the main component gets 700
    // - 28 - 28 = 644 in between.
    EXPECT_EQ (e.getHelpBar()->getBounds(), juce::Rectangle<int> (0, 672, 1200, 28));
    EXPECT_EQ (e.getHelpBar()->getComponentID(), "InlineHelpBar");
    EXPECT_EQ (e.getMainComponent()->getBounds(), juce::Rectangle<int> (0, 28, 1200, 644));

    const auto state = frame.createStateXml();
    EXPECT_EQ (state->getIntAttribute ("guiw"), 1200);
    EXPECT_EQ (state->getIntAttribute ("guih"), 700);
    editor.reset();

    frame::TarqStudioFrame other;
    new test::FrameTestProduct (other);
    // The state is restored before the editor is created, because the editor takes its opening
    // size from the frame.
    other.restoreStateXml (*state);
    std::unique_ptr<juce::AudioProcessorEditor> reopened (other.createEditor());
    EXPECT_EQ (reopened->getWidth(), 1200);
    EXPECT_EQ (reopened->getHeight(), 700);
}

TEST_F (TarqFrameGUITest, TheHelpBarGrowsForNarrowMainComponents)
{
    auto& e = openEditor();
    struct Case { int width; int height; };

    for (const auto c : { Case { 700, 28 }, Case { 301, 28 }, Case { 250, 48 }, Case { 200, 72 }, Case { 0, 28 } })
    {
        SCOPED_TRACE (c.width);
        // The height follows from the width of the main component alone: 28 down to at least 301
        // pixels, 48 at 250 and 72 at 200. A width of 0 gives the plain 28 and not the tallest
        // bar.
        e.getMainComponent()->setSize (c.width, 100);
        EXPECT_EQ (e.getHelpBarHeight(), c.height);
    }
}

TEST_F (TarqFrameGUITest, ViewsFindTheFramesServicesAboveThem)
{
    auto& e = openEditor();
    auto* inside = e.getMainComponent();
    ASSERT_NE (inside, nullptr);

    // The lookups start at the main component and must end at the objects this fixture knows:
    // history, lock and product of the frame, and the editor itself as slot provider, help
    // renderer and drag container. Views inside the editor depend on this, as they are not handed
    // these objects directly.
    EXPECT_EQ (core::HistorySource::findHistory (inside), &frame.getHistory());
    EXPECT_EQ (&core::LockSource::findLock (*inside), &frame.getLock());
    EXPECT_EQ (frame::ProductSource::findProduct (inside), product);
    EXPECT_EQ (gui::UIStateSource::findFor (inside)->getUIState(), &product->getUIState().getElement());
    EXPECT_EQ (gui::LayoutSlotProvider::findFor (inside), &e);
    EXPECT_TRUE (e.hasSlot ("product"));
    EXPECT_EQ (gui::HelpRenderer::findAbove (inside), &e);
    EXPECT_EQ (gui::AudioDragAndDropContainer::findContainer (inside), &e);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), gui::TobbelLook::getInstance());
}

TEST_F (TarqFrameGUITest, PowerOffShadesTheWholeEditorChildrenIncluded)
{
    auto& e = openEditor();
    const auto point = e.getToolbar()->getBounds().getCentre();
    // The point lies in the toolbar, a child component. Paint of the editor's own would be covered
    // there, so a change at this pixel shows that the shade is drawn over the children.
    const auto before = e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (point.x, point.y);

    frame.getPower().setValue (0.0, nullptr);
    // The editor reacts to the power parameter through the message loop, so the picture is taken
    // only after pumping.
    test::pumpMessages();
    const auto shaded = e.createComponentSnapshot (e.getLocalBounds());
    EXPECT_NE (shaded.getPixelAt (point.x, point.y), before);
    // The exact colour is checked, not just a difference: the shade must be laid once over what
    // was there. Switching the power on again has to bring back the same pixel.
    EXPECT_EQ (shaded.getPixelAt (point.x, point.y), before.overlaidWith (gui::TobbelLook::getInstance()->shadeColour));
    EXPECT_TRUE (test::Snapshots::savePng (e, "editor-power-off").existsAsFile());

    frame.getPower().setValue (1.0, nullptr);
    test::pumpMessages();
    EXPECT_EQ (e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (point.x, point.y), before);
}

TEST_F (TarqFrameGUITest, TooltipsShowInTheHelpBarAfterTheDelay)
{
    auto& e = openEditor();
    auto* toolbar = dynamic_cast<gui::FrameToolbar*> (e.getToolbar());
    ASSERT_NE (toolbar, nullptr);
    auto& button = toolbar->getSettingsButton();
    button.setTooltip ("the settings");

    // The delay is a parameter in seconds, the waits below are in milliseconds.
    const auto delayMs = product->getHelpDelay().getValue() * 1000.0;
    // With a shorter delay the early check, which waits a quarter of it and keeps a margin of 10
    // ms, would prove little.
    ASSERT_GT (delayMs, 50.0);
    auto* bar = e.getHelpBar();
    const auto shownText = [bar]
    {
        auto* label = dynamic_cast<juce::Label*> (bar->getChildComponent (0));
        return label != nullptr ? label->getText() : juce::String();
    };

    // Nothing shows before the delay: checked only while the clock proves it has not passed.
    const auto entered = juce::Time::getMillisecondCounterHiRes();
    test::SyntheticInput::move (button, test::SyntheticInput::centreOf (button));
    test::pumpMessages (juce::roundToInt (delayMs / 4.0));
    // The count is read before the clock. If the clock then says the delay has not passed, it had
    // not passed at the count either; on a slow machine the check is skipped instead of failing.
    const auto childrenBefore = bar->getNumChildComponents();

    if (juce::Time::getMillisecondCounterHiRes() - entered < delayMs - 10.0)
        EXPECT_EQ (childrenBefore, 0);

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return bar->getNumChildComponents() > 0; }));
    auto* label = dynamic_cast<juce::Label*> (bar->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "the settings");
    EXPECT_EQ (label->getBounds(), bar->getLocalBounds());

    // A control without a tooltip shows nothing new, however long the delay is waited for.
    auto& logo = toolbar->getLogoButton();
    logo.setTooltip ({});
    test::SyntheticInput::move (logo, test::SyntheticInput::centreOf (logo));
    // Waits for the full delay and a little more, so an empty tooltip had its chance to replace
    // the text. The bar keeps the last help rather than going blank.
    test::pumpMessages (juce::roundToInt (delayMs + 100.0));
    ASSERT_EQ (bar->getNumChildComponents(), 1);
    EXPECT_EQ (shownText(), "the settings");

    // A text wider than the bar shows as "...".
    logo.setTooltip (juce::String::repeatedString ("far too long ", 200));
    // The mouse is already over the logo, so it goes to the button and back to make the logo's new
    // tooltip count. At 2600 characters the text cannot fit the bar.
    test::SyntheticInput::move (button, test::SyntheticInput::centreOf (button));
    test::SyntheticInput::move (logo, test::SyntheticInput::centreOf (logo));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return shownText() != "the settings"; }));
    EXPECT_EQ (shownText(), "...");

    // Once the help is shown nothing waits any more: an idle editor has no help timer running.
    EXPECT_FALSE (e.hasPendingRequest());
}

TEST_F (TarqFrameGUITest, UndoAndRedoNameTheirStepsAndRunUnderTheFramesLock)
{
    auto& e = openEditor();
    auto undo = infoOf (TarqCommandTarget::undoCommand);
    EXPECT_EQ (undo.shortName, "undo: ");
    // With an empty history there is nothing to undo: the name ends after the colon and the
    // command is disabled.
    EXPECT_NE (undo.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    auto redo = infoOf (TarqCommandTarget::redoCommand);
    ASSERT_EQ (redo.defaultKeypresses.size(), 1);
    EXPECT_EQ (redo.defaultKeypresses[0], juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (redo.categoryName, "edit");

    int count = 0;
    // The name of the transaction becomes the second half of the command's name, "undo: add item",
    // and moves to redo once the step is undone.
    frame.getHistory().beginNewTransaction ("add item");
    frame.getHistory().perform (new CountingAction (count));
    undo = infoOf (TarqCommandTarget::undoCommand);
    EXPECT_EQ (undo.shortName, "undo: add item");
    EXPECT_EQ (undo.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    EXPECT_TRUE (perform (TarqCommandTarget::undoCommand));
    // The counter follows the action: 1 after performing it, 0 after undo, 1 again after redo.
    EXPECT_EQ (count, 0);
    EXPECT_EQ (infoOf (TarqCommandTarget::redoCommand).shortName, "redo: add item");
    EXPECT_TRUE (perform (TarqCommandTarget::redoCommand));
    EXPECT_EQ (count, 1);

    // The commands the editor offers, in order; the frame knows them all with their keys.
    juce::Array<juce::CommandID> offered;
    e.getAllCommands (offered);
    // The order is part of the expectation, and it is not simply ascending: 8 stands before 7.
    EXPECT_EQ (offered, juce::Array<juce::CommandID> ({ 5, 6, 8, 7, 9, 10, 12, 13, 15 }));
    // The mappings belong to the frame, not to the editor, and map the keys to the same command
    // IDs that the editor offers.
    auto* mappings = frame.getKeyMappings();
    EXPECT_EQ (mappings->findCommandForKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)), 9);
    EXPECT_EQ (mappings->findCommandForKeyPress (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)), 10);
}

TEST_F (TarqFrameGUITest, UndoHoldsTheFramesLock)
{
    openEditor();
    // An undoable action that notes, at the moment it is undone, whether the given lock is held.
    // The answer has to be taken inside undo(), since the lock is free again once the command has
    // returned.
    struct LockSpy : juce::UndoableAction
    {
        explicit LockSpy (juce::CriticalSection& l) : lock (l) {}
        bool perform() override     { return true; }
        bool undo() override        { heldAtUndo = test::isLockHeld (lock); return true; }
        juce::CriticalSection& lock;
        bool heldAtUndo = false;
    };

    auto* spy = new LockSpy (frame.getLock());
    frame.getHistory().beginNewTransaction ("spy");
    // The history takes ownership of the action. The pointer stays usable after the undo because
    // an undone action is kept for redo.
    frame.getHistory().perform (spy);
    perform (TarqCommandTarget::undoCommand);
    EXPECT_TRUE (spy->heldAtUndo);
}

TEST_F (TarqFrameGUITest, CommandsThatDoNothingAreOfferedWithTheirKeys)
{
    openEditor();
    struct Case { juce::CommandID id; const char* name; juce::KeyPress key; };
    const Case cases[] = {
        { TarqCommandTarget::saveAsCommand, "save as", juce::KeyPress ('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0) },
        { TarqCommandTarget::openCommand, "open", juce::KeyPress ('o', juce::ModifierKeys::commandModifier, 0) },
        { TarqCommandTarget::preferencesCommand, "preferences", juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto info = infoOf (c.id);
        EXPECT_EQ (info.shortName, c.name);
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        EXPECT_EQ (info.defaultKeypresses[0], c.key);
        // True means the command was handled, even though nothing happens. The empty request list
        // after the loop shows that no dialog was opened either.
        EXPECT_TRUE (perform (c.id));
    }

    EXPECT_TRUE (choices.getRequests().empty());

    // Quitting belongs to the host in a plug-in.
    EXPECT_NE (infoOf (TarqCommandTarget::quitCommand).flags & juce::ApplicationCommandInfo::isDisabled, 0);
    // An ID that belongs to no command is passed on as not handled.
    EXPECT_FALSE (perform (1234));
}

TEST_F (TarqFrameGUITest, SaveWritesTheProductsElementAndSaysWhenItCannot)
{
    openEditor();
    product->content = "kit";
    const auto folder = test::getTestUserFolder().getChildFile ("saved");
    folder.createDirectory();
    const auto file = folder.getChildFile ("state.xml");

    // The answer is scripted before the command asks for it, and it reaches the command only
    // through deliverPendingAnswers(). Without that call the save would still be waiting when the
    // file is checked.
    choices.cancel();
    perform (TarqCommandTarget::saveCommand);
    choices.deliverPendingAnswers();
    EXPECT_FALSE (file.exists());

    choices.chooseFile (file);
    perform (TarqCommandTarget::saveCommand);
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().back().kind, gui::ScriptedUserChoices::RequestKind::saveFile);
    EXPECT_EQ (choices.getRequests().back().title, "save");
    EXPECT_EQ (choices.getRequests().back().wildcard, "*.xml");
    // Because the user is warned before an existing file is replaced, the save itself does not
    // have to ask again.
    EXPECT_TRUE (choices.getRequests().back().warnAboutOverwriting);

    auto written = juce::XmlDocument::parse (file);
    ASSERT_NE (written, nullptr);
    // The file has the product's element as its root, not the state of the whole frame; the
    // content sits in the element's first child.
    EXPECT_EQ (written->getTagName(), "Vrom");
    ASSERT_NE (written->getFirstChildElement(), nullptr);
    EXPECT_EQ (written->getFirstChildElement()->getStringAttribute ("content"), "kit");

    // A target that cannot be written (a folder with content in its place): it stays, and the
    // user is told.
    const auto blocked = folder.getChildFile ("blocked.xml");
    ASSERT_TRUE (blocked.createDirectory());
    // The file inside matters: an empty folder could be deleted to make way for the new file, a
    // folder with content is not.
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("x"));
    choices.chooseFile (blocked);
    perform (TarqCommandTarget::saveCommand);
    choices.deliverPendingAnswers();

    EXPECT_TRUE (blocked.isDirectory());
    // The last request is now a message and no longer the file chooser, so the failure was
    // reported after the file had been chosen.
    ASSERT_EQ (choices.getRequests().back().kind, gui::ScriptedUserChoices::RequestKind::message);
    EXPECT_EQ (choices.getRequests().back().text, "could not write: " + blocked.getFullPathName());
}

TEST_F (TarqFrameGUITest, NewAsksFirstAndResetsOnlyOnOk)
{
    openEditor();
    int count = 0;
    product->content = "kit";
    frame.getHistory().beginNewTransaction ("add item");
    // Gives the history a step, so that canUndo() tells whether it was emptied together with the
    // content.
    frame.getHistory().perform (new CountingAction (count));

    choices.cancel();
    perform (TarqCommandTarget::newCommand);
    choices.deliverPendingAnswers();
    // Cancelling leaves both the content and the undo step in place; only the OK further down
    // clears the two together.
    EXPECT_EQ (product->content, "kit");
    EXPECT_TRUE (frame.getHistory().canUndo());

    choices.answerOk();
    perform (TarqCommandTarget::newCommand);
    choices.deliverPendingAnswers();
    EXPECT_EQ (product->content, "");
    EXPECT_FALSE (frame.getHistory().canUndo());
    EXPECT_EQ (choices.getRequests().back().kind, gui::ScriptedUserChoices::RequestKind::okCancel);
}

TEST_F (TarqFrameGUITest, ToggleFullscreenInvertsTheFlagAndTellsTheFrameListeners)
{
    openEditor();
    test::ChangeCounter changes (frame);
    EXPECT_TRUE (perform (TarqCommandTarget::toggleFullScreenCommand));
    EXPECT_TRUE (frame.isFullScreen());
    // At least one, because JUCE may merge several change messages into a single callback.
    EXPECT_GE (changes.pumpAndCount(), 1);
    perform (TarqCommandTarget::toggleFullScreenCommand);
    EXPECT_FALSE (frame.isFullScreen());
}

TEST_F (TarqFrameGUITest, KeyMappingsReachTheEditorOnlyInsideADocumentWindow)
{
    // In a plain parent (a host's window) nothing is attached.
    {
        juce::Component plain;
        plain.setBounds (0, 0, 1000, 600);
        openEditor();
        // openEditor() has put the editor on the desktop as a window of its own; it leaves that
        // before it becomes a child of the plain component.
        editor->removeFromDesktop();
        plain.addAndMakeVisible (*editor);
        EXPECT_EQ (editor->getHostWindow(), nullptr);
        // The editor is a member of the fixture and would outlive the local parent, so it is
        // closed while the parent still exists. The same goes for the window below.
        editor.reset();
    }

    // The standalone window holds the editor inside a content component of its own.
    juce::DocumentWindow window ("Vrom", juce::Colours::black, juce::DocumentWindow::closeButton);
    auto* content = new juce::Component();
    content->setSize (900, 556);
    // The window takes ownership of the content component, but the editor inside it still belongs
    // to the fixture.
    window.setContentOwned (content, true);
    // Created through the frame and not by openEditor(), so it has no window of its own before it
    // enters this one.
    editor.reset (dynamic_cast<TarqFrameGUI*> (frame.createEditor()));
    content->addAndMakeVisible (*editor);
    EXPECT_EQ (editor->getHostWindow(), &window);
    editor.reset();
}

TEST_F (TarqFrameGUITest, CtrlAltOpensTheCalloutOfTheDocumentedControl)
{
    // In the help file a line with # names the control, as class and title with a slash between
    // them, and the text for it follows on the next line.
    const auto helpFile = test::getTestUserFolder().getChildFile ("callout-help.txt");
    ASSERT_TRUE (helpFile.replaceWithText ("#GlobalSettings/settings\nopens the settings of the instrument\n"
                                           "#PresetListGUI/preset bar\nthe presets of the instrument\n"));
    ASSERT_TRUE (gui::DocTool::getInstance()->loadHelpFile (helpFile));

    auto& e = openEditor();
    auto* toolbar = dynamic_cast<gui::FrameToolbar*> (e.getToolbar());
    ASSERT_NE (toolbar, nullptr);
    auto& settings = toolbar->getSettingsButton();
    auto& logo = toolbar->getLogoButton();
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    // Help is switched off here, so the callout that follows can only come from the two modifier
    // keys.
    ASSERT_EQ (frame.getShowHelp().getValue(), 0.0);

    test::SyntheticInput::move (settings, test::SyntheticInput::centreOf (settings), ctrlAlt);
    ASSERT_NE (e.getHelpCallout(), nullptr);
    EXPECT_EQ (e.getLastHelpTarget(), &settings);
    EXPECT_TRUE (test::Snapshots::savePng (e, "editor-callout").existsAsFile());
    test::Snapshots::saveDump (e, "editor-callout");

    // Moving on with Alt held keeps the callout; without it, it closes.
    test::SyntheticInput::move (logo, test::SyntheticInput::centreOf (logo), juce::ModifierKeys::altModifier);
    EXPECT_NE (e.getHelpCallout(), nullptr);
    // One pixel further on, so that this counts as a movement of its own and is handled with no
    // key held.
    test::SyntheticInput::move (logo, test::SyntheticInput::centreOf (logo).translated (1.0f, 0.0f));
    EXPECT_EQ (e.getHelpCallout(), nullptr);

    // With help switched on a control without an entry shows its own tooltip in the bar, while
    // the callout describes its documented parent.
    frame.getShowHelp().setValue (1.0, nullptr);
    auto* bar = toolbar->getPresetBar();
    ASSERT_NE (bar, nullptr);
    auto& load = bar->getLoadButton();
    load.setTooltip ("load one");
    test::SyntheticInput::move (load, test::SyntheticInput::centreOf (load));
    // The load button has no entry in the help file, so the search goes up to the preset bar,
    // which has one. The two kinds of help differ here: the callout belongs to the bar, the
    // tooltip to the button.
    EXPECT_EQ (e.getLastHelpTarget(), bar);
    ASSERT_NE (e.getHelpCallout(), nullptr);
    test::pumpMessages (300);
    auto* label = dynamic_cast<juce::Label*> (e.getHelpBar()->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "load one");

    editor.reset();
    // The help texts live in a shared instance, so the file loaded above is replaced before the
    // next test runs.
    gui::DocTool::getInstance()->setProduct ("Vrom");
}

TEST_F (TarqFrameGUITest, ASliderShowsItsParameterPanelAndATransparentOneOpensThePanelsValueField)
{
    auto& e = openEditor();
    auto* toolbar = dynamic_cast<gui::FrameToolbar*> (e.getToolbar());
    ASSERT_NE (toolbar, nullptr);
    auto& power = toolbar->getPowerSwitch();

    test::SyntheticInput::move (power, test::SyntheticInput::centreOf (power));
    test::pumpMessages (300);
    auto* panel = dynamic_cast<core::ParameterAnalyzer*> (e.getHelpBar()->getChildComponent (0));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), e.getHelpBar()->getLocalBounds());

    // At an alpha of 0 the switch cannot be seen but still receives the mouse. The double click
    // must therefore open the value field of the panel in the help bar, where the user can see
    // what is typed.
    power.setAlpha (0.0f);
    test::SyntheticInput::doubleClick (power, test::SyntheticInput::centreOf (power));
    // Fetched again because the double click may have put another panel into the bar, which would
    // make the earlier pointer invalid.
    panel = dynamic_cast<core::ParameterAnalyzer*> (e.getHelpBar()->getChildComponent (0));
    ASSERT_NE (panel, nullptr);
    auto* valueField = dynamic_cast<juce::Label*> (panel->getSlider());
    ASSERT_NE (valueField, nullptr);
    EXPECT_NE (valueField->getCurrentTextEditor(), nullptr);
}

TEST_F (TarqFrameGUITest, ASecondAfterTheLastInputNoTimerOfTheEditorRuns)
{
    auto& e = openEditor();
    auto* toolbar = dynamic_cast<gui::FrameToolbar*> (e.getToolbar());
    ASSERT_NE (toolbar, nullptr);
    auto& power = toolbar->getPowerSwitch();
    auto& logo = toolbar->getLogoButton();

    test::SyntheticInput::move (power, test::SyntheticInput::centreOf (power));
    test::SyntheticInput::click (power);
    test::SyntheticInput::move (logo, test::SyntheticInput::centreOf (logo));
    // A little more than the second allowed, so timers started by the hover, the click and the
    // move have had time to stop.
    test::pumpMessages (1100);

    EXPECT_FALSE (e.hasPendingRequest());
    EXPECT_FALSE (power.isTimerRunning());
    EXPECT_FALSE (toolbar->getHelpSwitch().isTimerRunning());

    // Asking without creating keeps the check from bringing a popup into being; if there is none,
    // no timer of it can run.
    if (auto* popup = gui::CompPopup::getInstanceWithoutCreating())
        EXPECT_FALSE (popup->isTimerRunning());
}

TEST_F (TarqFrameGUITest, AReopenedEditorShowsTheSettingsPanelThatWasOpen)
{
    openEditor();
    auto* toolbar = dynamic_cast<gui::FrameToolbar*> (editor->getToolbar());
    ASSERT_NE (toolbar, nullptr);
    test::SyntheticInput::click (toolbar->getSettingsButton());
    test::pumpMessages();
    auto* panel = frame.getComponent();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getComponentID(), "AdvancedSettings");
    editor.reset();

    // The frame keeps the panel while no editor shows it.
    ASSERT_EQ (frame.getComponent(), panel);
    openEditor();
    toolbar = dynamic_cast<gui::FrameToolbar*> (editor->getToolbar());
    EXPECT_TRUE (panel->isShowing());
    EXPECT_TRUE (editor->isParentOf (panel));
    // The button's state is not stored with the old editor; the new toolbar has to take it from
    // the panel that is open.
    EXPECT_TRUE (toolbar->getSettingsButton().getToggleState());
}

TEST_F (TarqFrameGUITest, OpeningTheEditorIsTimed)
{
    // The sanitiser build prints the figure that the benchmark holds to its limit.
    const auto start = juce::Time::getHighResolutionTicks();
    // Timing covers creation, layout and one complete paint. The paint goes into an image, so no
    // window is needed and the cost of a desktop window stays out of the figure.
    std::unique_ptr<juce::AudioProcessorEditor> opened (frame.createEditor());
    opened->setBounds (0, 0, 900, 556);
    juce::Image image (juce::Image::ARGB, 900, 556, true);
    {
        juce::Graphics g (image);
        opened->paintEntireComponent (g, true);
    }
    const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;
    // Writes the time into the test report as well as to the console. It is not compared with a
    // limit here, so a slow machine does not fail the test.
    RecordProperty ("editorOpenMs", juce::String (ms, 1).toStdString());
    std::cout << "opening, laying out and painting the editor took " << juce::String (ms, 1) << " ms" << std::endl;
    EXPECT_EQ (opened->getWidth(), 900);
}
