// SPDX-License-Identifier: GPL-3.0-or-later
// Tests that move the test display's real pointer and use its keyboard. They run alone: any
// other window on the display could take their events.
#include "support/RealInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

TEST (GuiHarness, RealPointerAndKeysReachTheWindow)
{
    if (! test::RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    test::TestHost host;
    juce::TextButton toggle ("toggle");
    toggle.setClickingTogglesState (true);
    juce::TextEditor editor;
    host.show (toggle, { 20, 20, 80, 30 });
    host.show (editor, { 20, 80, 200, 30 });
    host.toFront (true);

    test::RealInput::moveTo (toggle, { 40, 15 });
    test::RealInput::pressButton();
    test::RealInput::releaseButton();
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return toggle.getToggleState(); }));

    test::RealInput::moveTo (editor, { 20, 15 });
    test::RealInput::pressButton();
    test::RealInput::releaseButton();
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return editor.hasKeyboardFocus (true); }));

    test::RealInput::typeKey (juce::KeyPress ('a'));
    test::RealInput::typeKey (juce::KeyPress ('b', juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return editor.getText() == "aB"; })) << editor.getText();
    test::RealInput::parkPointer();
}
