// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/ContextModulationConnectionsListGUI.h"
#include "Tarqlib/editors/ModulationConnectionGUI.h"
#include "Tarqlib/editors/ModulationViews.h"

#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/MidiModulationConnection.h"

#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::ModulationConnectionGUI;
using test::SyntheticInput;

namespace
{
    /** The children of a component, each with its bounds, none of them of negative size. */
    bool noNegativeSizes (const juce::Component& c)
    {
        // Recurses into nested children and stops at the first negative width or height. The size
        // of c itself is not looked at, and a component without children passes.
        for (auto* child : c.getChildren())
            if (child->getWidth() < 0 || child->getHeight() < 0 || ! noNegativeSizes (*child))
                return false;

        return true;
    }
}

// The row comes from createEditor() rather than from a constructor, so this also covers the choice
// of row type for a connection whose source is an LFO.
TEST (ModulationConnectionGUI, TheRowLaysItsPartsOutFromTheLeftWithDeleteFlushRight)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* connection = scene.connect (*scene.lfo1, scene.cutoff);
    ASSERT_NE (connection, nullptr);

    auto row = connection->createEditor();
    ASSERT_NE (dynamic_cast<ModulationConnectionGUI*> (row.get()), nullptr);
    // Only a connection from a MIDI controller may get the variant with the map button, so the
    // second cast has to fail here.
    EXPECT_EQ (dynamic_cast<editors::MidiModulationConnectionGUI*> (row.get()), nullptr);
    EXPECT_EQ (row->getHeight(), 24);
    host.show (*row, { 10, 10, 300, 24 });

    // The check returns a list of differences instead of a bool, and joining them puts every
    // deviation from the stored expectation into one failure message.
    const auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-connection-row"),
                                                               "editors-connection-row");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // Narrower than the six buttons: the name and the sliders get nothing, never less.
    for (int width : { 143, 120, 60, 0 })
    {
        // Names the width in each failure. Six buttons of 24 pixels need 144, so 143 is the first
        // width at which nothing is left over for the name and the sliders.
        SCOPED_TRACE (width);
        row->setSize (width, 24);
        EXPECT_TRUE (noNegativeSizes (*row));
        // Delete stays 24 wide and flush right even when the row is narrower than that: width 60
        // puts it at x = 36, width 0 at x = -24. A negative position is accepted, a negative size
        // is not.
        EXPECT_EQ (row->findChildWithID ("delete")->getX(), width - 24);
    }
}

// The same path as for the plain row, but with a controller as the source: createEditor() has to
// pick the MIDI row by the type of the connection.
TEST (ModulationConnectionGUI, AMidiRowShowsMapWherePWouldBe)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* controller = scene.midi.getOrCreateController (7);
    ASSERT_NE (controller, nullptr);
    auto* connection = scene.connect (*controller, scene.cutoff);
    // Checks the connection type before the row type, so a failure tells whether connect() or
    // createEditor() made the wrong choice.
    ASSERT_NE (dynamic_cast<modulation::MidiModulationConnection*> (connection), nullptr);

    auto row = connection->createEditor();
    auto* midiRow = dynamic_cast<editors::MidiModulationConnectionGUI*> (row.get());
    ASSERT_NE (midiRow, nullptr);
    host.show (*row, { 10, 10, 300, 24 });

    const auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-midi-connection-row"),
                                                               "editors-midi-connection-row");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    // The two buttons share one slot. Equal bounds alone would let them overlap, so the next check
    // makes sure that P is hidden and cannot cover the map button.
    EXPECT_EQ (midiRow->getMapButton().getBounds(), midiRow->getPolyButton().getBounds());
    EXPECT_FALSE (midiRow->getPolyButton().isVisible());
    test::Snapshots::savePng (*row, "editors-midi-row");
    test::Snapshots::saveDump (*row, "editors-midi-row");

    // A MIDI controller runs neither per voice nor as a target: no "P", no "C", lag stays.
    EXPECT_FALSE (midiRow->getPolyButton().isEnabled());
    // P and C are switched off separately from being hidden. Lag stays usable because it is ruled
    // out only by a polyphonic connection.
    EXPECT_FALSE (midiRow->getVoiceConstantButton().isEnabled());
    EXPECT_TRUE (midiRow->getLagSlider().isEnabled());
}

// Each case builds a fresh host and scene, so no flag or connection carries over from the case
// before.
TEST (ModulationConnectionGUI, PAndCAreOfferedOnlyWhereBothEndsRunPerVoice)
{
    struct Case
    {
        const char* name;
        // The inputs: whether each end runs per voice now, whether it is capable of it, and
        // whether the target works per sample by default.
        bool sourcePoly, sourceCapable, targetPoly, targetCapable, targetPerSample;
        bool expectP, expectC;
    };
    // The table amounts to two rules. P needs all four poly and capable flags. C needs a capable
    // source and a polyphonic target that is per sample by default, so it survives a mono source
    // (second case) and a target without the capable flag (fifth case), but not a voice-constant
    // target (sixth case).
    const Case cases[] = {
        { "both ends per voice",            true,  true,  true,  true,  true,  true,  true  },
        { "a mono source",                  false, true,  true,  true,  true,  false, true  },
        { "a source that is no target",     true,  false, true,  true,  true,  false, false },
        { "a mono target",                  true,  true,  false, true,  true,  false, false },
        { "a target that is no node flag",  true,  true,  true,  false, true,  false, true  },
        { "a voice-constant target",        true,  true,  true,  true,  false, true,  false },
        { "nothing per voice",              false, false, false, false, true,  false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::TestHost host;
        test::ModulationScene scene;
        auto& source = scene.addFlagSource ("source");
        // All flags are set before connect(), so both the connection and the row are created with
        // the final state of the two ends.
        source.setPolyphonic (c.sourcePoly);
        source.setCapable (c.sourceCapable);
        scene.cutoff.setPolyphonic (c.targetPoly);
        scene.cutoff.setCapable (c.targetCapable);
        scene.cutoff.setPerSampleByDefault (c.targetPerSample);

        auto* connection = scene.connect (source, scene.cutoff);
        ASSERT_NE (connection, nullptr);
        ModulationConnectionGUI row (*connection);
        host.show (row, { 10, 10, 300, 24 });

        EXPECT_EQ (row.getPolyButton().isEnabled(), c.expectP);
        EXPECT_EQ (row.getVoiceConstantButton().isEnabled(), c.expectC);
        // The toggle states are compared with the connection and not with the table: being offered
        // and being switched on are separate things.
        EXPECT_EQ (row.getPolyButton().getToggleState(), connection->isPolyphonic());
        EXPECT_EQ (row.getVoiceConstantButton().getToggleState(), connection->isVoiceConstant());
        // Lag and per-voice operation exclude each other, so the slider is enabled exactly when
        // the connection is not polyphonic.
        EXPECT_EQ (row.getLagSlider().isEnabled(), ! connection->isPolyphonic());
    }
}

TEST (ModulationConnectionGUI, SwitchingPOnDisablesLagAtTheNextChangeMessage)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto& source = scene.addFlagSource ("source");
    source.setPolyphonic (true);
    source.setCapable (true);
    scene.cutoff.setPolyphonic (true);
    scene.cutoff.setCapable (true);
    auto* connection = scene.connect (source, scene.cutoff);
    ASSERT_NE (connection, nullptr);
    // Forces the starting point with P off, whatever state connect() chose for two ends that both
    // run per voice.
    connection->setPolyphonic (false);

    ModulationConnectionGUI row (*connection);
    host.show (row, { 10, 10, 300, 24 });
    EXPECT_TRUE (row.getLagSlider().isEnabled());

    // The click reaches the connection at once, but the row updates its lag slider only when the
    // change message arrives. That is why the connection is checked before pumping and the slider
    // after it.
    SyntheticInput::click (row.getPolyButton());
    EXPECT_TRUE (connection->isPolyphonic());
    // Switching P leaves no undo step, and the same holds for C at the end of the test.
    EXPECT_FALSE (host.history.canUndo());
    test::pumpMessages();
    EXPECT_FALSE (row.getLagSlider().isEnabled());
    EXPECT_TRUE (row.getPolyButton().getToggleState());

    SyntheticInput::click (row.getVoiceConstantButton());
    EXPECT_TRUE (connection->isVoiceConstant());
    test::pumpMessages();
    EXPECT_TRUE (row.getVoiceConstantButton().getToggleState());
    EXPECT_FALSE (host.history.canUndo());
}

// One connection serves both halves. The first half must leave it untouched, or the second has
// nothing to delete.
TEST (ModulationConnectionGUI, DeleteIsOneUndoStepWithAHistoryAndNothingWithout)
{
    test::ModulationScene scene;
    auto* connection = scene.connect (*scene.lfo1, scene.cutoff);
    ASSERT_NE (connection, nullptr);

    {
        SCOPED_TRACE ("without a history");
        // A plain component stands in for the test host, so the row finds no history among its
        // parents.
        juce::Component window;
        window.setBounds (40, 600, 400, 60);
        window.addToDesktop (0);
        window.setVisible (true);
        // Declared after the window and therefore destroyed before it, so the row leaves a parent
        // that still exists.
        ModulationConnectionGUI row (*connection);
        window.addAndMakeVisible (row);
        row.setBounds (0, 0, 300, 24);
        SyntheticInput::click (row.getDeleteButton());
        // Without a history the click has no effect at all: the connection keeps its target and
        // its place in the list, instead of being deleted with no way back.
        EXPECT_EQ (scene.cutoff.getNumConnections(), 1);
        EXPECT_EQ (connection->getList(), &scene.context.connections);
        window.removeFromDesktop();
    }

    test::TestHost host;
    ModulationConnectionGUI row (*connection);
    host.show (row, { 10, 10, 300, 24 });
    SyntheticInput::click (row.getDeleteButton());
    EXPECT_EQ (scene.cutoff.getNumConnections(), 0);
    EXPECT_EQ (host.history.getUndoDescription(), "remove modulation");

    host.history.undo();
    EXPECT_EQ (scene.cutoff.getNumConnections(), 1);
    // Undo puts the same object back, not a copy, so the pointer taken at the start can still be
    // used.
    EXPECT_EQ (connection->getList(), &scene.context.connections);
    // A single undo empties the history, which shows that the deletion was recorded as one step.
    EXPECT_FALSE (host.history.canUndo());
}

TEST (ModulationConnectionGUI, TheSourceAndTheMapShowInTheContextEditorArea)
{
    test::TestHost host;
    gui::ContextEditorManagerScene shown (&host.contextEditors);
    // Clicks in the rows are expected to show up in this scene, so it has to be active before the
    // first one.
    shown.makeActive();
    test::ModulationScene scene;
    auto* connection = scene.connect (*scene.lfo1, scene.cutoff);
    auto* controller = scene.midi.getOrCreateController (1);
    auto* midiConnection = dynamic_cast<modulation::MidiModulationConnection*> (scene.connect (*controller, scene.resonance));
    ASSERT_NE (connection, nullptr);
    ASSERT_NE (midiConnection, nullptr);

    ModulationConnectionGUI row (*connection);
    editors::MidiModulationConnectionGUI midiRow (*midiConnection);
    host.show (row, { 10, 10, 300, 24 });
    host.show (midiRow, { 10, 50, 300, 24 });

    SyntheticInput::click (row.getSourceIcon());
    // The cast brings the source to the type that getTop() is compared with.
    EXPECT_EQ (shown.getTop(), static_cast<gui::ContextEditorSource*> (scene.lfo1));

    // The clicks alternate between the two rows, so each one has to change the top entry. Two
    // clicks in a row for the same source would pass even if the second did nothing.
    SyntheticInput::click (midiRow.getSourceName());
    EXPECT_EQ (shown.getTop(), static_cast<gui::ContextEditorSource*> (controller));

    SyntheticInput::click (row.getSourceName());
    EXPECT_EQ (shown.getTop(), static_cast<gui::ContextEditorSource*> (scene.lfo1));

    SyntheticInput::click (midiRow.getMapButton());
    // Stops here when there is no map, since a null map could otherwise match an empty editor
    // area.
    ASSERT_NE (midiConnection->getMap(), nullptr);
    EXPECT_EQ (shown.getTop(), static_cast<gui::ContextEditorSource*> (midiConnection->getMap()));
}

TEST (ModulationConnectionGUI, TheRowFollowsRenamesAndPaintsNothingOnceItsEndsHaveGone)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* connection = scene.connect (*scene.lfo1, scene.cutoff);
    ModulationConnectionGUI row (*connection);
    host.show (row, { 10, 10, 300, 24 });
    EXPECT_EQ (row.getSourceName().getButtonText(), "lfo1");

    scene.lfo1->setName ("wobble");
    // The new name reaches the button through a message, so the text is compared only after
    // pumping.
    test::pumpMessages();
    EXPECT_EQ (row.getSourceName().getButtonText(), "wobble");

    // Hovering first means the row has lit its connection when that connection disappears, which
    // is the harder case for the cleanup.
    SyntheticInput::move (row, { 150.0f, 12.0f });
    EXPECT_TRUE (connection->isHighlighted());

    // The connection goes first: the row stays quiet until its list removes it.
    connection->moveToList (nullptr, -1, nullptr);
    // The connection was taken out of its list first, so no list still holds it and the test has
    // to delete it itself.
    delete connection;
    test::pumpMessages();
    EXPECT_EQ (row.getConnection(), nullptr);
    // From here on there is nothing to compare. Clicking, leaving and painting only have to get
    // through with a null connection.
    SyntheticInput::click (row.getDeleteButton());
    SyntheticInput::click (row.getPolyButton());
    SyntheticInput::leaveWindow (row);
    (void) row.createComponentSnapshot (row.getLocalBounds());
}

TEST (ContextModulationConnectionsListGUI, RowsAreRebuiltOnlyWhenTheConnectionsChange)
{
    test::TestHost host;
    test::ModulationScene scene;
    scene.connect (*scene.lfo1, scene.cutoff);
    scene.connect (*scene.lfo2, scene.resonance);

    editors::ContextModulationConnectionsListGUI list (scene.owner);
    host.show (list, { 10, 10, 300, 0 });
    // The list was shown with height 0, yet 48 is expected below: it has to work out its own
    // height from its rows, here 2 * 24.
    list.setBounds (10, 10, 300, list.getHeight());
    ASSERT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getHeight(), 48);
    EXPECT_EQ (list.getRow (1)->getBounds(), juce::Rectangle<int> (0, 24, 300, 24));
    auto* first = list.getRow (0);
    // The count is taken after the setup, so only rebuilds caused by the messages below are
    // measured.
    const auto rebuilds = list.getRebuildCount();

    scene.owner.sendChangeMessage();
    // Pumped after each send, because JUCE merges change messages that are still pending and the
    // list would otherwise hear only one.
    test::pumpMessages();
    scene.owner.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (list.getRebuildCount(), rebuilds);
    // The same row object is still there. The pointer alone would not prove it, as a new row could
    // land at the old address, hence the counter as well.
    EXPECT_EQ (list.getRow (0), first);

    scene.connect (*scene.lfo3, scene.drive);
    test::pumpMessages();
    // A new connection costs exactly one rebuild. The old rows may be gone after it, so the
    // pointer in first must not be used any more.
    EXPECT_EQ (list.getRebuildCount(), rebuilds + 1);
    EXPECT_EQ (list.getNumRows(), 3);
    EXPECT_EQ (list.getHeight(), 72);

    // A hovered row in the column, kept as a picture.
    SyntheticInput::move (*list.getRow (1), { 150.0f, 12.0f });
    test::pumpMessages();
    test::Snapshots::savePng (list, "editors-connection-column");
    test::Snapshots::saveDump (list, "editors-connection-column");
    SyntheticInput::leaveWindow (list);
}

// Two rows of height 5 are each counted as 12, half of the usual 24, so the list is 24 high and
// the second row starts at y = 12.
TEST (ContextModulationConnectionsListGUI, EveryRowCountsAtLeastHalfARowHeight)
{
    test::TestHost host;
    test::ModulationScene scene;
    scene.connect (*scene.lfo1, scene.cutoff);
    scene.connect (*scene.lfo2, scene.resonance);

    // The maker is static and so replaced for the whole program, not just for this scene. It must
    // be put back before the test ends.
    modulation::ModulationConnection::setEditorMaker ([] (modulation::ModulationConnection&) -> std::unique_ptr<juce::Component>
    {
        auto low = std::make_unique<juce::Component>();
        low->setSize (10, 5);
        return low;
    });

    {
        editors::ContextModulationConnectionsListGUI list (scene.owner);
        EXPECT_EQ (list.getHeight(), 24);
        host.show (list, { 10, 10, 300, 24 });
        // Only the space reserved for a row is raised to the minimum. The component keeps its
        // height of 5, while its width is stretched from 10 to the full 300.
        EXPECT_EQ (list.getRow (1)->getBounds(), juce::Rectangle<int> (0, 12, 300, 5));
    }

    // Restores the regular rows for the tests that run later. The checks above are all EXPECT,
    // because a failing ASSERT would return early and skip this line.
    editors::installModulationViews();
}
