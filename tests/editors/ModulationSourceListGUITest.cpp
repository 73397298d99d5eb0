// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/ContextModulationConnectionsListGUI.h"
#include "Tarqlib/editors/EnvelopeFollowerModulationSourceInlineUI.h"
#include "Tarqlib/editors/ModulationSourceGUI.h"
#include "Tarqlib/editors/ModulationSourceListGUI.h"

#include "Tarqlib/gui/ParameterSlider.h"

#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::ModulationSourceListGUI;
using test::SyntheticInput;

namespace
{
    /** A provider of sources of several lists, as a chain offers those of its elements. */
    struct MixedProvider : public modulation::ModulationSourceProvider
    {
        // Appends to the caller's array without clearing it, so sources gathered from several
        // providers can pile up in one array. The pointers are borrowed: deleting this provider
        // deletes none of its sources.
        void getModulationSources (juce::Array<modulation::ModulationSource*>& s) override   { s.addArray (sources); }
        juce::Array<modulation::ModulationSource*> sources;
    };

    /** Every component below the root that is a running timer. */
    int countRunningTimers (juce::Component& root)
    {
        // The root counts as well as its descendants: one running root with two running children
        // gives 3.
        int running = 0;

        if (auto* timer = dynamic_cast<juce::Timer*> (&root); timer != nullptr && timer->isTimerRunning())
            ++running;

        for (auto* child : root.getChildren())
            running += countRunningTimers (*child);

        return running;
    }
}

TEST (ModulationSourceListGUI, TheListIsAsTallAsItsRows)
{
    test::TestHost host;
    test::TestSourceList empty;
    ModulationSourceListGUI none (empty);
    host.show (none, { 10, 10, 200, 50 });
    none.refresh();
    // show() gave the view a height of 50; refresh() replaces it with the height of the rows,
    // which is 0 for a list without sources.
    EXPECT_EQ (none.getHeight(), 0);
    EXPECT_EQ (none.getNumRows(), 0);
    EXPECT_EQ (none.getRowComponent (0), nullptr);

    test::ModulationScene scene;
    ModulationSourceListGUI list (scene.context.lfos);
    host.show (list, { 10, 100, 200, 10 });
    list.refresh();
    // The scene starts with three LFOs, so 3 rows of 24 pixels make 72, whatever height show()
    // passed in.
    EXPECT_EQ (list.getHeight(), 72);
    EXPECT_FALSE (list.isOpaque());
    EXPECT_EQ (list.findColour (juce::ListBox::backgroundColourId), juce::Colour (0x00000000));

    for (int i = 0; i < 3; ++i)
    {
        auto* row = dynamic_cast<editors::ModulationSourceGUI*> (list.getRowComponent (i));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getSource(), scene.context.lfos.getSource (i));
    }

    list.setRowHeight (48);
    // No refresh() here: setRowHeight() has to resize the list and its rows by itself, 3 * 48 =
    // 144.
    EXPECT_EQ (list.getHeight(), 144);
    EXPECT_EQ (list.getRowComponent (2)->getHeight(), 48);
}

TEST (ModulationSourceListGUI, RowsKeepTheirIdentityUntilTheSourcesChange)
{
    test::TestHost host;
    test::ModulationScene scene;
    ModulationSourceListGUI list (scene.context.lfos);
    host.show (list, { 10, 10, 200, 72 });
    list.refresh();
    auto* first = list.getRowComponent (0);
    auto* last = list.getRowComponent (2);
    // Taken after the first refresh, so the checks below compare against this count and not
    // against a fixed number.
    const auto rebuilds = list.getRebuildCount();

    // Change messages are delivered asynchronously, hence the pump after each one. The first
    // message changes nothing and the second follows a rename; neither alters which sources the
    // list holds, so neither may rebuild the rows.
    scene.context.lfos.sendChangeMessage();
    test::pumpMessages();
    scene.lfo2->setName ("renamed");
    scene.context.lfos.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (list.getRebuildCount(), rebuilds);
    EXPECT_EQ (list.getRowComponent (0), first);
    EXPECT_EQ (list.getRowComponent (2), last);

    scene.context.lfos.add ("lfo4");
    test::pumpMessages();
    // One added source costs exactly one rebuild, 4 * 24 = 96 pixels, and the rows of the sources
    // that stayed keep their components.
    EXPECT_EQ (list.getRebuildCount(), rebuilds + 1);
    EXPECT_EQ (list.getHeight(), 96);
    EXPECT_EQ (list.getRowComponent (0), first);
    ASSERT_NE (list.getRowComponent (3), nullptr);

    // A source deleted and replaced: its row goes with it, even at a reused address.
    delete scene.lfo1;
    // The scene's raw pointer would dangle after the delete. Deleting and adding before a single
    // pump lets the list see both changes together: the count stays at four, so neither the number
    // of rows nor an address comparison is enough to spot the replacement.
    scene.lfo1 = nullptr;
    scene.context.lfos.add ("lfo5");
    test::pumpMessages();
    for (int i = 0; i < list.getNumRows(); ++i)
    {
        auto* row = dynamic_cast<editors::ModulationSourceGUI*> (list.getRowComponent (i));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getSource(), scene.context.lfos.getSource (i));
    }
}

TEST (ModulationSourceListGUI, AResizeDuringASliderGestureKeepsTheRowAndTheGesture)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* follower = scene.addFollower ("input");
    ModulationSourceListGUI list (scene.followers);
    host.show (list, { 10, 10, 400, 24 });
    list.refresh();

    auto* row = dynamic_cast<editors::EnvelopeFollowerModulationSourceInlineUI*> (list.getRowComponent (0));
    ASSERT_NE (row, nullptr);
    // A plain pointer can't tell whether its row still exists. The SafePointer turns null when the
    // row is deleted, and the assertion on it below ends the test before the slider reference is
    // used again.
    juce::Component::SafePointer<juce::Component> safeRow (row);
    auto& slider = row->getGainSlider();
    const auto before = follower->getGainParameter().getValue();

    // The button stays down from here until the release below, so the resizing happens in the
    // middle of one gesture.
    SyntheticInput::press (slider, { 40.0f, 12.0f });
    SyntheticInput::drag (slider, { 40.0f, 0.0f });

    // The owner grows the list and the framework updates its rows.
    list.setSize (420, 48);
    list.updateContent();
    list.setRowHeight (30);
    ASSERT_NE (safeRow.getComponent(), nullptr);
    EXPECT_EQ (list.getRowComponent (0), row);

    SyntheticInput::drag (slider, { 40.0f, -40.0f });
    SyntheticInput::release (slider, { 40.0f, -40.0f });
    // The pointer has travelled from y 12 to y -40, and upward movement raises the value. Had the
    // gesture been lost in the resize, the second drag would no longer reach the parameter.
    EXPECT_GT (follower->getGainParameter().getValue(), before);
    EXPECT_TRUE (host.history.canUndo());
    host.history.undo();
    // A single undo brings back the starting value, so the movement before and after the resize
    // belongs to one step.
    EXPECT_DOUBLE_EQ (follower->getGainParameter().getValue(), before);
}

TEST (ModulationSourceListGUI, DeletingAHoveredSourceLeavesNoConnectionLit)
{
    test::TestHost host;
    test::ModulationScene scene;
    scene.connect (*scene.lfo1, scene.cutoff);
    scene.connect (*scene.lfo1, scene.resonance);
    ModulationSourceListGUI list (scene.context.lfos);
    host.show (list, { 10, 10, 200, 72 });
    list.refresh();

    SyntheticInput::move (*list.getRowComponent (0), { 100.0f, 12.0f });
    EXPECT_TRUE (scene.cutoff.getConnections()[0]->isHighlighted());

    // The source goes away while the pointer still rests on its row, so no mouse-exit precedes the
    // deletion. Clearing the highlight can't depend on one.
    delete scene.lfo1;
    scene.lfo1 = nullptr;
    test::pumpMessages();
    EXPECT_EQ (list.getHeight(), 48);

    for (auto* c : scene.context.connections.getTypedItems())
        EXPECT_FALSE (c->isHighlighted());
}

TEST (ModulationSourceListGUI, APlainAFollowerAndAControllerRow)
{
    test::TestHost host;
    test::ModulationScene scene;
    MixedProvider provider;
    // The order matters: the row checks below expect the follower at index 1 and the controller at
    // index 2.
    provider.sources.add (scene.lfo1);
    provider.sources.add (scene.addFollower ("input"));
    provider.sources.add (scene.midi.getOrCreateController (74));

    ModulationSourceListGUI list (provider);
    host.show (list, { 10, 10, 400, 10 });
    list.refresh();
    ASSERT_EQ (list.getHeight(), 72);
    EXPECT_NE (dynamic_cast<editors::EnvelopeFollowerModulationSourceInlineUI*> (list.getRowComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<editors::ModulationSourceGUI*> (list.getRowComponent (2)), nullptr);
    // On the host's background: the rows themselves are transparent.
    test::Snapshots::saveImage (host.createComponentSnapshot (list.getBounds()), "editors-source-list");
    test::Snapshots::saveDump (list, "editors-source-list");

    // The provider goes first: the list stops asking it.
    {
        // Declared before the list, so normal scope exit would destroy the list first. Releasing
        // the unique_ptr below reverses that: the provider dies at the closing brace while the
        // list lives on as a child of the host.
        MixedProvider doomed;
        doomed.sources.add (scene.lfo2);
        auto orphan = std::make_unique<ModulationSourceListGUI> (doomed);
        host.show (*orphan, { 10, 200, 200, 10 });
        orphan->refresh();
        EXPECT_EQ (orphan->getHeight(), 24);
        list.setBounds (10, 10, 400, 72);
        orphan.release()->setComponentID ("orphan");
    }

    auto* orphan = dynamic_cast<ModulationSourceListGUI*> (host.findChildWithID ("orphan"));
    ASSERT_NE (orphan, nullptr);
    // Checked before refresh(), so the list must already have let go of the dead provider without
    // being told to update.
    EXPECT_TRUE (orphan->getCurrentSources().isEmpty());
    orphan->refresh();
    EXPECT_EQ (orphan->getHeight(), 0);
    // A JUCE parent doesn't delete its children, and the unique_ptr gave up ownership above, so
    // the test deletes the list itself.
    delete orphan;
}

TEST (ModulationSourceListGUI, AHundredIdleRowsRunNoTimer)
{
    test::TestHost host (640, 900);
    test::ModulationScene scene;

    // With the scene's own three LFOs this makes 53 sources, and each of the 50 added here gets
    // one connection to the cutoff. Together they clear the bound of 100 asserted below.
    for (int i = 0; i < 50; ++i)
    {
        auto* source = scene.context.lfos.add ("lfo " + juce::String (i));
        scene.connect (*source, scene.cutoff);
    }

    ModulationSourceListGUI sources (scene.context.lfos);
    editors::ContextModulationConnectionsListGUI connections (scene.owner);
    host.show (sources, { 10, 10, 300, 10 });
    host.show (connections, { 320, 10, 300, 10 });
    sources.refresh();
    ASSERT_GE (sources.getNumRows() + connections.getNumRows(), 100);

    // Hovering and then leaving gives a row the chance to start a timer. The long pump afterwards
    // leaves time for it to stop, so the counts describe rows at rest after use, not rows that
    // were never touched.
    SyntheticInput::move (*sources.getRowComponent (1), { 100.0f, 12.0f });
    SyntheticInput::leaveWindow (sources);
    test::pumpMessages (1000);

    EXPECT_EQ (countRunningTimers (sources), 0);
    EXPECT_EQ (countRunningTimers (connections), 0);
}

