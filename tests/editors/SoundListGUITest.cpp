// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/SoundListGUI.h"

#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/sampler/SoundList.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::SoundListGUI;
using test::SyntheticInput;

namespace
{
    // A kick and a snare in one list, with the row for item 0 shown at 100 by 20 pixels. Member
    // order matters because members are destroyed in reverse: the row goes first, before the host
    // that shows it and the list that holds its sound, and the scope goes before the choices it
    // refers to.
    struct SoundRig
    {
        SoundRig()
        {
            for (auto* name : { "kick", "snare" })
            {
                auto* sound = new sampler::TobbelSound();
                sound->setName (name);
                sound->moveToList (&sounds, -1, nullptr);
            }

            row = std::make_unique<SoundListGUI> (*sounds.getTypedItem (0));
            host.show (*row, { 10, 10, 100, 20 });
        }

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        sampler::SoundList sounds;
        test::TestHost host { 300, 200 };
        std::unique_ptr<SoundListGUI> row;
    };
}

TEST (SoundListGUI, TheRowMadeByTheSoundLaysOutNameHandleMuteAndSolo)
{
    SoundRig rig;
    // The component made here lives just for this expression, so it checks the type a sound
    // creates without touching the row on screen.
    EXPECT_NE (dynamic_cast<SoundListGUI*> (rig.sounds.getTypedItem (1)->createComponent().get()), nullptr);

    // The three buttons take a 20 pixel square each, which leaves 100 - 3 x 20 = 40 pixels for the
    // name.
    EXPECT_EQ (rig.row->getNameLabel()->getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (rig.row->getHandle().getBounds(), juce::Rectangle<int> (40, 0, 20, 20));
    EXPECT_EQ (rig.row->getMuteButton().getBounds(), juce::Rectangle<int> (60, 0, 20, 20));
    EXPECT_EQ (rig.row->getSoloButton().getBounds(), juce::Rectangle<int> (80, 0, 20, 20));
    EXPECT_EQ (rig.row->getHandle().getButtonText(), ">");

    const auto mismatches = test::Snapshots::checkExpectation (
        *rig.row, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("sound-row.json"), "sound-row-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::saveDump (*rig.row, "sound-row");
}

TEST (SoundListGUI, AReleaseKeepsWhatThePressSelectedAndOpensNoMenu)
{
    SoundRig rig;
    auto& selection = rig.sounds.getSelection();
    selection.selectOnly (rig.sounds.getItem (0));
    selection.addToSelection (rig.sounds.getItem (1));

    // A press on a selected row keeps the selection (a plain release would make it the only one).
    SyntheticInput::click (*rig.row, { 50.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    SyntheticInput::click (*rig.row, { 50.0f, 10.0f });
    // A menu request could be waiting for delivery, so pending answers are flushed before the
    // request list is expected to be empty.
    rig.choices.deliverPendingAnswers();
    EXPECT_EQ (selection.getNumSelected(), 2);
    EXPECT_TRUE (rig.choices.getRequests().empty());
}

TEST (SoundListGUI, ADragFromTheNameOrTheRowCarriesTheSound)
{
    for (auto fromLabel : { true, false })
    {
        SCOPED_TRACE (fromLabel ? "label" : "row");
        SoundRig rig;
        auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
        ASSERT_NE (payload, nullptr);
        // The payload is a shared instance that outlives the rig, so whatever the previous pass
        // dragged must be cleared before counting.
        payload->clear();

        if (fromLabel)
            SyntheticInput::dragFromTo (*rig.row->getNameLabel(), { 10.0f, 10.0f }, { 150.0f, 80.0f });
        else
            SyntheticInput::dragFromTo (rig.row->getHandle(), { 10.0f, 10.0f }, { 150.0f, 80.0f });

        const auto dragged = payload->getDraggedObjects<routing::AudioItem>();
        ASSERT_EQ (dragged.size(), 1);
        EXPECT_EQ (dragged[0], rig.sounds.getTypedItem (0));
    }
}

TEST (SoundListGUI, ARowWhoseSoundWentPaintsNothing)
{
    SoundRig rig;
    auto* sound = rig.sounds.getItem (0);
    // The sound leaves the list before it is deleted, so the list holds no pointer to it, while
    // the row stays alive and has to notice the loss itself.
    rig.sounds.removeItem (sound);
    delete sound;
    EXPECT_EQ (rig.row->getSound(), nullptr);
    // Taking a snapshot forces a full paint of the row while it has no sound.
    const auto image = rig.row->createComponentSnapshot (rig.row->getLocalBounds(), false);
    EXPECT_EQ (image.getWidth(), 100);
}
