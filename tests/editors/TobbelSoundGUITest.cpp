// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/TobbelSoundGUI.h"

#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/SoundSetup.h"

#include "frame/PresetTestOwner.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "vrom/InstrumentTestRig.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::TobbelSoundGUI;

namespace
{
    // Shared setup for the tests below: one sound without audio and one made from a wav file, both
    // in the same list, plus a host to show editors in. Tests declare the rig before their editor,
    // so the editor is destroyed first, while the sounds and the host still exist.
    struct SoundRig
    {
        SoundRig()
        {
            // Registered before the wav sound is made, so that the formats are known when its file
            // is read.
            sampler::AudioFormatManagerEx::registerBasicFormats();
            empty = new sampler::TobbelSound();
            empty->moveToList (&sounds, -1, nullptr);

            const auto wav = vrom::test::writeStepWav ("soundeditor.wav", 44100.0, 44100, 0.5f, 2);
            loaded = new sampler::TobbelSound (wav);
            loaded->moveToList (&sounds, -1, nullptr);
            loaded->prepareToPlay (44100.0, 512);
            // Gives the background load a head start but proves nothing about its end; tests that
            // need the audio still call waitForAudio.
            test::pumpMessages (200);
        }

        // Declared before the scope, which takes a reference to it. Members are destroyed in
        // reverse order, so the scope ends before the choices do.
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        sampler::SoundList sounds;
        // A plain pointer that goes stale once the sound is deleted, which one of the tests does
        // on purpose.
        sampler::TobbelSound* empty = nullptr;
        sampler::TobbelSound* loaded = nullptr;
        test::TestHost host { 800, 400 };
    };

    /** Waits until the editor's sound has its audio (it loads in the background). */
    bool waitForAudio (TobbelSoundGUI& editor)
    {
        // The condition is checked before each pump, so a sound that already has its audio costs
        // no waiting, and a load that never finishes ends after 100 pumps instead of hanging the
        // run.
        for (int i = 0; i < 100 && ! editor.hasAudio(); ++i)
            test::pumpMessages (50);

        // Asks again rather than returning true, so running out of pumps comes back as false and
        // the caller's ASSERT_TRUE stops the test.
        return editor.hasAudio();
    }

    /** Adds an effect to the sound's chain and delivers the chain's change message. */
    void addEffect (sampler::TobbelSound& sound)
    {
        (new fx::StereoAmp())->moveToList (&sound.getEffectChain(), -1, nullptr);
        test::pumpMessages();
    }

    void removeEffects (sampler::TobbelSound& sound)
    {
        sound.getEffectChain().removeItems (nullptr);
        // The removal reaches listeners through a message, as in addEffect; without the pump, a
        // check right after the call would still see the state before it.
        test::pumpMessages();
    }
}

TEST (TobbelSoundGUI, TheZoomerAboveAndTheRowOfControlsBelow)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });

    // The control row takes the bottom 24 pixels, which leaves 300 - 24 = 276 for the zoomer.
    // Across, the play parameters take 300 and the four sliders 100 each: 300 + 4 * 100 = 700, the
    // full width.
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
    // A pixel on the left edge, where the frame is drawn. The drop test reads the same pixel to
    // show that the frame is gone once there is audio.
    EXPECT_EQ (image.getPixelAt (0, 100), gui::TobbelLook::getInstance()->textColour);
    test::Snapshots::savePng (editor, "sound-editor-no-sample");

    // The editor the sound makes for the context area.
    EXPECT_NE (dynamic_cast<TobbelSoundGUI*> (rig.empty->createContextEditor().get()), nullptr);
}

TEST (TobbelSoundGUI, KeytrackIsOneUndoStepAndTheButtonFollowsTheSound)
{
    SoundRig rig;
    // Set before the editor exists, so the first check shows that the button picks up the sound's
    // state when it is built, not just on later changes.
    rig.empty->setKeytrack (true);
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });
    EXPECT_TRUE (editor.getKeytrackButton().getToggleState());

    editor.getKeytrackButton().triggerClick();
    // triggerClick posts the click as a message, so nothing has changed until the queue is pumped.
    test::pumpMessages();
    EXPECT_FALSE (rig.empty->getKeytrack());
    EXPECT_FALSE (editor.getKeytrackButton().getToggleState());
    EXPECT_EQ (rig.host.history.getUndoDescription(), "keytrack");

    // One undo call has to bring back both the sound's flag and, after the pump, the button.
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
        // The inner scope destroys this editor before the second one is made, so a zoom found
        // there cannot come from the first editor object.
        TobbelSoundGUI editor (*loaded);
        host.show (editor, { 0, 0, 700, 300 });

        for (int i = 0; i < 100 && ! editor.hasAudio(); ++i)
            test::pumpMessages (50);

        ASSERT_TRUE (editor.hasAudio());
        test::pumpMessages();
        auto& zoomer = editor.getZoomer().getZoomer();
        // Makes sure a zoom of 4 is within reach for this sound at this width; otherwise the
        // comparisons below would say nothing about what is remembered.
        ASSERT_GT (editor.getLoopView()->computeMaxZoomX(), 4.0f);
        zoomer.setXzoom (4.0f);
        zoomer.setXoff (-0.5f);
        zoomer.resized();
        ASSERT_FLOAT_EQ (zoomer.getXzoom(), 4.0f);
        // Read back after resized() instead of assumed to be -0.5, so the later comparison uses
        // the offset the zoomer really settled on.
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
        // Compares addresses: the same view object must remain, not an equal one built anew.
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
    // Held by pointer so that the test decides when the editor goes, here after its sound, the
    // reverse of the other tests.
    auto editor = std::make_unique<TobbelSoundGUI> (*rig.empty);
    rig.host.show (*editor, { 0, 0, 700, 300 });
    auto* progress = editor->getRenderProgress();
    ASSERT_NE (progress, nullptr);
    rig.host.show (*progress, { 0, 300, 700, 10 });

    auto* sound = rig.empty;
    // Taken out of the list before the delete, so the list is not left with a pointer to a dead
    // sound. rig.empty still holds the old address afterwards and must not be used.
    rig.sounds.removeItem (sound);
    delete sound;
    // No messages are pumped between the delete and these checks, so the references have to read
    // as null at once.
    EXPECT_EQ (editor->getSound(), nullptr);
    EXPECT_EQ (editor->getPresetBar()->getPresetList(), nullptr);
    EXPECT_EQ (progress->getThread(), nullptr);

    // What outlives the sound draws its empty state and goes without touching it.
    editor->repaint();
    progress->repaint();
    test::pumpMessages();
    const auto image = progress->createComponentSnapshot (progress->getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (350, 5).getAlpha(), 0);
    editor.reset();
}

TEST (TobbelSoundGUI, ThePresetBarChainListAndRenderProgressFollowTheBoundSound)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });

    // Goes from no audio to audio and back, so both directions of rebinding are covered. The first
    // pass binds the sound the editor already shows. The checks follow setSound without a pump, so
    // the binding has to be immediate.
    for (auto* s : { rig.empty, rig.loaded, rig.empty })
    {
        SCOPED_TRACE (s == rig.empty ? "without audio" : "with audio");
        editor.setSound (s);
        ASSERT_NE (editor.getPresetBar(), nullptr);
        ASSERT_NE (editor.getRenderProgress(), nullptr);
        EXPECT_EQ (editor.getPresetBar()->getPresetList(), &s->getPresetList());
        EXPECT_EQ (editor.getRenderProgress()->getThread(), &s->getRenderThread());
        EXPECT_EQ (editor.getChainList().getList(), &s->getEffectChain());

        // Bound, but for the editor around this one to place.
        EXPECT_EQ (editor.getPresetBar()->getParentComponent(), nullptr);
        EXPECT_EQ (editor.getRenderProgress()->getParentComponent(), nullptr);
        EXPECT_EQ (editor.getChainList().getParentComponent(), nullptr);
    }

    // The progress of the loaded sound's chain render, once placed: across, in the current colour.
    editor.setSound (rig.loaded);
    auto* progress = editor.getRenderProgress();
    rig.host.show (*progress, { 0, 300, 200, 10 });
    EXPECT_EQ (progress->createComponentSnapshot (progress->getLocalBounds(), false).getPixelAt (100, 5).getAlpha(), 0);

    addEffect (*rig.loaded);

    // The chain is rendered on its own thread, so the test waits for a completed run, for at most
    // 200 pumps.
    for (int i = 0; i < 200 && rig.loaded->getRenderThread().getCompletedRuns() == 0; ++i)
        test::pumpMessages (10);

    ASSERT_GT (rig.loaded->getRenderThread().getCompletedRuns(), 0);
    EXPECT_DOUBLE_EQ (rig.loaded->getRenderThread().getProgress(), 1.0);
    const auto full = progress->createComponentSnapshot (progress->getLocalBounds(), false);
    // Pixels near both ends of the 200 wide bar: at progress 1.0 it must cover the whole width,
    // where the middle was transparent before the render.
    EXPECT_GT (full.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_GT (full.getPixelAt (195, 5).getAlpha(), 0);

    // Unbound: nothing is kept.
    editor.setSound (nullptr);
    EXPECT_EQ (editor.getPresetBar(), nullptr);
    EXPECT_EQ (editor.getRenderProgress(), nullptr);
    EXPECT_EQ (editor.getChainList().getList(), nullptr);
    removeEffects (*rig.loaded);
}

TEST (TobbelSoundGUI, TheChainListsWidthDecidesWhenAChainChangeLaysTheEditorOut)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });
    auto& list = editor.getChainList();
    ASSERT_FALSE (editor.isChainShown());

    // Each step: the chain list's width, whether the chain then has effects, what is recorded.
    struct Step { const char* name; int listWidth; bool withEffects; bool shown; };
    // The steps build on each other, as each starts from the state the last one left. Effects
    // arriving in a narrow list (0 or 50) turn the shown state on, and emptying a wide one (150)
    // turns it off; other combinations leave it alone. So 150 with effects stays false after the
    // emptying, and 50 emptied stays true. Emptying needs more than 100, since exactly 100 changes
    // nothing.
    const Step steps[] = {
        { "effects in a narrow list", 0, true, true },
        { "emptied in a wide list", 150, false, false },
        { "effects in a wide list: no new layout", 150, true, false },
        { "more effects in a narrow list", 50, true, true },
        { "emptied in a narrow list: no new layout", 50, false, true },
        { "emptied at exactly 100: no new layout", 100, false, true },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // The list has no parent here, so its width is whatever the step sets. It must be set
        // before the chain changes, because the change is what makes the editor look at it.
        list.setSize (step.listWidth, 24);

        if (step.withEffects)
            addEffect (*rig.empty);
        else
            removeEffects (*rig.empty);

        EXPECT_EQ (editor.isChainShown(), step.shown);
        EXPECT_EQ (editor.getZoomer().getBounds(), juce::Rectangle<int> (0, 0, 700, 276));
    }
}

TEST (TobbelSoundGUI, AudioFilesDroppedOnItsWaveViewLoadIntoTheSound)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.empty);
    rig.host.show (editor, { 0, 0, 700, 300 });
    auto& audioView = editor.getLoopView()->getAudioView();
    // One shared instance serves all drags, so it is cleared before use and again afterwards, to
    // keep items from leaking into another test.
    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    ASSERT_NE (payload, nullptr);
    const auto wav = vrom::test::writeStepWav ("dropped.wav", 44100.0, 4410, 0.5f, 2);

    {
        const juce::ScopedLock sl (payload->lock);
        payload->clear();
        payload->addFile (wav.getFullPathName());
    }

    ASSERT_TRUE (audioView.isInterestedInItems (*payload));
    // Calls the drop handler directly, in place of a mouse drag. The payload is emptied before the
    // wait, so the load must not depend on it any more.
    audioView.itemsDropped (10, 10, *payload);
    payload->clear();
    ASSERT_TRUE (waitForAudio (editor));
    EXPECT_EQ (rig.empty->getAudioPart().getAudioData()->getNumChannels(), 2);
    EXPECT_EQ (rig.host.history.getUndoDescription(), "load sample");

    // Over its audio the editor draws no frame.
    test::pumpMessages();
    editor.repaint();
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false);
    EXPECT_NE (image.getPixelAt (0, 100), gui::TobbelLook::getInstance()->textColour);
}

TEST (TobbelSoundGUI, TheLayoutMatchesItsExpectationFile)
{
    SoundRig rig;
    TobbelSoundGUI editor (*rig.loaded);
    rig.host.show (editor, { 0, 0, 700, 300 });
    // The expected layout is that of an editor with audio, so comparing before the load ends would
    // compare the wrong state.
    ASSERT_TRUE (waitForAudio (editor));
    test::pumpMessages();

    const auto mismatches = test::Snapshots::checkExpectation (
        editor, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("sound-editor.json"), "sound-editor-mismatch");
    // An empty list means a match; otherwise each mismatch gets its own line in the failure
    // message. EXPECT lets the test go on, so the dump below is saved either way.
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::saveDump (editor, "sound-editor");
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
    // The amp is a local of this test, so the shared payload has to let go of it before it is
    // destroyed.
    payload->clear();
}
