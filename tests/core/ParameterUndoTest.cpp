// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterTestHelpers.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/UndoableParameterChange.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;
using core::SimpleParameter;

namespace
{
    using Editor = tarq::test::TestEditor;

    /** One gesture as the parameter widget makes it: cache the start, move, record one step. */
    void drag (core::Parameter& p, core::TarqHistory& history, std::initializer_list<double> values)
    {
        // The order matters. updateNormalisedValue stores the starting proportion that
        // recordUndoStep later compares with, so it has to run before the first move. The moves
        // pass no history and record nothing themselves, however many there are.
        history.beginNewTransaction ("drag");
        p.updateNormalisedValue();

        for (auto v : values)
            p.setValue (v);

        p.recordUndoStep (&history);
    }
}

TEST (ParameterUndo, AGestureIsOneStepThatUndoesAndRedoesWithOneCallEach)
{
    core::TarqHistory history;
    SimpleParameter p ("gain", 0, 1, 0.2);

    history.beginNewTransaction ("drag");
    p.updateNormalisedValue();
    p.setValue (0.5);
    // The result of 0.8 is 0.6 above the cached start of 0.2, not above the current 0.5. Counting
    // from 0.5 would give 1.1, clamped to 1.
    p.nudgeNormalised (1, 0.6);
    p.recordUndoStep (&history);
    EXPECT_DOUBLE_EQ (p.getValue(), 0.8);
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 1);

    std::vector<std::string> log;
    ParameterChangeRecorder listener (log, "l");
    p.addListener (&listener);

    ASSERT_TRUE (history.undo());
    EXPECT_DOUBLE_EQ (p.getValue(), 0.2);
    EXPECT_EQ (log.size(), 1u);
    // Undo reports the change without a history, so a listener that passes on the history it
    // receives does not record new steps in the middle of an undo.
    EXPECT_EQ (listener.lastHistory, nullptr);
    EXPECT_FALSE (history.canUndo());

    ASSERT_TRUE (history.redo());
    EXPECT_DOUBLE_EQ (p.getValue(), 0.8);
    EXPECT_EQ (log.size(), 2u);
    EXPECT_FALSE (history.canRedo());
}

TEST (ParameterUndo, GesturesThatRecordNothing)
{
    struct Case { const char* name; std::initializer_list<double> values; bool undoEnabled; };

    // The first case moves to 0.9 and returns to 0.2. What counts is the difference between start
    // and end, not whether anything moved in between.
    for (auto& c : { Case { "ends where it began", { 0.9, 0.2 }, true },
                     Case { "does not move", {}, true },
                     Case { "undo disabled", { 0.9 }, false } })
    {
        SCOPED_TRACE (c.name);
        core::TarqHistory history;
        SimpleParameter p ("gain", 0, 1, 0.2);

        if (! c.undoEnabled)
            p.disableUndo();

        drag (p, history, c.values);
        EXPECT_FALSE (history.canUndo());
    }
}

TEST (ParameterUndo, UnreadableTypedTextChangesNothingAndRecordsNothing)
{
    core::TarqHistory history;
    SimpleParameter p ("gain", 0, 10, 4);
    std::vector<std::string> log;
    ParameterChangeRecorder listener (log, "l");
    p.addListener (&listener);
    // Leaves the log empty before the typing begins, so any entry afterwards must come from one of
    // the unreadable texts.
    log.clear();

    for (auto* text : { "loud", "", "--" })
    {
        SCOPED_TRACE (text);
        history.beginNewTransaction ("type");
        p.updateNormalisedValue();
        // The reader's result goes straight into setValue with no check in between. Text that
        // cannot be read must therefore yield something setValue ignores, or the parameter would
        // jump away from 4.
        p.setValue (p.getTextReader()->getValueForText (p, text));
        p.recordUndoStep (&history);
    }

    EXPECT_EQ (p.getValue(), 4);
    EXPECT_TRUE (log.empty());
    EXPECT_FALSE (history.canUndo());
}

TEST (ParameterUndo, EachChangeWithAHistoryJoinsTheOpenTransaction)
{
    core::TarqHistory history;
    SimpleParameter p ("gain", 0, 10, 1);

    history.beginNewTransaction ("two steps");
    p.setValue (4, &history);
    // Repeating 4 adds no action, which is why the transaction holds two and not three.
    p.setValue (4, &history);
    p.setValue (7, &history);
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 2);

    std::vector<std::string> log;
    ParameterChangeRecorder listener (log, "l");
    p.addListener (&listener);
    listener.values.clear();

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (p.getValue(), 1);
    // The actions are separate and are taken back newest first, 7 to 4 and then 4 to 1, with the
    // listener called for each.
    EXPECT_EQ (listener.values, (std::vector<double> { 4, 1 }));
}

TEST (ParameterUndo, StepsStoreProportionsSoUndoFollowsARangeChange)
{
    core::TarqHistory history;
    SimpleParameter p ("time", 0, 10, 2);
    drag (p, history, { 8 });

    // The drag began at 2 of 10, stored as the proportion 0.2. With the maximum doubled, undo
    // gives 0.2 * 20 = 4 instead of the original 2.
    p.setMaximum (20);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (p.getValue(), 4);
}

TEST (ParameterUndo, StepsOfADeletedParameterFail)
{
    core::TarqHistory history;
    auto p = std::make_unique<SimpleParameter> ("gain", 0, 1, 0);
    drag (*p, history, { 0.5 });

    // Built by hand next to the step already in the history, so its return values can be checked
    // directly. Both steps outlive the parameter and must report failure instead of touching it.
    core::ParameterChangeHistoryItem orphan (*p, 0.5);
    p.reset();
    EXPECT_FALSE (orphan.undo());
    EXPECT_TRUE (orphan.perform());  // the first perform only marks the step as recorded
    EXPECT_FALSE (orphan.perform());

    // A failed undo step makes the history drop everything.
    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
}

TEST (ParameterUndo, ARestoreWithAHistoryRecordsTheAbsoluteValue)
{
    core::TarqHistory history;
    SimpleParameter p ("gain", 0, 1, 0.1);
    auto stored = juce::parseXML (R"(<parameters><parameter name="gain" value="1.5"/></parameters>)");

    // A stored value beyond the range is clamped on the way in, and undo and redo agree with it.
    history.beginNewTransaction ("load preset");
    // The restore receives the history and records its own step, without the cached start that a
    // gesture needs. The exact comparison with 0.1 holds because the value is stored as it is, not
    // converted to a proportion and back.
    p.restoreParameterXml (*stored, 1, &history);
    EXPECT_EQ (p.getValue(), 1);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (p.getValue(), 0.1);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (p.getValue(), 1);
}

TEST (ParameterUndo, UndoableEnablement)
{
    core::TarqHistory history;
    auto p = std::make_unique<SimpleParameter> ("band", 0, 1, 0);
    auto changes = std::make_unique<ChangeCounter> (*p);

    history.beginNewTransaction ("bypass band");
    EXPECT_TRUE (history.perform (new core::UndoableEnablement (*p, false)));
    EXPECT_FALSE (p->isEnabled());
    EXPECT_EQ (changes->pumpAndCount(), 1);

    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (p->isEnabled());
    EXPECT_EQ (changes->pumpAndCount(), 2);

    // The parameter is already enabled, so performing this succeeds but sends no change message.
    // Success means that the state is as requested, not that something changed.
    core::UndoableEnablement unchanged (*p, true);
    EXPECT_TRUE (unchanged.perform());
    EXPECT_EQ (changes->pumpAndCount(), 2);

    core::UndoableEnablement orphan (*p, false);
    // The counter was built on the parameter, so it has to go first.
    changes.reset();
    p.reset();
    EXPECT_FALSE (orphan.perform());
    EXPECT_FALSE (orphan.undo());
}

TEST (ParameterUndo, AnOptionChosenFromThePopupMenuIsOneStepNamedAfterTheParameter)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    Editor editor;
    SimpleParameter p ("mode", 0, 2, 0);
    p.addOption ("a", 0);
    p.addOption ("b", 1);
    p.addOption ("c", 2);

    // The answer is scripted before the menu opens and takes effect only when it is delivered, as
    // with a real asynchronous menu.
    choices.chooseItem ("c");
    p.showPopupMenu (editor.widget);
    EXPECT_EQ (p.getValue(), 0);  // the answer arrives later

    choices.deliverPendingAnswers();
    EXPECT_EQ (p.getValue(), 2);
    EXPECT_TRUE (choices.getProblems().isEmpty());
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].targetComponent.getComponent(), &editor.widget);

    // Only the widget was passed in, yet the step lands in the editor's history: the parameter
    // finds its history by way of the widget.
    EXPECT_EQ (editor.history.getUndoDescription(), "change \"mode\"");
    EXPECT_EQ (editor.history.getNumActionsInCurrentTransaction(), 1);
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (p.getValue(), 0);
}

TEST (ParameterUndo, AChoiceForAWidgetThatHasGoneIsDropped)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    SimpleParameter p ("mode", 0, 1, 0);
    p.addOption ("a", 0);
    p.addOption ("b", 1);

    {
        // The editor and its widget are destroyed between opening the menu and delivering the
        // answer. The pending callback must notice that the widget has gone and drop the choice,
        // leaving 0.
        Editor editor;
        choices.chooseItem ("b");
        p.showPopupMenu (editor.widget);
    }

    choices.deliverPendingAnswers();
    EXPECT_EQ (p.getValue(), 0);
}

TEST (ParameterUndo, TheOptionsMenuAppliesTheChoiceWithoutAStep)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    core::OnOffParameter p ("power", false);

    // Queues two answers, used in order: the first menu gets "on", the second is dismissed and
    // must leave the value at 1.
    choices.chooseItem ("on").dismissMenu();
    p.showOptionsMenu();
    choices.deliverPendingAnswers();
    EXPECT_EQ (p.getValue(), 1);

    p.showOptionsMenu();
    choices.deliverPendingAnswers();
    EXPECT_EQ (p.getValue(), 1);

    ASSERT_EQ (choices.getRequests().size(), 2u);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(), juce::StringArray ({ "off", "on" }));
    // Ticks reflect the value at the time a menu opens, so the second menu shows the result of the
    // first choice.
    EXPECT_TRUE (choices.getRequests()[1].findMenuEntry ("on")->isTicked);

    SimpleParameter plain ("gain", 0, 1, 0);
    // A parameter without options opens no menu at all, so the number of requests stays at 2.
    plain.showOptionsMenu();
    EXPECT_EQ (choices.getRequests().size(), 2u);
}
