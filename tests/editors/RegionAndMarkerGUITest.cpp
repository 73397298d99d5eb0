// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/LoopGUI.h"
#include "Tarqlib/editors/MarkerGUI.h"
#include "Tarqlib/editors/RegionGUI.h"
#include "Tarqlib/editors/TimeRulerGUI.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"
#include "Tarqlib/sampler/Region.h"
#include "Tarqlib/sampler/Sequence.h"

#include "WaveViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::LoopGUI;
using editors::MarkerGUI;
using editors::RegionGUI;
using editors::TimeRulerGUI;

namespace
{
    // Passed as the last argument of click() and dragFromTo(); calls that leave it out stand for
    // the left button here.
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

    // The least a sequence needs to feed a ruler: a fixed length in beats and an empty pointer in
    // place of a placement component.
    struct BeatSequence : public sampler::Sequence
    {
        explicit BeatSequence (double beats) : length (beats) {}
        double getLength() const override                               { return length; }
        std::unique_ptr<juce::Component> createPlacement() override    { return {}; }
        double length;
    };

    // Compares only red and blue, each to within 7 steps of the look's highlight colour, so small
    // rendering differences pass. Green and alpha are not looked at, which is why the tests check
    // transparency separately through getAlpha().
    bool isAccent (juce::Colour c)
    {
        const auto accent = tarq::gui::TobbelLook::getInstance()->highlightColour;
        return std::abs ((int) c.getBlue() - (int) accent.getBlue()) < 8 && std::abs ((int) c.getRed() - (int) accent.getRed()) < 8;
    }

    /** A loop with regions and markers in a loop view in the test window. */
    struct LoopScene
    {
        // Positions in the loop run from 0 to 1 over the width, so with the default 500 pixels a
        // step of 0.1 is 50 pixels, and with a width of 1000 it is 100.
        explicit LoopScene (int width = 500, int height = 100)
        {
            view = std::make_unique<LoopGUI> (&loop);
            host.show (*view, { 0, 0, width, height });
        }

        ~LoopScene()
        {
            // The view was built on a pointer to the loop and is shown in the host, so it goes
            // first, whatever the order of the members. The loop, the markers, the regions and the
            // host follow in reverse order of declaration.
            view.reset();
        }

        // Takes an end position and turns it into the length the region wants. The array owns the
        // region and the loop is only handed its address. The view is rebuilt on every call, so
        // fetch references from regionView() after the last add, not before it.
        sampler::Region& addRegion (double start, double end, const juce::String& name = {})
        {
            auto& r = *regions.add (new sampler::Region());
            r.setName (name);
            r.setStartAndLength (start, end - start, true);
            loop.addRegion (&r);
            view->rebuild();
            return r;
        }

        // Works like addRegion(), including the rebuild: a region view fetched earlier should be
        // fetched again afterwards.
        sampler::Marker& addMarker (double position, const juce::String& name = {})
        {
            auto& m = *markers.add (new sampler::Marker());
            m.setName (name);
            m.setPosition (position, true);
            loop.addMarker (&m);
            view->rebuild();
            return m;
        }

        // The result is dereferenced without a check, so the index must belong to a region already
        // added.
        RegionGUI& regionView (int i)   { return *view->getRegionViews()[i]; }
        MarkerGUI& markerView (int i)   { return *view->getMarkerViews()[i]; }

        // Wide enough for the 1000 pixel views of the marker tests. Declared first, it is
        // destroyed last, after everything shown in it.
        test::TestHost host { 1100, 200 };
        juce::OwnedArray<sampler::Region> regions;
        juce::OwnedArray<sampler::Marker> markers;
        sampler::Loop loop;
        std::unique_ptr<LoopGUI> view;
    };

    /** Notes the order in which listeners hear of a release. */
    struct ReleaseListener : public sampler::LoopListener
    {
        // Keeps a reference to the log, so several listeners can write to one list and its order
        // shows who was called first. The log must outlive them.
        ReleaseListener (juce::StringArray& l, const juce::String& n) : log (l), name (n) {}
        void markerReleased (sampler::Marker&, const juce::MouseEvent&) override   { log.add (name); }
        juce::StringArray& log;
        juce::String name;
    };
}

//==============================================================================
TEST (TimeRulerGUI, TicksAndLabelsFollowTheLengthTheTempoAndTheWidth)
{
    // One row of input and what is expected of it: the number of first-level ticks, the number of
    // all deeper ones, and the label of each first-level tick from left to right.
    struct Case
    {
        const char* name;
        double beats, bpm;
        int width;
        int level1, level2;
        juce::StringArray labels;
    };

    // What decides is the room for a beat: 200 / 8 = 25 pixels give beat ticks only, 400 / 4 = 100
    // pixels add 16 finer ones, and 200 / 20 = 10 pixels give none at all. At 120 beats a minute a
    // beat lasts 0.5 seconds, so the fourth label is "1.5". With a tempo of 0 there is no time to
    // show, yet the ticks stay and carry empty labels.
    const Case cases[] = {
        { "8 beats on 200 pixels", 8, 120, 200, 8, 0, { "0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5" } },
        { "4 beats on 400 pixels", 4, 120, 400, 4, 16, { "0.0", "0.5", "1.0", "1.5" } },
        { "20 beats on 200 pixels", 20, 120, 200, 0, 0, {} },
        { "a tempo of 0", 8, 0, 200, 8, 0, { "", "", "", "", "", "", "", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last argument is the height, 40, from which the expected top of 20 for the finer
        // ticks follows.
        const auto ticks = TimeRulerGUI::computeTicks (c.beats, c.bpm, c.width, 40);
        int counts[3] = {};
        juce::StringArray labels;

        for (const auto& t : ticks)
        {
            // Levels above 2 are counted with level 2, which also keeps the index inside the array
            // of three.
            ++counts[juce::jmin (2, t.level)];

            if (t.level == 1)
            {
                labels.add (t.label);
                EXPECT_EQ (t.top, 0);
                // The label was added just before, so size minus one is the number of this beat.
                // The division is done in whole pixels: beat 3 of 8 on 200 pixels gives 3 * 200 /
                // 8 = 75. This also requires the ticks to arrive from left to right.
                EXPECT_EQ (t.x, (int) ((double) labels.size() - 1) * c.width / (int) c.beats);
            }
            else
            {
                EXPECT_EQ (t.top, 20) << "from half the height";
            }
        }

        EXPECT_EQ (counts[1], c.level1);
        EXPECT_EQ (counts[2], c.level2);
        // Empty labels are collected too, so the row with tempo 0 must yield eight empty strings,
        // not an empty list.
        EXPECT_EQ (labels, c.labels);
    }
}

TEST (TimeRulerGUI, ALeftReleaseOffersSnapTickedAsTheSequenceAndARightOneNothing)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    test::TestHost host;
    // Declared before the ruler, which is given its address, so that it is destroyed after it.
    BeatSequence sequence (4);
    TimeRulerGUI ruler (&sequence);
    host.show (ruler, { 0, 0, 400, 30 });

    test::SyntheticInput::click (ruler, { 50, 10 }, rightButton);
    test::pumpMessages();
    EXPECT_TRUE (choices.getRequests().empty());

    // The answer is lined up before the click that opens the menu, and takes effect only in
    // deliverPendingAnswers().
    choices.chooseItem ("snap");
    test::SyntheticInput::click (ruler, { 50, 10 });
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    // The recorded menu holds the tick as it was when the menu opened, with snapping still on. The
    // sequence itself has been switched off by the answer since then.
    EXPECT_TRUE (choices.getRequests()[0].findMenuEntry ("snap")->isTicked);
    EXPECT_FALSE (sequence.isSnapping());
    EXPECT_FALSE (host.history.canUndo()) << "a display setting";

    choices.dismissMenu();
    test::SyntheticInput::click (ruler, { 50, 10 });
    choices.deliverPendingAnswers();
    // Opened after the switch, the second menu shows the entry without its tick. Dismissing it is
    // enough here, as only the recorded request is read.
    EXPECT_FALSE (choices.getRequests()[1].findMenuEntry ("snap")->isTicked);

    const auto image = test::paintToImage (ruler);
    // 4 beats on 400 pixels put a beat at x = 100 and a finer tick at x = 125. The ruler is 30
    // high, so the finer tick starts at 15: y = 5 is still clear above it and y = 25 lies on it.
    EXPECT_GT (image.getPixelAt (100, 25).getAlpha(), 200) << "a beat tick";
    EXPECT_EQ (image.getPixelAt (125, 5).getAlpha(), 0) << "a second-level tick starts at half the height";
    EXPECT_GT (image.getPixelAt (125, 25).getAlpha(), 200);
    test::Snapshots::savePng (ruler, "TimeRulerTwoLevels");
}

//==============================================================================
TEST (RegionGUI, TheBandAndItsHandlesStandAtTheRegion)
{
    LoopScene scene;
    scene.addRegion (0.2, 0.6, "range");
    auto& band = scene.regionView (0);

    // 0.2 * 500 = 100 for the left edge and (0.6 - 0.2) * 500 = 200 for the width.
    EXPECT_EQ (band.getBounds(), juce::Rectangle<int> (100, 0, 200, 100));
    EXPECT_EQ (band.getComponentID(), "range");
    // The handles are children of the loop view and not of the band, so their bounds below are in
    // the same coordinates as the band's.
    EXPECT_EQ (band.getStartHandle().getParentComponent(), scene.view.get());
    EXPECT_EQ (band.getStartHandle().getBounds(), juce::Rectangle<int> (100, 0, 10, 100));
    // The band's last column is 299; a handle 10 pixels wide that ends on it starts at 290.
    EXPECT_EQ (band.getEndHandle().getBounds(), juce::Rectangle<int> (299 - 9, 0, 10, 100));

    const auto start = test::paintToImage (band.getStartHandle());
    const auto end = test::paintToImage (band.getEndHandle());
    // Each handle draws its line on the outer edge of the region, column 0 for the start and
    // column 9 for the end, and leaves its middle transparent.
    EXPECT_TRUE (isAccent (start.getPixelAt (0, 30)));
    EXPECT_EQ (start.getPixelAt (5, 30).getAlpha(), 0);
    EXPECT_TRUE (isAccent (end.getPixelAt (9, 30)));
    EXPECT_EQ (end.getPixelAt (5, 30).getAlpha(), 0);
}

TEST (RegionGUI, ADragMovesTheRegionKeepingItsLengthAsOneStep)
{
    LoopScene scene;
    auto& region = scene.addRegion (0.2, 0.6);
    auto& band = scene.regionView (0);

    // A press without movement records nothing.
    test::SyntheticInput::click (*scene.view, { 200, 5 });
    EXPECT_FALSE (scene.host.history.canUndo());

    // Moving views are dragged in their parent's coordinates.
    test::SyntheticInput::dragFromTo (*scene.view, { 200, 5 }, { 250, 5 });
    // 50 of 500 pixels are 0.1, so the start goes from 0.2 to 0.3 while the length stays 0.4.
    EXPECT_NEAR (region.getStart(), 0.3, 1e-9);
    EXPECT_NEAR (region.getLength(), 0.4, 1e-9);
    // Both ends of the region moved, yet the history must hold a single entry, so that the one
    // undo below brings both back.
    EXPECT_EQ (scene.host.history.getUndoDescriptions(), juce::StringArray { "region change" });

    scene.host.history.undo();
    EXPECT_NEAR (region.getStart(), 0.2, 1e-12);
    EXPECT_NEAR (region.getEnd(), 0.6, 1e-12);
}

TEST (RegionGUI, OnlyTheBarTakesTheMouse)
{
    LoopScene scene;
    scene.addRegion (0.0, 0.5);
    scene.addRegion (0.5, 1.0);
    auto& first = scene.regionView (0);
    auto& second = scene.regionView (1);

    EXPECT_TRUE (first.isFirstRegion());
    EXPECT_FALSE (second.isFirstRegion());
    // hitTest() takes coordinates of the band itself, which is 250 wide and 100 high here. Points
    // between the bars are refused, so they stay free for what lies beneath.
    EXPECT_TRUE (first.hitTest (50, 5));
    EXPECT_FALSE (first.hitTest (50, 50));
    EXPECT_TRUE (second.hitTest (50, 95));
    EXPECT_FALSE (second.hitTest (50, 5));

    // The first region's bar at the top of its band, the others' at the bottom.
    const auto a = test::paintToImage (first), b = test::paintToImage (second);
    EXPECT_TRUE (isAccent (a.getPixelAt (125, 5)));
    EXPECT_FALSE (isAccent (a.getPixelAt (125, 95)));
    EXPECT_TRUE (isAccent (b.getPixelAt (125, 95)));
    EXPECT_FALSE (isAccent (b.getPixelAt (125, 5)));
}

TEST (RegionGUI, ADisabledRegionStaysWhereItIsAndKeepsItsHandlesHidden)
{
    LoopScene scene;
    auto& region = scene.addRegion (0.2, 0.6);
    scene.addRegion (0.7, 0.9);
    auto& band = scene.regionView (0);

    region.setEnabled (false);
    // The view learns of the region's change through a message, so the queue has to run before the
    // view can be checked.
    test::pumpMessages();
    EXPECT_FALSE (band.isEnabled());
    EXPECT_FALSE (band.getStartHandle().isVisible());

    test::SyntheticInput::dragFromTo (*scene.view, { 200, 5 }, { 250, 5 });
    EXPECT_NEAR (region.getStart(), 0.2, 1e-12);
    EXPECT_FALSE (scene.host.history.canUndo());
    // Half of 255 is about 127; the tolerance covers rounding in the rendering.
    EXPECT_NEAR (test::paintToImage (band).getPixelAt (100, 5).getAlpha(), 127, 3) << "the bar at alpha 0.5";

    // Moving the end marker sends the view another update while the region is still disabled.
    region.getEndMarker().setPosition (0.65, true);
    test::pumpMessages();
    EXPECT_FALSE (band.getStartHandle().isVisible());
    EXPECT_FALSE (band.getEndHandle().isVisible()) << "a marker's change message does not bring it back";

    region.setEnabled (true);
    test::pumpMessages();
    EXPECT_TRUE (band.getStartHandle().isVisible());
    EXPECT_TRUE (band.getEndHandle().isVisible());

    // Rebuilt around a new marker, the disabled region's view starts disabled.
    region.setEnabled (false);
    scene.addMarker (0.45, "cue");
    // addMarker() has rebuilt the view, so the region's view is fetched anew instead of using the
    // earlier reference.
    EXPECT_FALSE (scene.regionView (0).isEnabled());
    EXPECT_FALSE (scene.regionView (0).getStartHandle().isVisible());
    test::Snapshots::savePng (*scene.view, "LoopViewTwoRegionsOneDisabledAndAMarker");
    test::Snapshots::saveDump (*scene.view, "LoopViewTwoRegionsOneDisabledAndAMarker");
}

TEST (RegionGUI, AHighlightFlashesAndFadesOut)
{
    LoopScene scene;
    auto& region = scene.addRegion (0.2, 0.6);
    auto& band = scene.regionView (0);

    // The change message is delivered by hand: a pump could let the first tick through.
    region.setHighlight (1.0f);
    band.changeListenerCallback (&region);
    // A full highlight of 1.0 shows as an alpha of 0.5.
    EXPECT_FLOAT_EQ (band.getFlashAlpha(), 0.5f);
    EXPECT_TRUE (band.isTimerRunning());
    EXPECT_EQ (band.getTimerInterval(), RegionGUI::flashIntervalMs);
    // y = 50 lies below the bar at the top of the band, so this pixel shows the flash alone: 0.5 *
    // 255 is about 127.
    EXPECT_NEAR (test::paintToImage (band).getPixelAt (100, 50).getAlpha(), 127, 3);

    // The ticks are called directly, without waiting for the timer. After ten of them the flash is
    // gone and the callback has stopped its own timer.
    for (int i = 0; i < 10; ++i)
        band.timerCallback();

    EXPECT_FLOAT_EQ (band.getFlashAlpha(), 0.0f);
    EXPECT_FALSE (band.isTimerRunning());
}

//==============================================================================
TEST (MarkerGUI, TheRightButtonSnapsForTheDragAndTheListenersHearOfTheReleaseLastFirst)
{
    LoopScene scene (1000);
    auto& marker = scene.addMarker (0.5, "cue");
    auto& handle = scene.markerView (0);
    EXPECT_EQ (handle.getComponentID(), "cue");

    juce::StringArray log;
    ReleaseListener a (log, "a"), b (log, "b");
    scene.loop.addLoopListener (&a);
    scene.loop.addLoopListener (&b);

    // At 1000 pixels the marker stands at x = 500 and is grabbed 2 pixels to the right of it.
    test::SyntheticInput::dragFromTo (*scene.view, { 502, 50 }, { 602, 50 }, rightButton);
    // Snapping is still on after the release; it is the next drag with the left button that turns
    // it off.
    EXPECT_TRUE (marker.isSnapping());
    // Added as a, b and called as b, a.
    EXPECT_EQ (log, (juce::StringArray { "b", "a" }));

    test::SyntheticInput::dragFromTo (*scene.view, { 602, 50 }, { 652, 50 });
    EXPECT_FALSE (marker.isSnapping());
    // The marker follows the distance dragged and not the pointer: 50 pixels from 0.6 give 0.65,
    // although the pointer ends at 652.
    EXPECT_NEAR (marker.getPosition(), 0.65, 1e-9);

    // The listeners are destroyed before the scene, so the loop must not keep their addresses.
    scene.loop.removeLoopListener (&a);
    scene.loop.removeLoopListener (&b);
}

TEST (MarkerGUI, AnUndoableMarkerRecordsOneStepAndAnotherNone)
{
    LoopScene scene (1000);
    auto& undoable = scene.addMarker (0.2);
    auto& fixed = scene.addMarker (0.6);
    // Only the history is switched off for this marker; it can still be dragged, as the move to
    // 0.7 shows.
    fixed.disableUndo();

    test::SyntheticInput::dragFromTo (*scene.view, { 202, 50 }, { 302, 50 });
    EXPECT_NEAR (undoable.getPosition(), 0.3, 1e-9);
    EXPECT_EQ (scene.host.history.getUndoDescriptions(), juce::StringArray { "marker change" });

    test::SyntheticInput::dragFromTo (*scene.view, { 601, 50 }, { 701, 50 });
    EXPECT_NEAR (fixed.getPosition(), 0.7, 1e-9);
    // Still the one entry of the first marker, so the undo below reaches that marker.
    EXPECT_EQ (scene.host.history.getUndoDescriptions().size(), 1);

    scene.host.history.undo();
    EXPECT_NEAR (undoable.getPosition(), 0.2, 1e-12);
}
