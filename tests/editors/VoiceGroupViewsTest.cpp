// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/VoiceGroupViews.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "support/RealTimeCounters.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "vrom/InstrumentTestRig.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::VoiceGroupListItemGUI;
using editors::VoiceRead;
using editors::VromVoiceGroupChooser;
using gui::ScriptedUserChoices;

namespace
{
    /** Three pads of the instrument playing one long sound each in the instrument's first voice
        group. */
    struct VoiceRig
    {
        VoiceRig()
        {
            const auto wav = vrom::test::writeStepWav ("longvoice.wav", 44100.0, 44100, 0.25f);

            for (int i = 0; i < 3; ++i)
            {
                auto& pad = instrument.pad (i);
                // Pads 0, 1 and 2 answer to keys 36, 37 and 38, so a block with those three notes
                // starts one voice per pad.
                pad.setKey (36 + i);
                instrument.addLayer (pad, wav);
            }
        }

        sampler::VoiceGroup& group()
        {
            // Reached through pad 0, but the pads share the group, so its voice count covers all
            // three.
            return *instrument.pad (0).getVoiceGroup();
        }

        // Renders one block of 256 samples, with a note-on at its first sample for each key given.
        // Without keys the block has no events and simply lets the playing voices run on.
        void renderBlock (std::initializer_list<int> keys = {})
        {
            // Without this the notes of the previous call would be sent again and start more
            // voices.
            midi.clear();

            for (auto key : keys)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);

            instrument.render (buffer, midi);
        }

        ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        vrom::test::Instrument instrument;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
    };
}

TEST (VoiceGroupListItemGUI, TheRowLaysOutLabelReadoutAndChoke)
{
    VoiceRig rig;
    VoiceGroupListItemGUI row (rig.group());
    EXPECT_EQ (row.getHeight(), 30);
    row.setSize (200, 30);

    // The columns fill the row up to its right edge: the label's 50 from x = 60, then three of 30
    // each, 60 + 50 + 3 * 30 = 200.
    EXPECT_EQ (row.getNameLabel()->getBounds(), juce::Rectangle<int> (60, 0, 50, 30));
    EXPECT_EQ (row.getVoiceRead().getBounds(), juce::Rectangle<int> (110, 0, 30, 30));
    EXPECT_EQ (row.getChokeSlider().getBounds(), juce::Rectangle<int> (140, 0, 30, 30));
    EXPECT_EQ (row.getDeleteButton().getBounds(), juce::Rectangle<int> (170, 0, 30, 30));
    EXPECT_EQ (row.getChokeSlider().getIconName(), "xfade");
    EXPECT_EQ (row.getChokeSlider().getParameter(), &rig.group().getChokeTimeParameter());
}

TEST (VromVoiceGroupChooser, CaptionWithoutAGroupAndOneChangeVoicegroupStepPerChoice)
{
    VoiceRig rig;
    auto& client = rig.instrument.pad (0).getVoiceGroupClient();
    test::TestHost host (400, 100, &rig.instrument.frame.getLock());
    VromVoiceGroupChooser chooser (&client, "pad-voice-group");
    host.show (chooser, { 0, 0, 240, 30 });

    EXPECT_EQ (chooser.getLinkButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    ASSERT_NE (chooser.getGroupView(), nullptr);
    EXPECT_EQ (chooser.getGroupView()->getBounds(), juce::Rectangle<int> (30, 0, 210, 30));
    EXPECT_NE (dynamic_cast<VoiceGroupListItemGUI*> (chooser.getGroupView()), nullptr);
    test::Snapshots::savePng (chooser, "voice-group-chooser-linked");

    // Renaming the group keeps its row (and the label being edited).
    auto* row = chooser.getGroupView();
    rig.group().setName ("drums");
    test::pumpMessages();
    // Same address as before the rename: the row must not be rebuilt, or a label being edited
    // would vanish under the user.
    EXPECT_EQ (chooser.getGroupView(), row);

    // "none": one step, the caption in half-transparent white.
    rig.choices.chooseItem ("none");
    test::SyntheticInput::click (chooser.getLinkButton());
    rig.choices.deliverPendingAnswers();
    EXPECT_EQ (client.getItem(), nullptr);
    EXPECT_EQ (chooser.getGroupView(), nullptr);
    EXPECT_EQ (host.history.getUndoDescription(), "change voicegroup");

    const auto image = chooser.createComponentSnapshot (chooser.getLocalBounds(), false);
    const auto base = gui::TobbelLook::getInstance()->baseColour;
    const auto halfWhite = base.overlaidWith (juce::Colours::white.withAlpha (0.5f));
    float brightest = 0.0f;

    // Searches the area right of the 30 wide link button for its brightest pixel. Glyph edges
    // blend into the background, so the brightest pixel comes closest to the caption's own colour;
    // the tolerance allows for thin strokes.
    for (int x = 30; x < 240; ++x)
        for (int y = 0; y < 30; ++y)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

    EXPECT_NEAR (brightest, halfWhite.getBrightness(), 0.08f);
    test::Snapshots::savePng (chooser, "voice-group-chooser-caption");

    host.history.undo();
    test::pumpMessages();
    EXPECT_EQ (client.getItem(), &rig.group());
    EXPECT_NE (chooser.getGroupView(), nullptr);

    // "new" links a new group.
    auto* original = client.getItem();
    // Counted before the choice, so the check shows that exactly one group was added and not that
    // an existing one was linked.
    const int groups = rig.instrument.product->getVoiceGroups().getNumItems();
    rig.choices.chooseItem ("new");
    test::SyntheticInput::click (chooser.getLinkButton());
    rig.choices.deliverPendingAnswers();
    EXPECT_EQ (rig.instrument.product->getVoiceGroups().getNumItems(), groups + 1);
    EXPECT_NE (client.getItem(), original);
    EXPECT_NE (client.getItem(), nullptr);

    // A dismissed menu records nothing.
    const int steps = host.history.getNumActionsInCurrentTransaction();
    rig.choices.dismissMenu();
    test::SyntheticInput::click (chooser.getLinkButton());
    rig.choices.deliverPendingAnswers();
    EXPECT_EQ (host.history.getNumActionsInCurrentTransaction(), steps);
}

TEST (VoiceRead, ReadsActiveOverLimitAndSetsTheLimitFrom1To128)
{
    VoiceRig rig;
    rig.group().requestVoiceLimit (16);
    // The requested limit is given a block to take effect before the readout is built and its
    // value read.
    rig.renderBlock();
    VoiceRead read (rig.group());
    EXPECT_EQ (juce::roundToInt (read.getValue()), 16);

    rig.renderBlock ({ 36, 37, 38 });
    read.poll();
    // Three voices from the three keys, over the limit of 16 set above. The text is refreshed by
    // poll(), so rendering alone would not change it.
    EXPECT_EQ (read.getReadout(), "3/16");

    read.setValue (0.0);
    // Values out of range are pulled to the nearest end: 0 becomes 1 and 500 becomes 128.
    EXPECT_EQ (juce::roundToInt (read.getValue()), 1);
    read.setValue (500.0);
    EXPECT_EQ (juce::roundToInt (read.getValue()), 128);

    // Down to 2 while three play: at most two sound after the next block.
    read.setValue (2.0);
    rig.renderBlock();
    rig.renderBlock();
    read.poll();
    // An upper bound rather than an exact count, since what matters is that no more than the limit
    // remain.
    EXPECT_LE (read.getShownCount(), 2);
    EXPECT_EQ (rig.group().getVoiceLimit(), 2);
}

TEST (VoiceRead, ADoubleClickStopsEveryVoiceAtTheNextBlock)
{
    VoiceRig rig;
    test::TestHost host (200, 100);
    VoiceRead read (rig.group());
    host.show (read, { 0, 0, 30, 30 });
    rig.renderBlock ({ 36, 37, 38 });
    // Without three voices playing first, the final count of 0 would prove nothing.
    ASSERT_EQ (rig.group().getActiveVoiceCount(), 3);

    test::SyntheticInput::doubleClick (read, { 15.0f, 15.0f });

    // Stopped voices fade over "chktime": a few blocks later none is left.
    for (int i = 0; i < 200 && rig.group().getActiveVoiceCount() > 0; ++i)
        rig.renderBlock();

    EXPECT_EQ (rig.group().getActiveVoiceCount(), 0);
}

TEST (VoiceRead, AGestureIsOneVoiceLimitStepAndTheBlockAfterItAllocatesNothing)
{
    VoiceRig rig;
    // Reserves room for events up front, so that growth of the test's own MIDI buffer stays out of
    // the allocation count.
    rig.midi.ensureSize (4096);
    test::TestHost host (200, 100);
    VoiceRead read (rig.group());
    host.show (read, { 0, 0, 30, 30 });
    rig.renderBlock ({ 36, 37, 38 });
    const int before = juce::roundToInt (read.getValue());

    // Dragging upwards raises the value; 215 pixels are enough to reach the top of the range, 128.
    test::SyntheticInput::dragFromTo (read, { 15.0f, 15.0f }, { 15.0f, -200.0f });
    EXPECT_EQ (juce::roundToInt (read.getValue()), 128);
    EXPECT_EQ (host.history.getUndoDescription(), "voice limit");

    {
        test::ScopedAllocationCounter allocations;
        // The first block after the gesture, the one that has to take up the new limit. The
        // counter's scope holds just this call, so allocations by the drag or the undo do not
        // count.
        rig.renderBlock();
        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_EQ (rig.group().getVoiceLimit(), 128);
    // One undo must return to the limit from before the whole drag, not to a value passed on the
    // way. The group is checked after another block, as with the change itself.
    host.history.undo();
    rig.renderBlock();
    EXPECT_EQ (rig.group().getVoiceLimit(), before);
}
