// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <gtest/gtest.h>

using tarq::gui::LiveModifierKeys;
using tarq::gui::ScopedModifierKeys;

// Checks that LiveModifierKeys answers from the innermost ScopedModifierKeys while one exists and
// from the real keyboard and mouse otherwise. Scopes nest on the stack, and the end of one brings
// back the state of the scope around it. Modifier flags are replaced as a whole by an inner scope,
// while held keys are inherited from the outer one and can then be changed.
TEST (LiveModifierKeys, ScopesInjectNestAndRestore)
{
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys rightButtonWithCtrl (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);

    // Without a scope the answer is the real one.
    EXPECT_EQ (LiveModifierKeys::get().getRawFlags(), juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags());

    {
        ScopedModifierKeys outer (shift);
        EXPECT_TRUE (LiveModifierKeys::get().isShiftDown());

        {
            ScopedModifierKeys inner (rightButtonWithCtrl);
            EXPECT_TRUE (LiveModifierKeys::get().isRightButtonDown());
            EXPECT_TRUE (LiveModifierKeys::get().isCtrlDown());
            EXPECT_FALSE (LiveModifierKeys::get().isShiftDown());

            // An empty set is an answer of its own: the shift of the outer scope must not show
            // through.
            inner.set ({});
            EXPECT_FALSE (LiveModifierKeys::get().isAnyModifierKeyDown());
            EXPECT_FALSE (LiveModifierKeys::get().isAnyMouseButtonDown());
        }

        EXPECT_EQ (LiveModifierKeys::get().getRawFlags(), shift.getRawFlags());
    }

    // Compared with the real state rather than with zero, as somebody may be holding a key while
    // the tests run.
    EXPECT_EQ (LiveModifierKeys::get().getRawFlags(), juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags());
}

TEST (LiveModifierKeys, HeldKeysAreInjectedWithTheScopes)
{
    const auto space = juce::KeyPress::spaceKey;
    EXPECT_EQ (LiveModifierKeys::isKeyDown (space), juce::KeyPress::isKeyCurrentlyDown (space));

    {
        ScopedModifierKeys outer ({});
        // Inside a scope a key counts as up until setKeyDown() says otherwise.
        EXPECT_FALSE (LiveModifierKeys::isKeyDown (space));
        outer.setKeyDown (space, true);
        EXPECT_TRUE (LiveModifierKeys::isKeyDown (space));
        EXPECT_FALSE (LiveModifierKeys::isKeyDown ('a'));

        {
            // An inner scope sees the keys held outside it and gives back what it changed.
            ScopedModifierKeys inner (juce::ModifierKeys::shiftModifier);
            EXPECT_TRUE (LiveModifierKeys::isKeyDown (space));
            inner.setKeyDown (space, false);
            inner.setKeyDown ('a', true);
            EXPECT_FALSE (LiveModifierKeys::isKeyDown (space));
        }

        // Both changes of the inner scope are undone: the released space is down again and the
        // added 'a' is gone.
        EXPECT_TRUE (LiveModifierKeys::isKeyDown (space));
        EXPECT_FALSE (LiveModifierKeys::isKeyDown ('a'));
    }

    EXPECT_EQ (LiveModifierKeys::isKeyDown (space), juce::KeyPress::isKeyCurrentlyDown (space));
}
