// SPDX-License-Identifier: GPL-3.0-or-later
// A parameter as a modulation target: its popup menu, its "modulations" element, and the undo
// steps that menu choices make on the history found above the widget.

#include "ModulationTestDoubles.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    using Editor = tarq::test::TestEditor;

    // A parameter and one LFO in a shared context, with menu answers that a test scripts
    // beforehand and an editor that supplies the widget and the undo history.
    struct ParameterInContext : public ::testing::Test
    {
        ParameterInContext()
        {
            cutoff.assign (context.info);
            lfo = context.lfos.add ("lfo1");
        }

        TestContext context;
        // Comes after the context, so it is destroyed first and can still leave the connection
        // list.
        core::SimpleParameter cutoff { "cutoff", 0, 1, 0.5 };
        TestSource* lfo = nullptr;
        gui::ScriptedUserChoices choices;
        // Refers to choices and is therefore declared after it, which also ends the scope before
        // the choices go.
        gui::ScopedUserChoices scope { choices };
        Editor editor;
    };
}

TEST_F (ParameterInContext, ThePopupMenuOffersOptionsThenModulation)
{
    cutoff.addOption ("min", 0);
    cutoff.addOption ("max", 1);

    // The answer is queued before the menu is shown and takes effect when the pending answers are
    // delivered.
    choices.dismissMenu();
    cutoff.showPopupMenu (editor.widget, 2);
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    // The parameter's own options come first, then the modulation part under a header with its
    // name. The empty envelope list does not appear.
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(),
               juce::StringArray ({ "min", "max", "cutoff:", "modulation", "lfos", "lfos > lfo1",
                                    "create new source", "lfo" }));
    // The options in front do not shift the modulation ids: the first source of the first list
    // keeps 100.
    EXPECT_EQ (choices.getRequests()[0].findMenuEntry ("lfo1")->itemId, 100);
}

TEST_F (ParameterInContext, ChoosingASourceAddsAConnectionAsOneNamedStep)
{
    choices.chooseItem ("lfo1");
    cutoff.showPopupMenu (editor.widget);
    choices.deliverPendingAnswers();

    auto* connection = cutoff.findConnection (lfo, 0);
    ASSERT_NE (connection, nullptr);
    EXPECT_EQ (editor.history.getUndoDescription(), "add modulation");
    EXPECT_TRUE (context.connections.getModulationConnections().contains (connection));

    // Now that the source is connected, its item opens a sub-menu, so the choice has to name the
    // whole path.
    choices.chooseItem ("lfos > lfo1 > remove connection");
    cutoff.showPopupMenu (editor.widget);
    choices.deliverPendingAnswers();

    EXPECT_TRUE (choices.getProblems().isEmpty());
    EXPECT_EQ (cutoff.findConnection (lfo, -1), nullptr);
    EXPECT_EQ (editor.history.getUndoDescription(), "remove modulation");
    // Removing with a history moves the connection to the trash instead of deleting it. That keeps
    // the pointer from above valid for the comparison after the undo.
    EXPECT_EQ (editor.history.getTrashList().getNumItems(), 1);
    EXPECT_EQ (context.connections.getNumConnections(), 0);

    // Undo brings the connection back into the list and to both ends.
    editor.history.undo();
    EXPECT_EQ (cutoff.findConnection (lfo, 0), connection);
    EXPECT_TRUE (connection->isConnected());
}

TEST_F (ParameterInContext, AFailedConnectionLeavesNoStep)
{
    // The menu still offers the source; the attempt fails later, when createConnection returns
    // nothing. The history must then be left without an empty "add modulation" step.
    lfo->refusesConnections = true;

    choices.chooseItem ("lfo1");
    cutoff.showPopupMenu (editor.widget);
    choices.deliverPendingAnswers();

    EXPECT_EQ (cutoff.getNumConnections(), 0);
    EXPECT_FALSE (editor.history.canUndo());
}

TEST_F (ParameterInContext, ModulationsAreWrittenInsideTheParameterElementAndRestored)
{
    cutoff.connectTo (lfo, 0, nullptr);
    core::ParameterList list;
    list.setName ("filter");
    list.addParameter (&cutoff);

    juce::XmlElement state ("effect");
    list.addToXml (state, 0);
    // The parameter is a member of the fixture, so it has to leave the list before the list is
    // destroyed.
    list.clearWithoutDeleting();

    auto* modulations = state.getChildByName ("parameters")->getChildByName ("parameter")->getChildByName ("modulations");
    ASSERT_NE (modulations, nullptr);
    ASSERT_EQ (modulations->getNumChildElements(), 1);
    EXPECT_EQ (modulations->getFirstChildElement()->getStringAttribute ("sourceid"), lfo->getIdString());

    // A second instance restored before its sources exist waits for them.
    TestContext laterContext;
    // Starts at 0, so the value of 0.5 checked below can only come from the stored state.
    core::SimpleParameter restored ("cutoff", 0, 1, 0);
    restored.assign (laterContext.info);
    restored.restoreParameterXml (*state.getChildByName ("parameters"), 0, nullptr);

    EXPECT_EQ (restored.getValue(), 0.5);
    EXPECT_EQ (restored.getNumConnections(), 0);
    // The value is restored at once, while the connection waits because this context has no
    // sources yet.
    EXPECT_TRUE (laterContext.connections.isWaiting (&restored));

    auto* lateLfo = laterContext.lfos.add ("lfo1");
    // The LFO belongs to another context and has an id of its own, so it takes over the stored id
    // before the retry can match it.
    lateLfo->setId (lfo->getId());
    laterContext.connections.retryWaitingTargets (0, nullptr);
    EXPECT_NE (restored.findConnection (lateLfo, 0), nullptr);
}

TEST_F (ParameterInContext, ALockedParameterKeepsItsConnections)
{
    cutoff.connectTo (lfo, 0, nullptr);
    cutoff.setLocked (true);

    // The element asks for a value of 0.1 and, through its empty "modulations", for no
    // connections. The lock has to hold off both parts.
    cutoff.restoreParameterXml (*juce::parseXML (R"(<parameter name="cutoff" value="0.1"><modulations/></parameter>)"), 0, nullptr);

    EXPECT_EQ (cutoff.getValue(), 0.5);
    EXPECT_EQ (cutoff.getNumConnections(), 1);
}

TEST_F (ParameterInContext, ValueChangesReachObservingConnections)
{
    auto* connection = static_cast<TestConnection*> (cutoff.connectTo (lfo, 0, nullptr));
    cutoff.addValueObserver (connection);

    cutoff.setValue (0.75);
    cutoff.setValue (0.75);
    // Going from 0.5 to 0.75 is reported; setting 0.75 again changes nothing and is not.
    EXPECT_EQ (connection->valueReports, 1);

    cutoff.removeValueObserver (connection);
    cutoff.setValue (0.25);
    // The step to 0.25 is a real change, so an unchanged count shows that the observer is gone.
    EXPECT_EQ (connection->valueReports, 1);
}
