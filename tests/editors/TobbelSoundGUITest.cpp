// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/TobbelSoundGUI.h"

#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/SoundList.h"

#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "vrom/InstrumentTestRig.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::TobbelSoundGUI;

namespace
{
    struct SoundRig
    {
        SoundRig()
        {
            empty = new sampler::TobbelSound();
            empty->moveToList (&sounds, -1, nullptr);

            const auto wav = vrom::test::writeStepWav ("soundeditor.wav", 44100.0, 44100, 0.5f, 2);
            loaded = new sampler::TobbelSound (wav);
            loaded->moveToList (&sounds, -1, nullptr);
            loaded->prepareToPlay (44100.0, 512);
            test::pumpMessages (200);
        }

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        sampler::SoundList sounds;
        sampler::TobbelSound* empty = nullptr;
        sampler::TobbelSound* loaded = nullptr;
        test::TestHost host { 800, 400 };
    };
}

TEST (TobbelSoundGUI, TheZoomerAboveAndTheRowOfControlsBelow)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });

    EXPECT_EQ (editor.getZoomer().getBounds(), juce::Rectangle<int> (0, 0, 700, 276));
    EXPECT_EQ (editor.getPlayParametersEditor()->getBounds(), juce::Rectangle<int> (0, 276, 300, 24));
    EXPECT_EQ (editor.getSlider (0)->getBounds(), juce::Rectangle<int> (300, 276, 100, 24));
    EXPECT_EQ (editor.getSlider (1)->getBounds(), juce::Rectangle<int> (400, 276, 100, 24));
    EXPECT_EQ (editor.getSlider (2)->getBounds(), juce::Rectangle<int> (500, 276, 100, 24));
    EXPECT_EQ (editor.getSlider (3)->getBounds(), juce::Rectangle<int> (600, 276, 100, 24));
    EXPECT_FALSE (editor.getPlayParametersEditor()->getDelaySlider().isVisible());
    EXPECT_EQ (editor.getChainList().getParentComponent(), nullptr);
    EXPECT_EQ (editor.getChainList().getList(), &rig.empty->getEffectChain());

    // No audio: the frame and the text.
    EXPECT_FALSE (editor.hasAudio());
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (0, 100), gui::TobbelLook::getInstance()->textColour);
    test::Snapshots::savePng (editor, "sound-editor-no-sample");

    // The editor the sound makes for the context area.
    EXPECT_NE (dynamic_cast<TobbelSoundGUI*> (rig.empty->createContextEditor().get()), nullptr);
}

TEST (TobbelSoundGUI, KeytrackIsOneUndoStepAndTheButtonFollowsTheSound)
{
    SoundRig rig;
    rig.empty->setKeytrack (true);
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });
    EXPECT_TRUE (editor.getKeytrackButton().getToggleState());

    editor.getKeytrackButton().triggerClick();
    test::pumpMessages();
    EXPECT_FALSE (rig.empty->getKeytrack());
    EXPECT_FALSE (editor.getKeytrackButton().getToggleState());
    EXPECT_EQ (rig.host.history.getUndoDescription(), "keytrack");

    rig.host.history.undo();
    test::pumpMessages();
    EXPECT_TRUE (rig.empty->getKeytrack());
    EXPECT_TRUE (editor.getKeytrackButton().getToggleState());
}

TEST (TobbelSoundGUI, TheZoomStaysWithTheSoundAcrossEditorsAndBindings)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    vrom::test::Instrument instrument;
    const auto wav = vrom::test::writeStepWav ("zoomsound.wav", 44100.0, 44100, 0.5f, 2);
    auto* loaded = instrument.addLayer (instrument.pad (0), wav).getProvider().getSound();
    ASSERT_NE (loaded, nullptr);
    sampler::TobbelSound other;
    test::TestHost host (800, 400);

    {
        TobbelSoundGUI editor (*loaded);
        host.show (editor, { 0, 0, 700, 300 });

        for (int i = 0; i < 100 && ! editor.hasAudio(); ++i)
            test::pumpMessages (50);

        ASSERT_TRUE (editor.hasAudio());
        test::pumpMessages();
        auto& zoomer = editor.getZoomer().getZoomer();
        ASSERT_GT (editor.getLoopView()->computeMaxZoomX(), 4.0f);
        zoomer.setXzoom (4.0f);
        zoomer.setXoff (-0.5f);
        zoomer.resized();
        ASSERT_FLOAT_EQ (zoomer.getXzoom(), 4.0f);
        const float offset = zoomer.getXoff();

        // Another sound and back: the same zoom.
        editor.setSound (&other);
        test::pumpMessages();
        editor.setSound (loaded);
        test::pumpMessages();
        EXPECT_FLOAT_EQ (zoomer.getXzoom(), 4.0f);
        EXPECT_FLOAT_EQ (zoomer.getXoff(), offset);

        // The same sound again changes nothing.
        auto* view = editor.getLoopView();
        editor.setSound (loaded);
        EXPECT_EQ (editor.getLoopView(), view);
        test::Snapshots::savePng (editor, "sound-editor-zoomed");
    }

    // Closed and opened again.
    TobbelSoundGUI reopened (*loaded);
    host.show (reopened, { 0, 0, 700, 300 });
    test::pumpMessages();
    EXPECT_FLOAT_EQ (reopened.getZoomer().getZoomer().getXzoom(), 4.0f);
}

TEST (TobbelSoundGUI, ASoundDeletedBeforeItsEditorLeavesNothingBehind)
{
    SoundRig rig;
    auto editor = std::make_unique<TobbelSoundGUI> (*rig.empty);
    rig.host.show (*editor, { 0, 0, 700, 300 });
    auto* sound = rig.empty;
    rig.sounds.removeItem (sound);
    delete sound;
    EXPECT_EQ (editor->getSound(), nullptr);
    editor.reset();
}

TEST (TobbelSoundGUI, TheEditorRefusesEffects)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });
    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    ASSERT_NE (payload, nullptr);

    fx::StereoAmp amp;
    {
        const juce::ScopedLock sl (payload->lock);
        payload->clear();
        payload->addAudioItem (amp);
    }

    EXPECT_FALSE (editor.isInterestedInItems (*payload));
    payload->clear();
}
