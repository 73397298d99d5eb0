// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/TobbelLoopGUI.h"
#include "Tarqlib/editors/TobbelSoundGUI.h"

#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "frame/PresetTestOwner.h"
#include "InstrumentTestRig.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

TEST (SampleViewInTheEditor, TheSelectedPadsSoundShowsItsWaveInTheContextArea)
{
    test::clearDataFolders();
    gui::installEditorFactories();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    vrom::test::Instrument instrument;

    for (int i = 0; i < 3; ++i)
        instrument.addLayer (instrument.pad (i), vrom::test::writeStepWav ("pad" + juce::String (i) + ".wav", 44100.0, 22050, 0.5f, 2));

    auto editor = test::openEditorWindow (instrument.frame);
    ASSERT_NE (editor, nullptr);

    auto* setup = dynamic_cast<sampler::SoundSetup*> (instrument.pad (0).getSoundSetups().getItem (0));
    ASSERT_NE (setup, nullptr);
    auto* sound = setup->getProvider().getSound();
    ASSERT_NE (sound, nullptr);

    // The sound's own editor, as a layer's selection puts it into the context area.
    gui::ContextEditorManagerScene padScene (&instrument.frame.getContextEditorManager());
    padScene.push (sound);
    padScene.makeActive();
    test::pumpMessages (100);

    auto* wave = test::findComponentById (*editor, "WaveView");
    ASSERT_NE (wave, nullptr) << "the sample view is in the context area";
    auto* soundEditor = wave->findParentComponentOfClass<editors::TobbelSoundGUI>();
    ASSERT_NE (soundEditor, nullptr);
    EXPECT_EQ (soundEditor->getSound(), sound);
    EXPECT_TRUE (wave->isShowing());
    EXPECT_GT (wave->getWidth(), 100);
    EXPECT_GT (wave->getHeight(), 20);
    auto* waveView = dynamic_cast<editors::AudioLoopGUI*> (wave);
    ASSERT_NE (waveView, nullptr);

    for (int i = 0; i < 100 && waveView->getOverviewImage() == nullptr; ++i)
        test::pumpMessages (50);

    EXPECT_NE (waveView->getOverviewImage(), nullptr) << "the sound's waveform, not the empty state";
    EXPECT_TRUE (soundEditor->hasAudio());

    // The dump holds the wave view at its rectangle in the editor.
    const auto area = editor->getLocalArea (wave, wave->getLocalBounds());
    const auto dump = test::Snapshots::dumpTree (*editor);
    std::function<const juce::var* (const juce::var&)> findWave = [&] (const juce::var& node) -> const juce::var*
    {
        if (node["id"].toString() == "WaveView")
            return &node;

        if (auto* children = node["children"].getArray())
            for (auto& child : *children)
                if (auto* found = findWave (child))
                    return found;

        return nullptr;
    };

    auto* node = findWave (dump);
    ASSERT_NE (node, nullptr);
    auto* bounds = (*node)["bounds"].getArray();
    ASSERT_NE (bounds, nullptr);
    ASSERT_EQ (bounds->size(), 4);
    EXPECT_EQ (juce::Rectangle<int> ((int) (*bounds)[0], (int) (*bounds)[1], (int) (*bounds)[2], (int) (*bounds)[3]), area);

    test::Snapshots::savePng (*editor, "vrom-editor-wave-view");
    test::Snapshots::saveDump (*editor, "vrom-editor-wave-view");
    padScene.remove (sound);
    test::pumpMessages();

    for (auto& r : choices.getRequests())
        ADD_FAILURE() << r.title << ": " << r.text;
}
