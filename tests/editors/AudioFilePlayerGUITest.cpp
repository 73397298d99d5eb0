// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AudioFilePlayerGUI.h"

#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Vrom/VromAudioFilePlayerGUI.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "vrom/InstrumentTestRig.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::AudioFilePlayerGUI;
using test::SyntheticInput;

namespace
{
    /** A prepared player with a generated file, its panel in a test host. */
    struct PlayerRig
    {
        explicit PlayerRig (double seconds = 10.0)
        {
            player.prepare (44100.0, 512);
            file = vrom::test::writeStepWav ("player" + juce::String (seconds) + ".wav", 44100.0,
                                             (int) (seconds * 44100.0), 0.5f, 2);
            player.setFile (file);
            host.show (panel, { 0, 0, 300, 100 });
            test::pumpMessages();
        }

        /** Renders blocks until the playback is ready and has produced sound, or the time is up. */
        void renderFor (int milliseconds)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (juce::Time::getMillisecondCounter() < end)
            {
                player.renderBlock (buffer);
                test::pumpMessages (5);
            }
        }

        sampler::AudioFilePlayer player;
        juce::File file;
        test::TestHost host { 500, 300 };
        AudioFilePlayerGUI panel { &player };
    };
}

TEST (AudioFilePlayerGUI, TheTopRowInThirdsAndTheStripBelow)
{
    PlayerRig rig;
    EXPECT_EQ (rig.panel.getPlayButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 24));
    EXPECT_EQ (rig.panel.getVolumeSlider().getBounds(), juce::Rectangle<int> (100, 0, 100, 24));
    EXPECT_EQ (rig.panel.getTuneSlider().getBounds(), juce::Rectangle<int> (200, 0, 100, 24));
    EXPECT_EQ (rig.panel.getOverview().getBounds(), juce::Rectangle<int> (0, 24, 300, 76));
    EXPECT_EQ (rig.panel.getOverview().getComponentID(), "WaveView");
    EXPECT_EQ (rig.panel.getPlayButton().getComponentID(), "Play");
    EXPECT_EQ (rig.panel.getVolumeSlider().getComponentID(), "Volume");
    EXPECT_EQ (rig.panel.getTuneSlider().getComponentID(), "Tune");
}

TEST (AudioFilePlayerGUI, ClicksOnTheStripStartWhereTheyPointAndADragStops)
{
    PlayerRig rig;
    auto& strip = rig.panel.getOverview();

    SyntheticInput::click (strip, { 150.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (rig.player.isPlayingNow());
    EXPECT_EQ (rig.player.getPublishedPlayPosition(), 220500);

    SyntheticInput::click (strip, { 150.0f, 30.0f });
    EXPECT_EQ (rig.player.getPublishedPlayPosition(), 0);
    EXPECT_TRUE (rig.panel.getPlayButton().getToggleState());

    SyntheticInput::dragFromTo (strip, { 100.0f, 30.0f }, { 10.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (rig.player.getNewestPlayback(), nullptr);
    EXPECT_TRUE (rig.player.getNewestPlayback()->isStopping());
}

TEST (AudioFilePlayerGUI, ThePlayButtonDecidesFromThePlayerAndTurnsOffAtTheEnd)
{
    PlayerRig rig (0.2);
    auto& button = rig.panel.getPlayButton();

    SyntheticInput::click (button);
    EXPECT_TRUE (rig.player.isPlayingNow());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (rig.panel.isTicking());

    // The file ends: within a poll the button is off, and a second later nothing ticks.
    rig.renderFor (600);
    EXPECT_FALSE (rig.player.isPlayingNow());
    test::pumpMessages (2 * AudioFilePlayerGUI::pollIntervalMs);
    EXPECT_FALSE (button.getToggleState());

    // A press right after the end starts again (the player says it is not playing).
    SyntheticInput::click (button);
    EXPECT_TRUE (rig.player.isPlayingNow());
    rig.renderFor (600);
    test::pumpMessages (1000);
    EXPECT_FALSE (rig.panel.isTicking());
    EXPECT_FALSE (rig.panel.getOverview().isTicking());
}

TEST (AudioFilePlayerGUI, WhilePlayingTheStripMovesItsLineWithoutRenderingItsImage)
{
    PlayerRig rig (2.0);
    auto& strip = rig.panel.getOverview();
    rig.player.getOverviewImage().waitUntilComplete (5000);
    test::pumpMessages();
    strip.tick();
    const int renders = strip.getNumImageRenders();

    rig.panel.play (44100);
    rig.renderFor (300);

    for (int i = 0; i < 5; ++i)
        strip.tick();

    EXPECT_EQ (strip.getNumImageRenders(), renders);
    EXPECT_GT (strip.getLineX(), 0);
    test::Snapshots::savePng (rig.panel, "file-player-playing");
}

TEST (AudioFilePlayerGUI, ADragCarriesTheFileOrNothing)
{
    struct Case { const char* name; bool withFile; };

    for (auto c : { Case { "with a file", true }, Case { "without a file", false } })
    {
        SCOPED_TRACE (c.name);
        PlayerRig rig;

        if (! c.withFile)
            rig.player.setFile ({});

        SyntheticInput::dragFromTo (rig.panel.getOverview(), { 20.0f, 30.0f }, { 120.0f, 30.0f });
        auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
        ASSERT_NE (payload, nullptr);
        const auto files = payload->getDraggedFiles();

        if (c.withFile)
            EXPECT_EQ (files, juce::StringArray (rig.file.getFullPathName()));
        else
            EXPECT_TRUE (files.isEmpty());
    }
}

TEST (AudioFilePlayerGUI, AsAChoosersPreviewItPlaysReadableFilesAndStopsForOthers)
{
    PlayerRig rig;
    rig.panel.selectedFileChanged (rig.file);
    EXPECT_TRUE (rig.player.isPlayingNow());
    EXPECT_EQ (rig.player.getPublishedPlayPosition(), 0);

    rig.panel.selectedFileChanged (rig.file.getParentDirectory());
    ASSERT_NE (rig.player.getNewestPlayback(), nullptr);
    EXPECT_TRUE (rig.player.getNewestPlayback()->isStopping());

    auto text = rig.file.getSiblingFile ("notes.txt");
    text.replaceWithText ("not audio");
    rig.panel.selectedFileChanged (text);
    EXPECT_EQ (rig.player.getFile(), rig.file);
}

TEST (VromAudioFilePlayerGUI, TheProductsPanelInQuartersWithTheOutputLast)
{
    vrom::test::Instrument instrument;
    auto panel = instrument.product->getFilePlayer()->createUIComponent();
    auto* vromPanel = dynamic_cast<vrom::VromAudioFilePlayerGUI*> (panel.get());
    ASSERT_NE (vromPanel, nullptr);
    vromPanel->setBounds (0, 0, 400, 100);

    EXPECT_EQ (vromPanel->getPlayButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 24));
    EXPECT_EQ (vromPanel->getVolumeSlider().getBounds(), juce::Rectangle<int> (100, 0, 100, 24));
    EXPECT_EQ (vromPanel->getTuneSlider().getBounds(), juce::Rectangle<int> (200, 0, 100, 24));
    EXPECT_EQ (vromPanel->getOutputDropdown().getBounds(), juce::Rectangle<int> (300, 0, 100, 24));
    EXPECT_EQ (vromPanel->getOutputDropdown().getIconName(), "jack");
    EXPECT_EQ (vromPanel->getOutputDropdown().getClient(), &instrument.product->getPreviewOutput());
}
