// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AudioFilePlayerGUI.h"

#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Vrom/VromAudioFilePlayerGUI.h"
#include "Vrom/VromStandalone.h"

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
        // Ten seconds at 44100 Hz are 441000 frames, so each of the 300 pixels of the strip stands
        // for 1470 frames. The length is part of the file name, so rigs of different lengths do
        // not overwrite each other's file.
        explicit PlayerRig (double seconds = 10.0)
        {
            // Prepared at the rate of the file written next, so the frame numbers in the tests
            // need no conversion.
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

            // Runs for the whole time given, whatever the player does. The blocks follow the
            // message pump and not the audio rate, so a short file ends much sooner than it would
            // sound.
            while (juce::Time::getMillisecondCounter() < end)
            {
                player.renderBlock (buffer);
                test::pumpMessages (5);
            }
        }

        // Declared before the panel, which holds a plain pointer to it: members are destroyed in
        // reverse order, so the player outlives the panel.
        sampler::AudioFilePlayer player;
        juce::File file;
        test::TestHost host { 500, 300 };
        AudioFilePlayerGUI panel { &player };
    };

    /** Starts the panel's player at the frame, renders two blocks so that the position is
        published, and lets the strip take one step. */
    void playFrom (AudioFilePlayerGUI& panel, sampler::AudioFilePlayer& player, juce::int64 frame)
    {
        // The overview image is finished first, so that its completion does not fall into the
        // playback under test.
        player.getOverviewImage().waitUntilComplete (tarq::test::mustHappenWithinMs);
        test::pumpMessages();
        panel.play (frame);
        juce::AudioBuffer<float> buffer (2, 512);

        // The published position starts at the frame itself, so only a greater value shows that a
        // block has been played. After 200 rounds the loop gives up without failing, and the
        // caller's own checks have to notice.
        for (int i = 0; i < 200 && player.getPublishedPlayPosition() <= frame; ++i)
        {
            player.renderBlock (buffer);
            test::pumpMessages (2);
        }

        // Steps the strip by hand, so the line takes up the new position without waiting for a
        // timer.
        panel.getOverview().tick();
        test::pumpMessages();
    }

    /** The column of the strip's play line in a picture of the panel: the first x of the
        accent colour on the strip's middle row, or -1. */
    int lineColumnIn (AudioFilePlayerGUI& panel)
    {
        auto& strip = panel.getOverview();
        // Taken at scale 1, so a pixel of the image is a coordinate of the panel, the same system
        // the strip's bounds are in.
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false);
        const int y = strip.getBounds().getCentreY();

        for (int x = strip.getX(); x < strip.getRight(); ++x)
            if (image.getPixelAt (x, y) == tarq::gui::TobbelLook::getInstance()->highlightColour)
                return x;

        return -1;
    }

    /** A file browser as JUCE's file chooser shows it, with the panel as its preview. */
    struct Browser
    {
        Browser (const juce::File& folder, juce::FilePreviewComponent& preview)
            : browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       folder, nullptr, &preview)
        {
            host.show (browser, { 0, 0, 600, 400 });
        }

        /** Selects the file in the browser's list, once the list has read the folder. */
        bool select (const juce::File& file)
        {
            // JUCE fills the list from a background scan, and a file cannot be selected before it
            // is listed. The selection is therefore repeated, up to 200 times with 10 ms of
            // messages each, until the browser reports the file.
            auto* list = browser.getDisplayComponent();

            for (int i = 0; i < 200; ++i)
            {
                list->setSelectedFile (file);
                test::pumpMessages (10);

                if (browser.getHighlightedFile() == file)
                    return true;
            }

            return false;
        }

        // Declared before the browser it shows, so the browser is destroyed first.
        test::TestHost host { 700, 500 };
        juce::FileBrowserComponent browser;
    };
}

TEST (AudioFilePlayerGUI, TheTopRowInThirdsAndTheStripBelow)
{
    // A width of 300 gives three controls of 100; the row takes 24 of the height of 100 and leaves
    // 76 to the strip.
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

    // A right click plays from the place clicked: 150 of 300 pixels is half of 441000 frames, so
    // 220500. No block is rendered in between, which is why the position can be compared exactly.
    SyntheticInput::click (strip, { 150.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (rig.player.isPlayingNow());
    EXPECT_EQ (rig.player.getPublishedPlayPosition(), 220500);

    // A left click at the same place starts from the beginning instead.
    SyntheticInput::click (strip, { 150.0f, 30.0f });
    EXPECT_EQ (rig.player.getPublishedPlayPosition(), 0);
    EXPECT_TRUE (rig.panel.getPlayButton().getToggleState());

    SyntheticInput::dragFromTo (strip, { 100.0f, 30.0f }, { 10.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (rig.player.getNewestPlayback(), nullptr);
    // The request to stop shows on the playback object at once; silence would need further blocks,
    // and none are rendered here.
    EXPECT_TRUE (rig.player.getNewestPlayback()->isStopping());
}

TEST (AudioFilePlayerGUI, ThePlayButtonDecidesFromThePlayerAndTurnsOffAtTheEnd)
{
    // 0.2 seconds are 8820 frames, used up within 18 blocks of 512, far fewer than renderFor (600)
    // is meant to render.
    PlayerRig rig (0.2);
    auto& button = rig.panel.getPlayButton();

    SyntheticInput::click (button);
    EXPECT_TRUE (rig.player.isPlayingNow());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (rig.panel.isTicking());

    // The file ends: within a poll the button is off, and a second later nothing ticks.
    rig.renderFor (600);
    EXPECT_FALSE (rig.player.isPlayingNow());
    // The button follows the player by polling; two intervals leave room for at least one poll
    // after the end.
    test::pumpMessages (2 * AudioFilePlayerGUI::pollIntervalMs);
    EXPECT_FALSE (button.getToggleState());

    // A press right after the end starts again (the player says it is not playing).
    SyntheticInput::click (button);
    EXPECT_TRUE (rig.player.isPlayingNow());
    rig.renderFor (600);
    // Ticking goes on for a while after the end, so the test waits before it expects both the
    // panel and the strip to be at rest.
    test::pumpMessages (1000);
    EXPECT_FALSE (rig.panel.isTicking());
    EXPECT_FALSE (rig.panel.getOverview().isTicking());
}

TEST (AudioFilePlayerGUI, WhilePlayingTheStripMovesItsLineWithoutRenderingItsImage)
{
    PlayerRig rig (2.0);
    auto& strip = rig.panel.getOverview();
    rig.player.getOverviewImage().waitUntilComplete (tarq::test::mustHappenWithinMs);
    test::pumpMessages();
    strip.tick();
    // Counted after the image is complete and one tick has passed, so a later increase could only
    // come from the playback.
    const int renders = strip.getNumImageRenders();

    // Starts in the middle of 88200 frames, which leaves a second of material for the 300 ms of
    // rendering.
    rig.panel.play (44100);
    rig.renderFor (300);

    for (int i = 0; i < 5; ++i)
        strip.tick();

    // Moving the line must not draw the waveform again, as that would repeat the costly part on
    // each step.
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

        // An empty juce::File takes the file away from the player.
        if (! c.withFile)
            rig.player.setFile ({});

        // A drag with the left button starts a drag and drop, where the right button would stop
        // the playback.
        SyntheticInput::dragFromTo (rig.panel.getOverview(), { 20.0f, 30.0f }, { 120.0f, 30.0f });
        auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
        // The payload exists even without a file; only its list of files is empty then.
        ASSERT_NE (payload, nullptr);
        const auto files = payload->getDraggedFiles();

        if (c.withFile)
            EXPECT_EQ (files, juce::StringArray (rig.file.getFullPathName()));
        else
            EXPECT_TRUE (files.isEmpty());
    }
}

TEST (AudioFilePlayerGUI, InAFileBrowserSelectingAWavPlaysItAndAFolderStops)
{
    sampler::AudioFilePlayer player;
    player.prepare (44100.0, 512);
    auto folder = tarq::test::getTestUserFolder().getChildFile ("preview browser");
    // Clears what an earlier run may have left, so the browser lists just the entries made below.
    folder.deleteRecursively();
    folder.getChildFile ("sub folder").createDirectory();
    const auto wav = vrom::test::writeStepWav ("player2.wav", 44100.0, 88200, 0.5f, 2);
    const auto inFolder = folder.getChildFile ("preview.wav");
    ASSERT_TRUE (wav.copyFileTo (inFolder));

    // Declared before the browser, which is given a plain pointer to it as its preview and so must
    // go first.
    AudioFilePlayerGUI panel (&player);
    Browser browser (folder, panel);
    ASSERT_EQ (panel.getParentComponent(), &browser.browser);

    ASSERT_TRUE (browser.select (inFolder));
    EXPECT_EQ (player.getFile(), inFolder);
    EXPECT_TRUE (player.isPlayingNow());
    EXPECT_EQ (player.getPublishedPlayPosition(), 0);

    // Selecting a folder stops the sound but leaves the wav as the player's file, as the last
    // check shows.
    ASSERT_TRUE (browser.select (folder.getChildFile ("sub folder")));
    ASSERT_NE (player.getNewestPlayback(), nullptr);
    EXPECT_TRUE (player.getNewestPlayback()->isStopping());
    EXPECT_EQ (player.getFile(), inFolder);

    browser.host.removeChildComponent (&browser.browser);
    folder.deleteRecursively();
}

TEST (AudioFilePlayerGUI, BothPanelsDuringPlaybackAtFiveSeconds)
{
    // The player's panel: the line half way along the strip.
    {
        PlayerRig rig;
        rig.panel.setBounds (0, 0, 400, 100);
        playFrom (rig.panel, rig.player, 220500);
        EXPECT_TRUE (rig.panel.getPlayButton().getToggleState());
        // At a width of 400, frame 220500 of 441000 falls on column 200. A pixel is about 1102
        // frames, so the block or two already played moves the line by less than one column, which
        // the tolerance covers.
        EXPECT_NEAR (lineColumnIn (rig.panel), 200, 1);

        // Compares the panel with a stored JSON description; an empty list means that nothing
        // differs.
        const auto mismatches = test::Snapshots::checkExpectation (
            rig.panel, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("file-player.json"), "file-player-mismatch");
        EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
        test::Snapshots::savePng (rig.panel, "file-player-at-5s");
        test::Snapshots::saveDump (rig.panel, "file-player-at-5s");
        rig.player.stopPlayback();
    }

    // The product's panel on its own preview player.
    vrom::test::Instrument instrument;
    auto* player = instrument.product->getFilePlayer();
    ASSERT_NE (player, nullptr);
    player->setFile (vrom::test::writeStepWav ("player10.wav", 44100.0, 441000, 0.5f, 2));
    auto component = player->createUIComponent();
    // Only a view of the panel: component keeps the ownership and has to live as long as this
    // pointer is used.
    auto* panel = dynamic_cast<vrom::VromAudioFilePlayerGUI*> (component.get());
    ASSERT_NE (panel, nullptr);
    test::TestHost host (500, 300);
    host.show (*panel, { 0, 0, 400, 100 });
    test::pumpMessages();
    playFrom (*panel, *player, 220500);
    // The same file length and width as above, so the same column is expected from the derived
    // panel.
    EXPECT_NEAR (lineColumnIn (*panel), 200, 1);

    const auto mismatches = test::Snapshots::checkExpectation (
        *panel, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("vrom-file-player.json"), "vrom-file-player-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::savePng (*panel, "vrom-file-player-at-5s");
    test::Snapshots::saveDump (*panel, "vrom-file-player-at-5s");
    player->stopPlayback();
    test::pumpMessages();
}

TEST (AudioFilePlayerGUI, AsAChoosersPreviewItPlaysReadableFilesAndStopsForOthers)
{
    PlayerRig rig;
    // Calls the preview's callback directly, so the rules are tested without a browser or its
    // background scan.
    rig.panel.selectedFileChanged (rig.file);
    EXPECT_TRUE (rig.player.isPlayingNow());
    EXPECT_EQ (rig.player.getPublishedPlayPosition(), 0);

    rig.panel.selectedFileChanged (rig.file.getParentDirectory());
    ASSERT_NE (rig.player.getNewestPlayback(), nullptr);
    EXPECT_TRUE (rig.player.getNewestPlayback()->isStopping());

    auto text = rig.file.getSiblingFile ("notes.txt");
    text.replaceWithText ("not audio");
    rig.panel.selectedFileChanged (text);
    // A file that is not audio must not replace the one loaded before.
    EXPECT_EQ (rig.player.getFile(), rig.file);
}

TEST (VromAudioFilePlayerGUI, TheProductsPanelInQuartersWithTheOutputLast)
{
    vrom::test::Instrument instrument;
    auto panel = instrument.product->getFilePlayer()->createUIComponent();
    auto* vromPanel = dynamic_cast<vrom::VromAudioFilePlayerGUI*> (panel.get());
    ASSERT_NE (vromPanel, nullptr);
    // The size alone triggers the layout, so no host is needed. With the output dropdown as a
    // fourth control, 400 pixels give four parts of 100.
    vromPanel->setBounds (0, 0, 400, 100);

    EXPECT_EQ (vromPanel->getPlayButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 24));
    EXPECT_EQ (vromPanel->getVolumeSlider().getBounds(), juce::Rectangle<int> (100, 0, 100, 24));
    EXPECT_EQ (vromPanel->getTuneSlider().getBounds(), juce::Rectangle<int> (200, 0, 100, 24));
    EXPECT_EQ (vromPanel->getOutputDropdown().getBounds(), juce::Rectangle<int> (300, 0, 100, 24));
    EXPECT_EQ (vromPanel->getOutputDropdown().getIconName(), "jack");
    // Compares addresses: the dropdown has to control the product's own preview output and not an
    // equal one.
    EXPECT_EQ (vromPanel->getOutputDropdown().getClient(), &instrument.product->getPreviewOutput());
}
