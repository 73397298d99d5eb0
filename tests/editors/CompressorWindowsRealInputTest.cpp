// SPDX-License-Identifier: GPL-3.0-or-later
// The compressor's curve windows with the test display's real pointer and keyboard: each has a
// title bar with the compressor's name and a close button, Escape closes the one that has the
// keyboard focus, and a second right click on the row closes what the first opened.
#include "Tarqlib/editors/CompressorCurveComp.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"

#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/gui/QuickEditorWindow.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/RealInput.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using test::RealInput;

TEST (CompressorWindows, CloseByTheirButtonByEscapeAndByASecondRightClick)
{
    if (! RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    test::TestHost host { 900, 700 };
    fx::registerElementTypes();
    fx::MultiFXChain chain { false };
    auto* compressor = new fx::CompressorH();
    compressor->moveToList (&chain, 0, nullptr);
    compressor->setName ("Glue");

    editors::MultiFXChainElemtGUI row (*compressor);
    host.show (row, { 0, 0, 300, 24 });
    host.toFront (true);
    test::pumpMessages (100);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    const int before = gui::QuickEditorWindow::getNumWindows();
    constexpr int rightButton = 3;
    auto windowsOpen = [before] { return gui::QuickEditorWindow::getNumWindows() - before; };

    RealInput::click (row, { 100, 12 }, rightButton);
    choices.deliverPendingAnswers();
    ASSERT_TRUE (RealInput::waitUntil ([&] { return windowsOpen() == 2; }));

    for (int i = 0; i < 2; ++i)
    {
        auto* window = gui::QuickEditorWindow::getWindow (before + i);
        EXPECT_EQ (window->getParentComponent(), &host);
        EXPECT_EQ (window->getName(), "Glue");
        EXPECT_GE (window->getTitleBarHeight(), 20);
        ASSERT_NE (window->getCloseButton(), nullptr);
        EXPECT_TRUE (window->getCloseButton()->isShowing());
        EXPECT_TRUE (host.getLocalBounds().contains (window->getBounds()));
    }

    test::pumpMessages (100);
    test::Snapshots::savePng (host, "CompressorWindowsWithTitleBars");

    // The close button of the newest (the follower curve, on top) closes that one only.
    auto* follower = gui::QuickEditorWindow::getWindow (before + 1);
    auto& close = *follower->getCloseButton();
    RealInput::click (close, close.getLocalBounds().getCentre());
    ASSERT_TRUE (RealInput::waitUntil ([&] { return windowsOpen() == 1; }));
    EXPECT_NE (dynamic_cast<editors::TransferComp*> (gui::QuickEditorWindow::getWindow (before)->getContentComponent()), nullptr);

    // A click into the other gives it the keyboard focus, and Escape closes it.
    auto* transfer = gui::QuickEditorWindow::getWindow (before);
    auto& curve = *transfer->getContentComponent();
    RealInput::click (curve, curve.getLocalBounds().getCentre());
    ASSERT_TRUE (RealInput::waitUntil ([&] { return transfer->hasKeyboardFocus (true); }));
    RealInput::typeKey (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (RealInput::waitUntil ([&] { return windowsOpen() == 0; }));

    // A right click opens both again, a second one closes both.
    RealInput::click (row, { 100, 12 }, rightButton);
    choices.deliverPendingAnswers();
    ASSERT_TRUE (RealInput::waitUntil ([&] { return windowsOpen() == 2; }));
    RealInput::click (row, { 100, 12 }, rightButton);
    choices.deliverPendingAnswers();
    EXPECT_TRUE (RealInput::waitUntil ([&] { return windowsOpen() == 0; }));

    gui::QuickEditorWindow::closeAllWindows();
    RealInput::parkPointer();
    test::pumpMessages();
}
