// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/TobbelLoopGUI.h"

#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/ContextEditorSource.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/ZoomerViewPort.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "frame/PresetTestOwner.h"
#include "InstrumentTestRig.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** The zoom view of a sound's sample, as the sound editor will hold it. */
    struct SampleZoomView : public gui::ZoomerViewPort
    {
        explicit SampleZoomView (sampler::TobbelSound& sound)
            : sampleView (&sound.getAudioPart(), &sound.getLoop())
        {
            setZoomed (&sampleView);
        }

        ~SampleZoomView() override     { setZoomed (nullptr); }

        editors::TobbelLoopGUI sampleView;
    };

    /** Stands for the sound editor in the context area: it shows the sound's sample view. */
    struct SampleEditorSource : public gui::ContextEditorSource
    {
        explicit SampleEditorSource (sampler::TobbelSound& s) : sound (&s) {}

        std::unique_ptr<juce::Component> createContextEditor() override
        {
            auto* s = dynamic_cast<sampler::TobbelSound*> (sound.get());
            return s != nullptr ? std::make_unique<SampleZoomView> (*s) : nullptr;
        }

        juce::String getContextName() const override      { return "sound"; }

        juce::WeakReference<routing::AudioItem> sound;
    };

    juce::Component* findById (juce::Component& root, const juce::String& id)
    {
        if (root.getComponentID() == id)
            return &root;

        for (auto* child : root.getChildren())
            if (auto* found = findById (*child, id))
                return found;

        return nullptr;
    }
}

TEST (SampleViewInTheEditor, TheSelectedPadsSoundShowsItsWaveInTheContextArea)
{
    test::clearDataFolders();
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

    SampleEditorSource source (*sound);
    gui::ContextEditorManagerScene padScene (&instrument.frame.getContextEditorManager());
    padScene.push (&source);
    padScene.makeActive();
    test::pumpMessages (100);

    auto* wave = findById (*editor, "WaveView");
    ASSERT_NE (wave, nullptr) << "the sample view is in the context area";
    EXPECT_TRUE (wave->isShowing());
    EXPECT_GT (wave->getWidth(), 100);
    EXPECT_GT (wave->getHeight(), 20);
    auto* waveView = dynamic_cast<editors::AudioLoopGUI*> (wave);
    ASSERT_NE (waveView, nullptr);
    EXPECT_NE (waveView->getOverviewImage(), nullptr) << "the sound's waveform, not the empty state";

    test::Snapshots::savePng (*editor, "vrom-editor-wave-view");
    test::Snapshots::saveDump (*editor, "vrom-editor-wave-view");
    padScene.remove (&source);
    test::pumpMessages();

    for (auto& r : choices.getRequests())
        ADD_FAILURE() << r.title << ": " << r.text;
}
