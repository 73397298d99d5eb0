// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ParameterRadioGroup.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarq;

namespace
{
    // Checks how a radio group couples on/off parameters while Ctrl is held. The fixture starts a,
    // b and c at 0, 1 and 1, and values() prints them as digits, so "011" is the state before a
    // change. The tests set one member under scoped modifier keys and compare the digits, also
    // after undo, redo and a change from another thread; the last one checks membership and
    // listeners.
    struct Group
    {
        Group()
        {
            for (auto* p : { &a, &b, &c })
                group.addParameter (p);
        }

        juce::String values() const
        {
            return juce::String ((int) a.getValue()) + juce::String ((int) b.getValue()) + juce::String ((int) c.getValue());
        }

        core::OnOffParameter a { "a", false }, b { "b", true }, c { "c", true };
        gui::ParameterRadioGroup group;
    };

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
}

TEST (ParameterRadioGroup, CtrlCouplesTheMembersInOneUndoStep)
{
    struct Case { const char* name; juce::ModifierKeys keys; const char* after; };

    for (auto k : { Case { "ctrl", ctrl, "100" }, Case { "ctrl+shift", ctrlShift, "111" }, Case { "none", {}, "111" } })
    {
        SCOPED_TRACE (k.name);
        Group g;
        core::TarqHistory history;
        {
            // The block ends the held keys before the undo runs, so the replay is tested here
            // without Ctrl.
            gui::ScopedModifierKeys keys (k.keys);
            history.beginNewTransaction ("switch");
            g.a.setValue (1.0, &history);
        }
        EXPECT_EQ (g.values(), k.after);

        history.undo();
        EXPECT_EQ (g.values(), "011");
        history.redo();
        EXPECT_EQ (g.values(), k.after);
    }
}

TEST (ParameterRadioGroup, SwitchingOffSwitchesTheOthersOn)
{
    Group g;
    gui::ScopedModifierKeys keys (ctrl);
    // From "011", b goes off, a comes on and c stays on, which gives "101".
    g.b.setValue (0.0);
    EXPECT_EQ (g.values(), "101");
}

TEST (ParameterRadioGroup, AnUndoWithCtrlHeldRestoresEveryMember)
{
    // Ctrl+Z is pressed with Ctrl held: the replayed steps must not couple the members again.
    Group g;
    core::TarqHistory history;
    gui::ScopedModifierKeys keys (ctrl);
    history.beginNewTransaction ("switch");
    g.a.setValue (1.0, &history);
    ASSERT_EQ (g.values(), "100");

    history.undo();
    EXPECT_EQ (g.values(), "011");
    history.redo();
    EXPECT_EQ (g.values(), "100");
}

TEST (ParameterRadioGroup, ChangesFromAnotherThreadLeaveTheOthersAlone)
{
    Group g;
    gui::ScopedModifierKeys keys (ctrl);
    std::thread other ([&g] { g.a.setValue (1.0); });
    // Joining first means the digits are read after the other thread's change is complete.
    other.join();
    EXPECT_EQ (g.values(), "111");
}

TEST (ParameterRadioGroup, MembersJoinOnceAndMayGoFirst)
{
    core::OnOffParameter a ("a", false);
    auto b = std::make_unique<core::OnOffParameter> ("b", true);
    {
        gui::ParameterRadioGroup group;
        group.addParameter (&a);
        // The repeated add must not count a twice nor register a second listener.
        group.addParameter (&a);
        group.addParameter (b.get());
        EXPECT_EQ (group.getNumParameters(), 2);
        EXPECT_EQ (a.getNumListeners(), 1);

        // The group still exists when b goes, and the coupled change below must cope without it.
        b.reset();
        gui::ScopedModifierKeys keys (ctrl);
        a.setValue (1.0);
    }
    EXPECT_EQ (a.getNumListeners(), 0);
}
