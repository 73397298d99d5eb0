// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's key mappings in a standalone-style window, with the test display's real keyboard.
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/TarqFrameGUI.h"

#include "frame/FrameTestProduct.h"
#include "frame/PresetTestOwner.h"
#include "support/RealInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** A real click into the editor, then Ctrl+Z and Ctrl+Y on the keyboard: the counting
        action in the history goes back to 0 and forth to 1. */
    void clickThenUndoAndRedo (gui::TarqFrameGUI& editor, const int& count)
    {
        test::RealInput::moveTo (editor, { 450, 300 });
        test::RealInput::pressButton();
        test::RealInput::releaseButton();
        ASSERT_TRUE (test::RealInput::waitUntil ([&] { return editor.hasKeyboardFocus (true); }));

        test::RealInput::typeKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        EXPECT_TRUE (test::RealInput::waitUntil ([&] { return count == 0; }));

        test::RealInput::typeKey (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0));
        EXPECT_TRUE (test::RealInput::waitUntil ([&] { return count == 1; }));
    }
}

TEST (TarqFrameGUIKeys, CtrlZInTheStandaloneWindowUndoes)
{
    if (! test::RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    test::clearDataFolders();
    frame::TarqStudioFrame frame;
    new test::FrameTestProduct (frame);

    // JUCE's standalone window holds the editor inside a content component of its own.
    juce::DocumentWindow window ("Vrom", juce::Colours::black, juce::DocumentWindow::closeButton);
    auto* content = new juce::Component();
    content->setSize (900, 556);
    window.setContentOwned (content, true);
    std::unique_ptr<gui::TarqFrameGUI> editor (dynamic_cast<gui::TarqFrameGUI*> (frame.createEditor()));
    ASSERT_NE (editor, nullptr);
    content->addAndMakeVisible (*editor);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    window.toFront (true);

    int count = 0;
    frame.getHistory().beginNewTransaction ("add item");
    frame.getHistory().perform (new test::CountingAction (count));

    clickThenUndoAndRedo (*editor, count);

    test::RealInput::parkPointer();
    editor.reset();
    test::clearDataFolders();
}

TEST (TarqFrameGUIKeys, CtrlZInTheEditorWithoutADocumentWindowUndoes)
{
    if (! test::RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    // A host's window (or the editor alone on the desktop) holds no document window of ours:
    // the editor answers its keys itself.
    test::clearDataFolders();
    frame::TarqStudioFrame frame;
    new test::FrameTestProduct (frame);
    auto editor = test::openEditorWindow (frame);
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getHostWindow(), nullptr);

    int count = 0;
    frame.getHistory().beginNewTransaction ("add item");
    frame.getHistory().perform (new test::CountingAction (count));

    clickThenUndoAndRedo (*editor, count);

    test::RealInput::parkPointer();
    editor.reset();
    test::clearDataFolders();
}
