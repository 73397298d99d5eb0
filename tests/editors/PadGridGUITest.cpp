// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/editors/PadGUI.h"

#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/MidiRemoteHub.h"
#include "Vrom/PreviewPadGrid.h"
#include "Vrom/SlaveInstance.h"
#include "Vrom/VromPadGUI.h"

#include "support/RealTimeCounters.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "vrom/InstrumentTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarq;
using editors::PadGridGUI;
using editors::PadGUI;
using gui::ScriptedUserChoices;
using test::SyntheticInput;
using vrom::VromPadGUI;

namespace
{
    // For a note-off the velocity is 0, whatever release velocity the message carried; takeNotes()
    // sees to that.
    struct Note { bool on; int key; int velocity; };

    /** The instrument's 4 x 4 pads (keys 36 upwards, column by column) in a grid view. */
    struct GridRig
    {
        GridRig()
        {
            // Gives each pad a key that tells its place: pad (0, 1) has 37, pad (1, 0) has 40, pad
            // (2, 0) has 44 and pad (3, 3) has 51. The tests below count on these numbers.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    if (auto* pad = grid().getPadAt (c, r))
                        pad->setKey (36 + c * 4 + r);

            host.show (view, { 0, 0, 400, 300 });
            // Empties the queue after the set-up, so that a test finds just the notes it caused
            // itself.
            takeNotes();
        }

        sampler::PadGrid& grid()                        { return instrument.product->getPadGrid(); }
        // The cell must lie inside the grid and hold a VromPad, since the cast's result is
        // dereferenced.
        vrom::VromPad& pad (int c, int r)               { return *dynamic_cast<vrom::VromPad*> (grid().getPadAt (c, r)); }

        // Looks the view up afresh on each call. A reference kept from here ends with the next
        // rebuild, for instance after the grid changes its size and messages are pumped.
        VromPadGUI& padView (int c, int r)
        {
            auto* v = dynamic_cast<VromPadGUI*> (view.getPadView (c, r));
            jassert (v != nullptr);
            return *v;
        }

        /** The editor's notes queued since the last call. */
        std::vector<Note> takeNotes()
        {
            juce::MidiBuffer buffer;
            buffer.ensureSize (4096);
            instrument.product->getHub().getStats().takePendingEvents (buffer);
            std::vector<Note> notes;

            for (const auto event : buffer)
            {
                const auto m = event.getMessage();

                // Other messages in the queue are skipped. A note-on message with velocity 0
                // counts as a note-off here, because isNoteOn() returns false for it by default.
                if (m.isNoteOnOrOff())
                    notes.push_back ({ m.isNoteOn(), m.getNoteNumber(), m.isNoteOn() ? (int) m.getVelocity() : 0 });
            }

            return notes;
        }

        // The scripted choices are in place before the instrument and the view are made and
        // outlive both. The view comes last, so it is destroyed first, while its host and its grid
        // still exist.
        ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        vrom::test::Instrument instrument;
        test::TestHost host { 600, 400 };
        PadGridGUI view { &instrument.product->getPadGrid() };
    };

    // Paints the component into an image without needing it on the screen, then reads one pixel in
    // the component's own coordinates.
    juce::Colour pixelOf (juce::Component& c, int x, int y)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false).getPixelAt (x, y);
    }

    // The sum of the three channel differences, from 0 for equal colours to 3 for black against
    // white. Alpha is left out. The limit of 0.05 used below allows about 13 steps of 255 over the
    // three channels together.
    float distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
             + std::abs (a.getFloatBlue() - b.getFloatBlue());
    }
}

//==============================================================================
TEST (PadGridGUI, CellsWithTwoPixelGapsAndRebuildsOnlyForOtherPads)
{
    GridRig rig;

    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            SCOPED_TRACE (juce::String (c) + ", " + juce::String (r));
            auto* v = rig.view.getPadView (c, r);
            ASSERT_NE (v, nullptr);
            // The view of 400 x 300 gives a pitch of 100 x 75. A cell starts 2 pixels into its
            // pitch and fills the rest, so pad (1, 1) is at (102, 77) with 98 x 73.
            EXPECT_EQ (v->getBounds(), juce::Rectangle<int> (2 + c * 100, 2 + r * 75, 98, 73));
            EXPECT_NE (dynamic_cast<VromPadGUI*> (v), nullptr);
        }

    // The same pads: the views stay.
    auto* before = rig.view.getPadView (1, 1);
    rig.grid().sendChangeMessage();
    // The change message is asynchronous, so the view has not reacted until the pump. The old
    // pointer is used purely as an address to compare; after the rebuild below it must not be
    // followed.
    test::pumpMessages();
    EXPECT_EQ (rig.view.getPadView (1, 1), before);

    // Eight columns: new views, 48 pixels wide every 50.
    rig.grid().setSize (8, 4);
    test::pumpMessages();
    // Asserted because the loop below follows the views of columns 0 to 7, which exist only once
    // the rebuild has happened.
    ASSERT_EQ (rig.view.getNumViewColumns(), 8);
    EXPECT_NE (rig.view.getPadView (1, 1), before);

    // Row 2 starts at 2 + 2 * 75 = 152, and the height stays 73 because the number of rows did not
    // change.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ (rig.view.getPadView (c, 2)->getBounds(), juce::Rectangle<int> (2 + c * 50, 152, 48, 73));

    // An opaque component must paint its whole area, as the framework does not draw what lies
    // behind it.
    EXPECT_TRUE (rig.view.isOpaque());
}

TEST (PadGridGUI, TheLayoutMatchesItsExpectationFile)
{
    GridRig rig;
    // The layout is compared before the pads are given layers and states, so the expectation
    // describes a grid of empty pads.
    const auto mismatches = test::Snapshots::checkExpectation (
        rig.view, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("pad-grid.json"), "pad-grid-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // Selected, learning, lit and empty pads in one picture.
    auto wav = vrom::test::writeStepWav ("gridpicture.wav", 44100.0, 400, 0.5f);
    rig.instrument.addLayer (rig.pad (1, 1), wav);
    rig.instrument.addLayer (rig.pad (2, 2), wav);
    rig.grid().getSelection().selectOnly (&rig.pad (1, 1));
    rig.pad (2, 0).setLearningKey (true);
    rig.pad (2, 2).getActivityBroadcaster().noteActivity (1.0f);
    test::pumpMessages();
    // noteActivity() leaves a trigger for the view to pick up. Polling by hand lights the pad at
    // once, where the picture would otherwise depend on the shared timer.
    rig.view.pollActivity();
    test::Snapshots::savePng (rig.view, "pad-grid");
    test::Snapshots::saveDump (rig.view, "pad-grid");
}

TEST (PadGridGUI, WithoutAGridOrWithoutRoomThereAreNoViewsAndNoCrash)
{
    // A null grid is allowed: the view reports no columns, and a poll has nothing to visit.
    PadGridGUI empty (nullptr);
    empty.setBounds (0, 0, 400, 300);
    EXPECT_EQ (empty.getNumViewColumns(), 0);
    EXPECT_EQ (empty.getColumns(), 0);
    empty.pollActivity();

    GridRig rig;
    rig.view.setSize (0, 0);
    // The views stay but have no width. The pitch is 0 / 4 and the gap would take it to -2, so
    // this expects a floor at zero.
    EXPECT_EQ (rig.view.getPadView (0, 0)->getWidth(), 0);

    // The grid goes before its view: the view keeps nothing that points at it.
    std::unique_ptr<PadGridGUI> orphan;
    {
        vrom::test::Instrument other;
        // The grid belongs to an instrument that ends with this block, while the view lives on in
        // orphan.
        orphan = std::make_unique<PadGridGUI> (&other.product->getPadGrid());
    }
    // Both the poll and the destructor run with the grid gone, so a pointer the view had kept to
    // it would be followed here.
    orphan->pollActivity();
    orphan.reset();
}

TEST (PadGUI, ThePadViewsLayout)
{
    GridRig rig;
    auto& v = rig.padView (0, 0);
    const int h = 24;

    struct Case { int w, hgt; juce::Rectangle<int> mute, label, solo, light; int controlY; int xs[4]; };

    // The four controls run from 12 at the left to about 12 from the right, with a step of (width
    // - 48) / 3. At 180 that is 44 exactly. At 98 it is 16.67, taken as 17, so the last control
    // stands at 63 instead of 62 and neighbours overlap.
    for (auto c : { Case { 180, 140, { 12, 12, h, h }, { 36, 12, 108, h }, { 144, 12, h, h }, { 10, 46, 160, 48 }, 104, { 12, 56, 100, 144 } },
                    Case { 98, 73, { 12, 12, h, h }, { 36, 12, 26, h }, { 62, 12, h, h }, { 10, 46, 78, 5 }, 37, { 12, 29, 46, 63 } } })
    {
        SCOPED_TRACE (c.w);
        // Sets the size on the pad view itself, past the grid's own layout, so sizes can be tried
        // that the grid would not give it.
        v.setSize (c.w, c.hgt);
        EXPECT_EQ (v.getMuteButton().getBounds(), c.mute);
        EXPECT_EQ (v.getNameLabel()->getBounds(), c.label);
        EXPECT_EQ (v.getSoloButton().getBounds(), c.solo);
        // The light fills the space from 46 down to 10 above the controls: with controls at 104
        // that is 94 - 46 = 48. In the small pad the controls are at 37, the difference is
        // negative, and a height of 5 remains.
        EXPECT_EQ (v.getLight().getBounds(), c.light);
        ASSERT_EQ (v.getNumControls(), 4);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (v.getControl (i)->getBounds(), juce::Rectangle<int> (c.xs[i], c.controlY, h, h));
    }
}

//==============================================================================
TEST (PadGUI, TheVelocityRunsFromOneAtTheLeftEdgeTo127AtTheRight)
{
    // Here x is a pixel inside the pad, so the right edge is width - 1.
    struct Case { int x, width, velocity; };

    // The lowest result is 1, since a note-on with velocity 0 would mean a note-off in MIDI. Pixel
    // 90 of 180 gives 64. A pad one pixel wide gives 127, although its single pixel is the left
    // edge too.
    for (auto c : { Case { 0, 180, 1 }, Case { 179, 180, 127 }, Case { 90, 180, 64 }, Case { 0, 1, 127 },
                    Case { 1, 98, 1 }, Case { 97, 98, 127 } })
    {
        SCOPED_TRACE (juce::String (c.x) + " of " + juce::String (c.width));
        EXPECT_EQ (PadGUI::velocityForPress (c.x, c.width), c.velocity);
    }

    GridRig rig;
    // With a single cell, the view of 182 x 142 leaves a pad of exactly 180 x 140 after the 2
    // pixel gap, so real presses can be checked against the same numbers as the function.
    rig.grid().setSize (1, 1);
    test::pumpMessages();
    rig.view.setSize (182, 142);
    auto& v = rig.padView (0, 0);
    ASSERT_EQ (v.getWidth(), 180);

    for (auto c : { Case { 0, 180, 1 }, Case { 179, 180, 127 }, Case { 90, 180, 64 } })
    {
        SCOPED_TRACE (c.x);
        // At y = 4 the press is above the buttons, which start at 12, and so reaches the pad
        // itself.
        SyntheticInput::press (v, { (float) c.x, 4.0f });
        SyntheticInput::release (v, { (float) c.x, 4.0f });
        const auto notes = rig.takeNotes();
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_TRUE (notes[0].on);
        EXPECT_EQ (notes[0].key, 36);
        EXPECT_EQ (notes[0].velocity, c.velocity);
        EXPECT_FALSE (notes[1].on);
        EXPECT_EQ (notes[1].key, 36);
    }
}

TEST (PadGUI, NoNoteWithoutAKeyOnAControlOrForARightPress)
{
    GridRig rig;
    // The answer is set before the menu opens and takes effect when pending answers are delivered.
    rig.choices.dismissMenu();
    auto& v = rig.padView (1, 0);

    // A press on a control goes to the control.
    auto* control = v.getControl (0);
    SyntheticInput::press (*control, SyntheticInput::centreOf (*control));
    SyntheticInput::release (*control, SyntheticInput::centreOf (*control));
    EXPECT_TRUE (rig.takeNotes().empty() || ! rig.takeNotes().front().on);

    // A right click without movement: the menu, no note at all.
    SyntheticInput::click (v, { 50.0f, 4.0f }, juce::ModifierKeys::rightButtonModifier);
    rig.choices.deliverPendingAnswers();
    EXPECT_TRUE (rig.takeNotes().empty());
    EXPECT_EQ (rig.choices.getRequests().size(), 1u);

    // A right drag ends with a note-off, as a left click does, and opens no pad menu (the pad
    // may ask what to do with the drop of itself).
    SyntheticInput::dragFromTo (v, { 50.0f, 4.0f }, { 60.0f, 4.0f }, juce::ModifierKeys::rightButtonModifier);
    rig.choices.deliverPendingAnswers();
    auto notes = rig.takeNotes();
    // The right press sends no note-on, so the note-off at the end of the drag stands alone.
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_FALSE (notes[0].on);

    // The requests add up over the whole test. Entry 0 is the menu of the right click above, so
    // the search for a further pad menu starts at 1.
    for (size_t i = 1; i < rig.choices.getRequests().size(); ++i)
        EXPECT_EQ (rig.choices.getRequests()[i].findMenuEntry ("learn pad key"), nullptr);

    // Without a key nothing plays.
    rig.pad (1, 0).setKey (-1);
    // With the key at -1, the press and the release both stay silent.
    SyntheticInput::click (v, { 50.0f, 4.0f });
    EXPECT_TRUE (rig.takeNotes().empty());
}

TEST (PadGUI, TheHeldKeyEndsWhenTheKeyChangedOrTheViewWent)
{
    GridRig rig;

    {
        auto& v = rig.padView (0, 1);
        SyntheticInput::press (v, { 50.0f, 4.0f });
        // The pad started key 37 (36 + row 1), and the release must end that same key. A note-off
        // for the new key 60 would leave 37 sounding.
        rig.pad (0, 1).setKey (60);
        SyntheticInput::release (v, { 50.0f, 4.0f });
        const auto notes = rig.takeNotes();
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0].key, 37);
        EXPECT_FALSE (notes[1].on);
        EXPECT_EQ (notes[1].key, 37);
    }

    // The grid rebuilds while the mouse is held: the view's end sends the note-off.
    auto& v = rig.padView (2, 0);
    SyntheticInput::press (v, { 50.0f, 4.0f });
    rig.grid().setSize (8, 4);
    // The old view is destroyed during this pump, so v must not be used after it and no release is
    // sent. Key 44 is 36 + 2 * 4.
    test::pumpMessages();
    const auto notes = rig.takeNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].on);
    EXPECT_EQ (notes[0].key, 44);
    EXPECT_FALSE (notes[1].on);
    EXPECT_EQ (notes[1].key, 44);
}

TEST (PadGUI, AClickPlaysThroughTheQueueWithoutTheFramesLock)
{
    GridRig rig;
    auto wav = vrom::test::writeStepWav ("padclick.wav", 44100.0, 4000, 0.5f);
    // Without a layer the pad would have nothing to sound in the block rendered at the end.
    rig.instrument.addLayer (rig.pad (0, 0), wav);
    auto& v = rig.padView (0, 0);

    // With the frame's lock held by another thread the click still goes through at once: it
    // never waits for that lock. The next block sounds.
    std::atomic<bool> holding { false }, release { false };
    std::thread holder ([&]
    {
        // The lock is held until the thread's function returns, so the flag set next tells the
        // test that the lock really is taken.
        const juce::ScopedLock held (rig.instrument.frame.getLock());
        holding = true;

        // At most two seconds, so that a click that did wait fails instead of hanging.
        for (int i = 0; i < 2000 && ! release; ++i)
            juce::Thread::sleep (1);
    });

    // Without this wait the press could come before the other thread has the lock, and the test
    // would pass without trying anything.
    while (! holding)
        juce::Thread::sleep (1);

    {
        // The counter covers just the press. The check inside is an EXPECT, which does not leave
        // the test early; returning with the thread unjoined would end the whole program.
        test::ScopedLockWaitCounter waits;
        SyntheticInput::press (v, { 97.0f, 4.0f });
        EXPECT_EQ (waits.getCount(), 0);
    }

    release = true;
    // Joined before rendering, so the frame's lock is free again and the flags the thread refers
    // to are no longer in use.
    holder.join();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The MIDI buffer passed in is empty, so the sound must come from the queued click. At x = 97
    // in a pad 98 wide the velocity is 127, which keeps the level well clear of the limit below.
    rig.instrument.render (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.1f);
    SyntheticInput::release (v, { 97.0f, 4.0f });
}

//==============================================================================
TEST (PadGUI, ShiftAddsTheRectangleFromTheLastSelectedPad)
{
    GridRig rig;
    auto& selection = rig.grid().getSelection();

    // Empty selection: Shift adds nothing.
    selection.deselectAll();
    // There is no last selected pad to span a rectangle from, so the clicked pad is not selected
    // either.
    SyntheticInput::click (rig.padView (3, 2), { 50.0f, 4.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selection.getNumSelected(), 0);

    selection.selectOnly (&rig.pad (1, 1));
    test::pumpMessages();
    // Created after the pump, so the change from selectOnly() is already delivered and not
    // counted.
    test::ChangeCounter changes (selection);
    SyntheticInput::click (rig.padView (3, 2), { 50.0f, 4.0f }, juce::ModifierKeys::shiftModifier);
    // From (1, 1) to (3, 2) are three columns by two rows, both corners included.
    EXPECT_EQ (selection.getNumSelected(), 6);

    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r)
            EXPECT_TRUE (selection.isSelected (&rig.pad (c, r))) << c << ", " << r;

    // Listeners hear of the six pads once and not pad by pad.
    EXPECT_EQ (changes.pumpAndCount(), 1);
}

TEST (VromPadGUI, TheControlsOfASelectedPadDriveEverySelectedPad)
{
    GridRig rig;
    auto& selection = rig.grid().getSelection();
    selection.selectOnly (&rig.pad (0, 0));
    selection.addToSelection (&rig.pad (1, 0));
    selection.addToSelection (&rig.pad (2, 0));
    // The views learn of the selection through messages; the sliders take over the parameters of
    // the selected pads during this pump.
    test::pumpMessages();

    auto& volume = *dynamic_cast<gui::ParameterSlider*> (rig.padView (0, 0).getControl (0));
    EXPECT_EQ (volume.getParameters().size(), 3);
    const auto before = rig.host.history.getNumActionsInCurrentTransaction();
    juce::ignoreUnused (before);

    // Drags 42 pixels upwards on the slider of one pad. The volumes start at 0.0, so a value other
    // than that shows that a pad was reached.
    SyntheticInput::dragFromTo (volume, { 12.0f, 12.0f }, { 12.0f, -30.0f });
    test::pumpMessages();

    for (int c = 0; c < 3; ++c)
        EXPECT_NE (rig.pad (c, 0).getBus().getAmp().getVolumeParameter().getValue(), 0.0) << c;

    EXPECT_EQ (rig.pad (3, 0).getBus().getAmp().getVolumeParameter().getValue(), 0.0);
    // Three actions, one for each pad, lie in the same transaction, which is why one undo brings
    // all three back.
    EXPECT_EQ (rig.host.history.getNumActionsInCurrentTransaction(), 3);
    rig.host.history.undo();

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (rig.pad (c, 0).getBus().getAmp().getVolumeParameter().getValue(), 0.0) << c;

    // Out of the selection, a pad's controls drive only its own pad.
    selection.deselect (&rig.pad (2, 0));
    test::pumpMessages();
    // Deselecting rewires both sides: the slider of pad (2, 0) falls back to its own parameter,
    // and the one of pad (0, 0) goes from three to two.
    auto& own = *dynamic_cast<gui::ParameterSlider*> (rig.padView (2, 0).getControl (0));
    EXPECT_EQ (own.getParameters().size(), 1);
    EXPECT_EQ (volume.getParameters().size(), 2);
}

//==============================================================================
TEST (VromPadGUI, ThePadMenu)
{
    GridRig rig;
    auto& v = rig.padView (0, 0);
    auto& buses = rig.instrument.product->getBusList();
    // The ids of the output entries depend on this count: "none" is 1000 + count + 1 and "new" is
    // 1000 + count + 2. With two buses they are 1003 and 1004.
    const int numBuses = buses.getNumItems();

    rig.choices.dismissMenu();
    v.openPadMenu();
    rig.choices.deliverPendingAnswers();
    ASSERT_EQ (rig.choices.getRequests().size(), 1u);
    // The checks on this entry are finished before the next menu is opened, as a further request
    // may move the list's entries.
    const auto& menu = rig.choices.getRequests()[0];
    const auto texts = menu.getMenuTexts();
    ASSERT_GE (texts.size(), 4);
    EXPECT_EQ (texts[0], "learn pad key");
    EXPECT_EQ (menu.findMenuEntry ("learn pad key")->itemId, 2);
    EXPECT_EQ (texts[1], "clear selected pads");
    EXPECT_EQ (menu.findMenuEntry ("clear selected pads")->itemId, 6);
    EXPECT_EQ (menu.findMenuEntry ("output > none")->itemId, 1000 + numBuses + 1);
    EXPECT_EQ (menu.findMenuEntry ("output > new")->itemId, 1000 + numBuses + 2);
    // Dismissing the menu must leave no undo step.
    EXPECT_FALSE (rig.host.history.canUndo());

    // Learning: ticked, and the pad shows "learn...".
    rig.choices.chooseItem (2);
    v.openPadMenu();
    rig.choices.deliverPendingAnswers();
    // Id 2 is the entry "learn pad key" checked above. The state changes when the answer is
    // delivered, not when the menu opens.
    EXPECT_TRUE (rig.pad (0, 0).isLearningKey());
    rig.choices.dismissMenu();
    v.openPadMenu();
    rig.choices.deliverPendingAnswers();
    EXPECT_TRUE (rig.choices.getRequests().back().findMenuEntry ("learn pad key")->isTicked);
    test::Snapshots::savePng (rig.view, "pad-grid-learning");

    // An unknown id records nothing.
    v.performMenuChoice (77);
    // One past "new", the highest id in use, so this tries the upper end of the output range.
    v.performMenuChoice (1000 + numBuses + 3);
    EXPECT_FALSE (rig.host.history.canUndo());
}

TEST (VromPadGUI, ClearAndOutputActOnEverySelectedPadInOneStep)
{
    GridRig rig;
    auto wav = vrom::test::writeStepWav ("clearpads.wav", 44100.0, 400, 0.5f);
    auto& selection = rig.grid().getSelection();

    for (int c = 0; c < 3; ++c)
        rig.instrument.addLayer (rig.pad (c, 0), wav);

    selection.selectOnly (&rig.pad (0, 0));
    selection.addToSelection (&rig.pad (1, 0));
    selection.addToSelection (&rig.pad (2, 0));

    // Called directly, without a menu, and on the middle pad of the three: the action has to reach
    // the whole selection whichever of its pads it starts from.
    rig.padView (1, 0).performMenuChoice (VromPadGUI::clearPadsId);
    EXPECT_EQ (rig.host.history.getUndoDescription(), "clear selected pads");

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (rig.pad (c, 0).getSoundSetups().getNumItems(), 0) << c;

    rig.host.history.undo();

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (rig.pad (c, 0).getSoundSetups().getNumItems(), 1) << c;

    // "new" makes one bus that all three share; "none" leaves all three without one.
    auto& buses = rig.instrument.product->getBusList();
    const int numBuses = buses.getNumItems();
    rig.padView (1, 0).performMenuChoice (VromPadGUI::outputBase + numBuses + 2);
    EXPECT_EQ (buses.getNumItems(), numBuses + 1);
    // Taken from the pad that was acted on. Comparing pointers shows that the others got the same
    // bus and not one of their own.
    auto* made = rig.pad (1, 0).getBus().getTargetClient().getItem();
    ASSERT_NE (made, nullptr);

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (rig.pad (c, 0).getBus().getTargetClient().getItem(), made) << c;

    rig.padView (1, 0).performMenuChoice (VromPadGUI::outputBase + numBuses + 2);
    // The count is read again because the list has grown since numBuses was taken and the ids move
    // with it: with two buses "none" is outputBase + 3, with three it is outputBase + 4.
    rig.padView (1, 0).performMenuChoice (VromPadGUI::outputBase + buses.getNumItems() + 1);
    EXPECT_EQ (rig.host.history.getUndoDescription(), "change bus for selected pads");

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (rig.pad (c, 0).getBus().getTargetClient().getItem(), nullptr) << c;
}

TEST (VromPadGUI, APadViewDeletedWhileItsMenuIsOpenIgnoresTheAnswer)
{
    GridRig rig;
    rig.choices.chooseItem (VromPadGUI::clearPadsId);
    rig.grid().getSelection().selectOnly (&rig.pad (0, 0));
    rig.padView (0, 0).openPadMenu();
    // The order matters here. The menu is open, the rebuild then destroys its pad view, and only
    // after that does the answer to clear the pads arrive. With the view gone it must change
    // nothing, even though a pad was selected.
    rig.grid().setSize (8, 4);
    test::pumpMessages();
    rig.choices.deliverPendingAnswers();
    EXPECT_FALSE (rig.host.history.canUndo());
}

//==============================================================================
TEST (VromPadGUI, SelectionAndEmptyPadsArePainted)
{
    GridRig rig;
    auto* look = gui::TobbelLook::getInstance();
    auto wav = vrom::test::writeStepWav ("paintpads.wav", 44100.0, 400, 0.5f);
    rig.instrument.addLayer (rig.pad (1, 0), wav);
    auto& selection = rig.grid().getSelection();
    selection.selectOnly (&rig.pad (0, 0));
    selection.addToSelection (&rig.pad (1, 0));
    test::pumpMessages();

    auto& empty = rig.padView (0, 0);
    auto& full = rig.padView (1, 0);
    // Three pixels inside the label's corner. The two pads have the same size, so the point fits
    // both.
    const auto labelPoint = empty.getNameLabel()->getBounds().getTopLeft() + juce::Point<int> (3, 3);

    // A pad with layers fills the label with the accent colour (under the highlight).
    const auto expectedFull = look->highlightColour.overlaidWith (look->highlightColour.withAlpha (0.2f));
    EXPECT_LT (distance (pixelOf (full, labelPoint.x, labelPoint.y), expectedFull), 0.05f);

    // A pad without layers draws it at opacity 0.33.
    const auto expectedEmpty = look->lightColour.overlaidWith (look->highlightColour.withAlpha (0.33f))
                                                .overlaidWith (look->highlightColour.withAlpha (0.066f));
    // The selection highlight of 0.2 is itself drawn at the pad's opacity of 0.33, which gives 0.2
    // * 0.33 = 0.066.
    EXPECT_LT (distance (pixelOf (empty, labelPoint.x, labelPoint.y), expectedEmpty), 0.05f);
}

TEST (ActivityLight, ATriggerLightsFullyAndFadesInFourStepsOfTheSharedTick)
{
    GridRig rig;
    auto& v = rig.padView (0, 0);
    auto& light = v.getLight();
    // The timer is shared by the whole program. The test calls its callback directly and pumps no
    // messages meanwhile, so real time adds no ticks.
    auto* timer = gui::LimitedRepaintTimer::getInstance();
    EXPECT_GE (timer->getNumPollers(), 1);

    // What the audio thread writes: the level and the trigger count, no message.
    rig.pad (0, 0).getActivityBroadcaster().noteActivity (1.0f);
    // One poll carries the noted level to the light.
    rig.view.pollActivity();
    EXPECT_FLOAT_EQ (light.getLevel(), 1.0f);
    EXPECT_TRUE (light.isAnimating());
    EXPECT_GT (pixelOf (light, light.getWidth() / 2, light.getHeight() / 2).getFloatAlpha(), 0.99f);

    // Aligned to a step tick first; then four steps bring it to 0, the fifth ends it.
    while ((timer->getTicks() + 1) % 4 != 0)
        timer->timerCallback();

    // The next tick is a step, so 16 ticks hold exactly four. If the count stands at 7, they are 8
    // to 23, with steps at 8, 12, 16 and 20.
    for (int i = 0; i < 16; ++i)
        timer->timerCallback();

    EXPECT_LE (light.getLevel(), 0.0f);
    // The level has reached 0, but the animation ends one step later, within the four ticks that
    // follow.
    EXPECT_TRUE (light.isAnimating());

    for (int i = 0; i < 4; ++i)
        timer->timerCallback();

    EXPECT_FALSE (light.isAnimating());

    // A poll without a new trigger starts nothing.
    rig.view.pollActivity();
    // The trigger count has not changed since the first poll, so the old trigger must not light
    // the pad again.
    EXPECT_FALSE (light.isAnimating());
}

//==============================================================================
namespace
{
    /** Records the pads it is asked to preview. */
    struct RecordingSlave : vrom::SlaveInstance
    {
        using SlaveInstance::SlaveInstance;
        // Does not call the base class, so a press is just noted. The list does not own the pads.
        void startPreview (vrom::VromPad& pad) override        { previewed.add (&pad); }
        juce::Array<vrom::VromPad*> previewed;
    };
}

TEST (PreviewPadGrid, SquareCellsCentredAndAPressPreviewsThePad)
{
    vrom::test::Instrument instrument;
    RecordingSlave slave (*instrument.product);
    auto& grid = instrument.product->getPadGrid();
    // The view is given the grid and the slave by pointer; both are declared before it and so
    // outlive it.
    vrom::PreviewPadGrid preview (&grid, &slave);
    test::TestHost host (600, 500);
    host.show (preview, { 0, 0, 400, 300 });

    struct Case { int cols, rows, w, h, side, x0, y0; };

    // The side is the smaller of w / cols and h / rows, and the spare space is halved. At 400 x
    // 300 with 4 x 4 it is min (100, 75) = 75, leaving 100 across and so x0 = 50. With 8 columns
    // it is 50, leaving 100 below and so y0 = 50.
    for (auto c : { Case { 4, 4, 400, 300, 75, 50, 0 }, Case { 4, 4, 300, 400, 75, 0, 50 }, Case { 8, 4, 400, 300, 50, 0, 50 } })
    {
        SCOPED_TRACE (juce::String (c.cols) + " x " + juce::String (c.rows) + " at " + juce::String (c.w));
        grid.setSize (c.cols, c.rows);
        // Pumped before the resize, so that the views of the new grid exist when the cells are
        // laid out.
        test::pumpMessages();
        preview.setSize (c.w, c.h);

        // Unlike in the editor's grid, the cells touch: the pitch is the side itself.
        for (int col = 0; col < c.cols; ++col)
            for (int row = 0; row < c.rows; ++row)
                EXPECT_EQ (preview.getPadView (col, row)->getBounds(),
                           juce::Rectangle<int> (c.x0 + col * c.side, c.y0 + row * c.side, c.side, c.side));
    }

    grid.setSize (4, 4);
    test::pumpMessages();
    preview.setSize (400, 300);
    auto* view = preview.getPadView (2, 1);

    // In a preview the pad shows none of its child components.
    for (auto* child : view->getChildren())
        EXPECT_FALSE (child->isVisible());

    // The point is (260, 85). Less the margin of 50, 210 / 75 falls in column 2, and 85 / 75 falls
    // in row 1. The click goes to the preview as a whole, which has to find the pad.
    SyntheticInput::click (preview, { 50.0f + 2 * 75 + 60.0f, 75.0f + 10.0f });
    ASSERT_EQ (slave.previewed.size(), 1);
    EXPECT_EQ (slave.previewed[0], grid.getPadAt (2, 1));
    test::Snapshots::savePng (preview, "preview-pad-grid");
}

TEST (PadGridGUI, ASecondAfterTheLastTriggerOnlyTheGridsPollTicks)
{
    GridRig rig;
    rig.pad (1, 2).getActivityBroadcaster().noteActivity (1.0f);
    rig.pad (3, 0).getActivityBroadcaster().noteActivity (0.5f);

    // The shared timer at its own pace (slower on a loaded machine): lit, then dark again.
    const auto anyAnimating = [&rig]
    {
        // The views are looked up again on each call. The result is true as soon as one light is
        // found running.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (rig.padView (c, r).getLight().isAnimating())
                    return true;

        return false;
    };

    // Waits in short steps, up to 100 of them, and stops once the light is on. Long steps could
    // miss the short flash altogether.
    for (int i = 0; i < 100 && ! rig.padView (1, 2).getLight().isAnimating(); ++i)
        test::pumpMessages (10);

    EXPECT_TRUE (rig.padView (1, 2).getLight().isAnimating());

    for (int i = 0; i < 100 && anyAnimating(); ++i)
        test::pumpMessages (100);

    // One more second with nothing triggered, so that leftover work would have time to show.
    test::pumpMessages (1000);

    auto* timer = gui::LimitedRepaintTimer::getInstance();
    // The lights have left the timer and the grid view is the one poller that remains. A view kept
    // alive by another test would raise this count.
    EXPECT_EQ (timer->getNumPollers(), 1);

    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            auto& light = rig.padView (c, r).getLight();
            EXPECT_FALSE (light.isAnimating()) << c << ", " << r;
            // A request still set would mean a repaint pending for a light that has already gone
            // dark.
            EXPECT_FALSE (light.repaintRequest) << c << ", " << r;
        }
}
