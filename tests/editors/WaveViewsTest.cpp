// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AudioLoopGUI.h"
#include "Tarqlib/editors/AudioPartGUI.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/VansedFile.h"
#include "Tarqlib/sampler/AudioPart.h"

#include "WaveViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::AudioLoopGUI;
using editors::AudioPartGUI;

namespace
{
    // Checks a wave view and the part view around it by their painted pixels, timer state, render
    // counts and undo steps. Sample files are written as sines and loaded into parts; a loader
    // thread can be held part-way, so that an unfinished load stays still while it is examined.
    // The fixture for the part view places it in a test window and queues the answers to its menu
    // and file chooser beforehand. An answer arrives when the test delivers it, so a queued choice
    // has to come before the click, and its effects are checked after delivery and, where needed,
    // after pumping messages.
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

    juce::StringArray undoNames (core::TarqHistory& history)
    {
        return history.getUndoDescriptions();
    }

    /** Lets a load stop after a number of frames until the test lets it go on. */
    struct PausingListener : public sampler::AudioDataPart::LoadListener
    {
        explicit PausingListener (int frames) : pauseAt (frames) {}

        // Runs on the loading thread, so waiting here holds up the load itself.
        void chunkLoaded (sampler::AudioDataPart&, int framesLoaded) override
        {
            // Compares for equality, so the pause happens at a chunk that ends exactly on pauseAt;
            // if no chunk ends there, the load runs through and reached stays unsignalled.
            if (framesLoaded == pauseAt)
            {
                // Signalled before the wait: the thread waiting on reached has to wake while the
                // loader is parked on goOn.
                reached.signal();
                // A signal given before this wait is kept by the event and lets it return at once.
                // After ten seconds the load goes on even without one.
                goOn.wait (10000);
            }
        }

        const int pauseAt;
        // Both events reset themselves when a wait returns. One reports that the loader stands
        // still, the other releases it.
        juce::WaitableEvent reached, goOn;
    };

    /** A part that loads on a thread of its own and pauses at 40 % of 5120 frames. */
    struct HalfLoadedPart : public juce::Thread
    {
        // Pausing at 2048 of the 5120 frames that stereo() writes by default gives 2048 / 5120 =
        // 0.4. A file of another length needs another pause to stop at the same fraction.
        explicit HalfLoadedPart (const juce::File& file) : juce::Thread ("test loader"), part (file), pause (2048)
        {
            // Registered before the thread starts, otherwise the chunk at 2048 frames could pass
            // unheard and the wait below would run into its timeout.
            part.addLoadListener (&pause);
            startThread();
            // Holds the constructing thread until the loader has paused, so a test finds a
            // progress that no longer moves.
            pause.reached.wait (10000);
        }

        // The loader may still be parked, so it is released first and then joined. The listener is
        // removed after that, when no chunk can be reported to it, and before the members go. A
        // test that has already signalled goOn itself does no harm, as the second signal merely
        // leaves the event set.
        ~HalfLoadedPart() override
        {
            pause.goOn.signal();
            stopThread (10000);
            part.removeLoadListener (&pause);
        }

        void run() override     { part.reload(); }

        // Declared before pause and so destroyed after it, which is why the destructor has to take
        // the listener off in its body.
        sampler::AudioDataPart part;
        PausingListener pause;
    };

    // The using declaration makes fileNamed public here, so that the lambdas in the case tables
    // can call it on a WaveViewTest reference.
    struct WaveViewTest : public test::SampleFileTest
    {
        using SampleFileTest::fileNamed;

        // The default of 5120 frames belongs together with the pause at 2048 in HalfLoadedPart;
        // the expected progress of 0.4 rests on both.
        juce::File stereo (const juce::String& name = "stereo", int frames = 5120)
        {
            return writeSines (name, test::SampleFormat::wav, 2, frames);
        }
    };
}

//==============================================================================
TEST_F (WaveViewTest, WithoutAnOverviewOrOnceItHasGoneTheEmptyTextShowsInWhite)
{
    ASSERT_TRUE (AudioLoopGUI::getEmptyText().isNotEmpty());

    auto part = test::loadPart (stereo());
    // Owned by the test and not by the part, so it can be deleted below while the view and the
    // part live on.
    auto overview = std::make_unique<sampler::AudioDataOverviewImage> (*part);
    overview->waitUntilComplete (tarq::test::mustHappenWithinMs);

    AudioLoopGUI none, gone (overview.get());

    for (auto* view : { &none, &gone })
        view->setSize (300, 80);

    // The middle of the 300 x 80 view: 100 to 200 across and 25 to 55 down, around the point (150,
    // 40).
    const auto centre = juce::Rectangle<int> (100, 25, 100, 30);
    // Taken before the overview goes, as the counter-check: without it, white pixels found later
    // might belong to the waveform.
    EXPECT_EQ (test::countWhite (test::paintToImage (gone), centre), 0) << "the waveform, not the text";

    // The view is not told of the deletion through setOverviewImage(); it has to notice by itself.
    overview.reset();

    for (auto* view : { &none, &gone })
    {
        const auto image = test::paintToImage (*view);
        EXPECT_GT (test::countWhite (image, centre), 10);
        EXPECT_EQ (test::countWhite (image, { 0, 0, 40, 80 }), 0) << "centred";
        // The image starts out transparent, so an alpha of 0 means that nothing was painted here.
        EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "no background";
    }

    test::Snapshots::savePng (none, "WaveViewEmpty");
}

TEST_F (WaveViewTest, WhileTheFileLoadsTheRestIsVeiledInTheAccentColour)
{
    HalfLoadedPart loading (stereo());
    ASSERT_NEAR (loading.part.getProgress(), 0.4, 1e-9);
    ASSERT_NE (loading.part.getOverviewImage(), nullptr) << "the overview exists while the file loads";
    // With the peaks complete and the load still paused, the running timer and the veil checked
    // below can come from the load alone.
    loading.part.getOverviewImage()->waitUntilComplete (tarq::test::mustHappenWithinMs);

    AudioLoopGUI view (loading.part.getOverviewImage());
    // At a width of 500 the loaded part ends at 0.4 * 500 = 200, so x = 150 lies in it and x = 350
    // under the veil.
    view.setSize (500, 120);
    EXPECT_TRUE (view.isTimerRunning()) << "the load is not finished";
    const auto image = test::paintToImage (view);

    // In the top margin nothing but the background and the veil are drawn.
    const auto dark = gui::TobbelLook::getInstance()->darkColour;
    const auto loaded = image.getPixelAt (150, 3);
    const auto veiled = image.getPixelAt (350, 3);
    EXPECT_EQ (loaded.getARGB(), dark.getARGB());
    EXPECT_NE (veiled.getARGB(), dark.getARGB());
    const auto accent = gui::TobbelLook::getInstance()->highlightColour;
    // The veil is the accent colour laid over the background at 30 %: the blue value moves 0.3 of
    // the way from the dark colour to the accent. The tolerance of 3 levels leaves room for
    // rounding.
    EXPECT_NEAR (veiled.getBlue(), dark.getBlue() + 0.3 * (accent.getBlue() - dark.getBlue()), 3.0);
    EXPECT_NE (image.getPixelAt (199, 3).getARGB(), image.getPixelAt (201, 3).getARGB()) << "the veil starts at 0.4 W";

    test::Snapshots::savePng (view, "WaveViewLoading40");
}

TEST_F (WaveViewTest, ChannelsShareTheHeightLessTheMarginsAndOnlyTheVisibleStretchIsAskedFor)
{
    test::SpyOverview spy (stereo ("long", 44100));
    spy.waitUntilComplete (tarq::test::mustHappenWithinMs);

    AudioLoopGUI whole (&spy);
    whole.setSize (400, 120);
    // Painted for its side effect: the spy notes the bands it is asked for, and the image is
    // dropped.
    test::paintToImage (whole);
    ASSERT_EQ (spy.calls.size(), 2u);
    // Of the 120 pixels of height, 10 are margin at the top and 10 at the bottom. The remaining
    // 100 are split between two channels, giving bands of 50 that start at y = 10 and y = 60.
    EXPECT_EQ (spy.calls[0].area, juce::Rectangle<int> (0, 10, 400, 50));
    EXPECT_EQ (spy.calls[1].area, juce::Rectangle<int> (0, 60, 400, 50));
    EXPECT_EQ (spy.calls[1].channel, 1);
    test::Snapshots::savePng (whole, "WaveViewZoom1");

    // Ten times wider than the window onto it, scrolled to the middle.
    spy.calls.clear();
    juce::Viewport viewport;
    // Without scroll bars the visible area keeps the viewport's full 200 x 120; a bar would take
    // some of it and change the expected rectangle.
    viewport.setScrollBarsShown (false, false);
    viewport.setSize (200, 120);
    AudioLoopGUI wide (&spy);
    wide.setSize (2000, 120);
    // Passing false leaves ownership with the test, since the view is a local object.
    viewport.setViewedComponent (&wide, false);
    viewport.setViewPosition (1000, 0);

    EXPECT_EQ (wide.getVisibleArea(), juce::Rectangle<int> (1000, 0, 200, 120));
    test::paintToImage (viewport);
    ASSERT_EQ (spy.calls.size(), 2u);
    EXPECT_EQ (spy.calls[0].area.getWidth(), 200);
    // The window covers x = 1000 to 1200 of 2000, which makes the fractions 1000 / 2000 = 0.5 and
    // 1200 / 2000 = 0.6.
    EXPECT_NEAR (spy.calls[0].start, 0.5, 1e-12);
    EXPECT_NEAR (spy.calls[0].end, 0.6, 1e-12);
    EXPECT_EQ (wide.getRenderedArea(), juce::Rectangle<int> (1000, 0, 200, 120));

    AudioLoopGUI zoomed (&spy);
    zoomed.setSize (400 * 8, 120);
    viewport.setSize (400, 120);
    // Takes the place of the wide view. At eight times zoom, position 1600 of 3200 again puts the
    // middle of the file at the left edge.
    viewport.setViewedComponent (&zoomed, false);
    viewport.setViewPosition (1600, 0);
    test::Snapshots::savePng (viewport, "WaveViewZoom8");
}

TEST_F (WaveViewTest, ARepaintWithNothingChangedRendersNoNewImage)
{
    auto part = test::loadPart (stereo());
    AudioLoopGUI view (part->getOverviewImage());
    view.setSize (300, 100);

    test::paintToImage (view);
    // The second paint at the same size has to reuse the image of the first, so the count below
    // stays at 1.
    test::paintToImage (view);
    EXPECT_EQ (view.getRenderCount(), 1);

    // One pixel more in width is enough to make the rendered image outdated.
    view.setSize (301, 100);
    test::paintToImage (view);
    EXPECT_EQ (view.getRenderCount(), 2);
}

TEST_F (WaveViewTest, NoRoomForABandOrNoChannelShowsTheEmptyState)
{
    auto part = test::loadPart (stereo());
    AudioLoopGUI view (part->getOverviewImage());
    // The two margins of 10 need 20 pixels, so a height of 19 leaves no room for a band and
    // nothing is rendered.
    view.setSize (300, 19);
    const auto image = test::paintToImage (view);
    EXPECT_EQ (view.getRenderCount(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

//==============================================================================
TEST_F (WaveViewTest, TheTimerRunsOnlyWhileSomethingIsComputed)
{
    struct Case
    {
        const char* name;
        // A case fills the two owners itself, so that what the view points to outlives the call.
        // The return type is void because ASSERT macros leave the function with a plain return,
        // which here ends the case and not the whole test.
        std::function<void (WaveViewTest&, AudioLoopGUI&, std::unique_ptr<sampler::AudioDataOverviewImage>&,
                            std::unique_ptr<sampler::AudioDataPart>&)> run;
    };

    const Case cases[] = {
        { "an incomplete new overview starts at 30 ms; a change message while incomplete at 125 ms",
          [] (WaveViewTest&, AudioLoopGUI& view, auto& image, auto&)
          {
              image = std::make_unique<sampler::AudioDataOverviewImage>();   // no peaks yet
              view.setOverviewImage (image.get());
              EXPECT_TRUE (view.isTimerRunning());
              EXPECT_EQ (view.getTimerInterval(), AudioLoopGUI::newImageIntervalMs);
              // Called directly, without waiting for a message, so the change of interval can be
              // checked at once.
              view.changeListenerCallback (image.get());
              EXPECT_EQ (view.getTimerInterval(), AudioLoopGUI::computingIntervalMs);
          } },
        { "complete peaks of a loaded file stop it",
          [] (WaveViewTest& t, AudioLoopGUI& view, auto& image, auto& part)
          {
              part = test::loadPart (t.stereo());
              image = std::make_unique<sampler::AudioDataOverviewImage>();
              // The incomplete overview sets the timer going first; the complete one that follows
              // then has something to stop.
              view.setOverviewImage (image.get());
              view.setOverviewImage (part->getOverviewImage());
              ASSERT_TRUE (part->getOverviewImage()->isComplete());
              EXPECT_FALSE (view.isTimerRunning());
              // Started again by hand, to show that a tick also stops the timer and not just the
              // change of overview.
              view.startTimer (30);
              view.timerCallback();
              EXPECT_FALSE (view.isTimerRunning());
          } },
        { "a deleted overview stops it",
          [] (WaveViewTest&, AudioLoopGUI& view, auto& image, auto&)
          {
              image = std::make_unique<sampler::AudioDataOverviewImage>();
              view.setOverviewImage (image.get());
              image.reset();
              view.timerCallback();
              EXPECT_FALSE (view.isTimerRunning());
          } },
        { "a failed load stops it and shows the empty state",
          [] (WaveViewTest& t, AudioLoopGUI& view, auto&, auto& part)
          {
              const auto broken = t.fileNamed ("broken.wav");
              // A file with an audio extension but plain text inside exists and can be opened, yet
              // cannot be decoded, which makes reload() fail.
              broken.replaceWithText ("not audio at all");
              part = std::make_unique<sampler::AudioDataPart> (broken);
              part->reload();
              ASSERT_TRUE (part->hasFailed());
              view.setOverviewImage (part->getOverviewImage());
              EXPECT_FALSE (view.isTimerRunning());
              view.startTimer (30);
              view.timerCallback();
              EXPECT_FALSE (view.isTimerRunning());
              EXPECT_GT (test::countWhite (test::paintToImage (view), { 60, 20, 180, 60 }), 10);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both owners are declared before the view and so outlive it.
        std::unique_ptr<sampler::AudioDataOverviewImage> image;
        std::unique_ptr<sampler::AudioDataPart> part;
        AudioLoopGUI view;
        view.setSize (300, 100);
        c.run (*this, view, image, part);
        view.setOverviewImage (nullptr);
    }
}

TEST_F (WaveViewTest, ASecondAfterTheLoadNothingOfTheViewTicks)
{
    HalfLoadedPart loading (stereo());
    AudioLoopGUI view (loading.part.getOverviewImage());
    view.setSize (300, 100);
    EXPECT_TRUE (view.isTimerRunning());

    loading.pause.goOn.signal();
    // The load has to end before the peaks are awaited, since the view keeps its timer for as long
    // as either is unfinished.
    loading.waitForThreadToExit (10000);
    loading.part.getOverviewImage()->waitUntilComplete (tarq::test::mustHappenWithinMs);
    // Timer callbacks need the message loop. 400 ms leave room for three ticks at the 125 ms
    // interval, so the view can see that the work is done and stop.
    test::pumpMessages (400);
    EXPECT_FALSE (view.isTimerRunning());
}

//==============================================================================
namespace
{
    /** A sample's audio part in a wave view inside the test window. */
    struct PartViewTest : public WaveViewTest
    {
        // The part gets its file before the view is made, so the view starts with an overview to
        // show.
        PartViewTest()
        {
            first = stereo ("first");
            second = stereo ("second", 6000);
            audio.setFile (first, true);
            view = std::make_unique<AudioPartGUI> (&audio);
            host.show (*view, { 10, 10, 300, 100 });
        }

        // The view goes before the host that shows it and the part it points to. The order of the
        // members gives the same result.
        ~PartViewTest() override
        {
            view.reset();
        }

        // The default position is the middle of the 300 x 100 view.
        void rightClick (juce::Point<float> at = { 150, 50 })
        {
            test::SyntheticInput::click (*view, at, rightButton);
        }

        juce::File first, second;
        sampler::AudioPart audio;
        test::TestHost host;
        std::unique_ptr<AudioPartGUI> view;
    };
}

TEST_F (PartViewTest, ARightClickWithoutMovementOffersLoadAndClear)
{
    EXPECT_NE (view->getWaveView().getOverviewImage(), nullptr);
    EXPECT_EQ (view->getWaveView().getComponentID(), "WaveView");

    // The answer is queued before the click and handed over by deliverPendingAnswers(), so the
    // menu request can be examined afterwards.
    choices.dismissMenu();
    rightClick();
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto& menu = choices.getRequests()[0];
    EXPECT_EQ (menu.getMenuTexts(), (juce::StringArray { "load sample", "clear" }));
    EXPECT_EQ (menu.findMenuEntry ("load sample")->itemId, AudioPartGUI::loadId);
    EXPECT_EQ (menu.findMenuEntry ("clear")->itemId, AudioPartGUI::clearId);

    choices.clearRequests();
    // A single pixel of movement with the right button held already makes it a drag and not a
    // click.
    test::SyntheticInput::dragFromTo (*view, { 150, 50 }, { 151, 50 }, rightButton, 1);
    test::SyntheticInput::click (*view, { 150, 50 });
    test::pumpMessages();
    EXPECT_TRUE (choices.getRequests().empty()) << "a moved right button or a left click shows nothing";
}

TEST_F (PartViewTest, LoadingIsOneStepAndUndoBringsBackThePreviousFile)
{
    // Two answers in the order they are asked for: the menu's entry first, then the chooser's
    // file.
    choices.chooseItem ("load sample").chooseFile (second);
    rightClick();
    choices.deliverPendingAnswers();
    // The first delivery picks the menu entry, which opens the chooser; this second one hands over
    // the file. The chooser is therefore request 1, after the menu as request 0.
    choices.deliverPendingAnswers();
    EXPECT_EQ (choices.getRequests()[1].title, "open audio file");
    EXPECT_EQ (audio.getPath(), second);
    EXPECT_EQ (undoNames (host.history), juce::StringArray { "load sample" });

    test::pumpMessages();
    EXPECT_EQ (view->getWaveView().getOverviewImage(), audio.getAudioData()->getOverviewImage()) << "re-targeted";

    host.history.undo();
    EXPECT_EQ (audio.getPath(), first);
}

TEST_F (PartViewTest, AFolderOrACancelRecordsNothing)
{
    // The chooser answers with a directory, which must leave the loaded file and the history as
    // they are.
    choices.chooseItem ("load sample").chooseFile (folder);
    rightClick();
    choices.deliverPendingAnswers();
    choices.deliverPendingAnswers();

    choices.chooseItem ("load sample").cancel();
    rightClick();
    choices.deliverPendingAnswers();
    choices.deliverPendingAnswers();

    EXPECT_TRUE (undoNames (host.history).isEmpty());
    EXPECT_EQ (audio.getPath(), first);
}

TEST_F (PartViewTest, ClearIsOneStep)
{
    choices.chooseItem ("clear");
    rightClick();
    // One delivery is enough, because clearing asks no further question.
    choices.deliverPendingAnswers();
    EXPECT_EQ (undoNames (host.history), juce::StringArray { "clear sample" });
    EXPECT_EQ (audio.getAudioData(), nullptr);
    test::pumpMessages();
    EXPECT_GT (test::countWhite (test::paintToImage (*view), { 75, 30, 150, 40 }), 10) << "the empty state";

    host.history.undo();
    EXPECT_EQ (audio.getPath(), first);
}

TEST_F (PartViewTest, AViewDeletedBeforeTheChooserAnswersChangesNothing)
{
    choices.chooseItem ("load sample").chooseFile (second);
    rightClick();
    choices.deliverPendingAnswers();     // the menu's answer asks for the file
    // The view goes while the chooser is still open, so its answer arrives with no view left to
    // act on it.
    view.reset();
    choices.deliverPendingAnswers();
    EXPECT_EQ (audio.getPath(), first);
    EXPECT_TRUE (undoNames (host.history).isEmpty());
}

TEST_F (PartViewTest, DropsLoadTheFirstReadableFileOnly)
{
    // The payload is a shared instance that keeps its files between cases, so each round empties
    // it before filling it.
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    const juce::DragAndDropTarget::SourceDetails details (gui::DragDescriptions::payload, &payload, { 20, 20 });
    const auto text = fileNamed ("notes.txt");
    text.replaceWithText ("hello");
    const auto vanished = stereo ("vanished");
    const auto library = stereo ("from the library");

    struct Case
    {
        const char* name;
        juce::StringArray files;
        bool interested;
        juce::File loaded;
    };

    const Case cases[] = {
        { "only a text file", { text.getFullPathName() }, false, first },
        { "two readable files", { second.getFullPathName(), first.getFullPathName() }, true, second },
        { "a library result's path", { library.getFullPathName() }, true, library },
        { "the file already loaded", { first.getFullPathName() }, true, first },
        { "a file that turned unreadable", { vanished.getFullPathName() }, true, first },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Brings back the same starting point for each case. The history is cleared after the file
        // is set, so the count of steps at the end belongs to the drop.
        audio.setFile (first, true);
        host.history.clearUndoHistory();

        {
            // The inner block gives the lock back before the view looks at the payload.
            const juce::ScopedLock sl (payload.lock);
            payload.clear();

            for (auto& f : c.files)
                payload.addFile (f);
        }

        EXPECT_EQ (view->isInterestedInItems (payload), c.interested);
        const auto before = test::paintToImage (*view).getPixelAt (150, 5);
        host.dragOperationStarted (details);
        // One pixel near the top edge, compared before and during the drag, tells whether the view
        // highlights itself.
        EXPECT_EQ (test::paintToImage (*view).getPixelAt (150, 5) != before, c.interested) << "highlight";

        // The file is spoilt after the view has shown interest, so the drop itself has to cope
        // with it. The case is picked by its name: a new name without "unreadable" would skip this
        // step.
        if (juce::String (c.name).contains ("unreadable"))
            vanished.replaceWithText ("no longer audio");

        // Sent in the uninterested case too, where the text file must not replace the loaded
        // sample.
        view->itemDropped (details);
        host.dragOperationEnded (details);

        EXPECT_EQ (audio.getPath(), c.loaded);
        // A drop that leaves the first file in place records no step, even when that very file was
        // dropped; a real change records one.
        EXPECT_EQ (undoNames (host.history).size(), c.loaded == first ? 0 : 1);
    }
}

TEST_F (PartViewTest, OnlyTheViewOfAPartWithAMissingFileAsksForTheDialogOnce)
{
    auto& list = *library::VansedFileList::getInstance();
    list.clear();
    juce::Array<gui::LayoutSlotProvider*> requests;
    // The opener is shared by the views and refers to a local array, so it is replaced at the end
    // of the test, before that array goes.
    AudioPartGUI::setSearchDialogOpener ([&requests] (gui::LayoutSlotProvider* p) { requests.add (p); });

    sampler::AudioPart other;
    other.setFile (second, true);
    AudioPartGUI otherView (&other);
    host.show (otherView, { 10, 120, 300, 100 });
    test::pumpMessages();

    // The file was not written, so this part has a missing file while the other view's part has a
    // present one.
    audio.setFile (fileNamed ("gone.wav"), true);
    test::pumpMessages();
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0], &host);

    // Another change of the list, and changes of the views' parents, ask for nothing more.
    sampler::AudioPart unrelated;
    // The list takes over the entry, which points to a local part; it is cleared below while that
    // part still exists.
    list.add (std::make_unique<library::VansedFile> (&unrelated, fileNamed ("elsewhere.wav")));
    // Taking the view out and showing it again changes its parent twice, and neither change may
    // count as a new reason to ask.
    host.removeChildComponent (view.get());
    host.show (*view, { 10, 10, 300, 100 });
    test::pumpMessages();
    EXPECT_EQ (requests.size(), 1);

    AudioPartGUI::setSearchDialogOpener ({});
    list.clear();
}
