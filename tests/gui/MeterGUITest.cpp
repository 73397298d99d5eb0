// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::MeterGUI;

namespace
{
    // Feeds blocks of constant level into an fx::Meter and checks what its MeterGUI views make of
    // them: texts, pixels, repainted areas and the running or resting of their timers. A meter
    // measures while a view is attached, so a view is created before the first block is fed. Views
    // pick up new readings when they paint or in timerCallback(), which several tests call by hand
    // to be independent of the clock. Levels are passed as right, then left, although left is
    // drawn in the upper or left lane. Two further tests cover LimitedRepaintTimer, which the
    // LimitedRepaintComp objects share.
    void feed (fx::Meter& meter, double right, double left)
    {
        routing::SSE2Buffer block (16);

        for (int i = 0; i < 16; ++i)
            block.getFrames()[i] = { right, left };

        meter.measureBlock (block);
    }

    // The snapshot paints the component at once, without the message loop, so each call counts as
    // a paint for getNumTextRenders().
    juce::Image pictureOf (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds());
    }
}

TEST (MeterGUI, DecibelTexts)
{
    struct Case { double linear; const char* text; };

    // The texts are 20 * log10 (linear) with two decimals: 0.5 gives -6.0206 and so "-6.02". Zero
    // has no logarithm and gets a text of its own, and positive values carry no plus sign.
    for (auto c : { Case { 0.0, "-inf" }, Case { 1.0, "0.00" }, Case { 0.5, "-6.02" }, Case { 2.0, "6.02" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (MeterGUI::decibelText (c.linear), c.text);
    }
}

TEST (MeterGUI, ShowsLevelsAndHoldsAndAClickResetsThem)
{
    test::TestHost host;
    fx::Meter meter;
    EXPECT_FALSE (meter.isEnabled());
    MeterGUI view (&meter);
    host.show (view, { 10, 10, 240, 24 });
    // Attaching a view is what switches the meter on; nothing here enables it directly.
    EXPECT_TRUE (meter.isEnabled());

    // All zero: no bars, and the texts drawn once.
    auto image = pictureOf (view);
    const auto& look = *gui::TobbelLook::getInstance();
    EXPECT_EQ (image.getPixelAt (10, 3), look.darkColour);
    EXPECT_EQ (view.getNumTextRenders(), 1);
    EXPECT_EQ (view.getShownTexts(), juce::StringArray ("-inf", "-inf"));
    pictureOf (view);
    // Painting unchanged values again reuses the rendered texts, so the count stays at 1.
    EXPECT_EQ (view.getNumTextRenders(), 1);

    // Holds of 1.0 end at 1 / 1.2 of the width.
    feed (meter, 1.0, 1.0);
    image = pictureOf (view);
    // The width is 240, so 1.0 ends at 240 / 1.2 = 200: pixel 198 is inside the bar and 203 beyond
    // it. Row 3 lies in the upper lane and row 20 in the lower one.
    EXPECT_EQ (image.getPixelAt (198, 3), gui::TobbelLook::getInstance()->highlightColour);
    EXPECT_EQ (image.getPixelAt (203, 3), look.darkColour);
    EXPECT_EQ (image.getPixelAt (198, 20), gui::TobbelLook::getInstance()->highlightColour);
    EXPECT_EQ (view.getNumTextRenders(), 2);
    EXPECT_EQ (view.getShownTexts(), juce::StringArray ("0.00", "0.00"));

    test::SyntheticInput::click (view);
    // The click clears the values in the meter itself, not just their display, so other views of
    // the same meter would lose them too.
    EXPECT_EQ (meter.getHeldMaximum().left, 0.0);
    EXPECT_EQ (meter.getFallingPeak().right, 0.0);
    image = pictureOf (view);
    EXPECT_EQ (image.getPixelAt (198, 3), look.darkColour);
    EXPECT_EQ (view.getNumTextRenders(), 3);
    EXPECT_EQ (view.getShownTexts(), juce::StringArray ("-inf", "-inf"));
}

TEST (MeterGUI, ASquareMeterIsVerticalWithoutTexts)
{
    test::TestHost host;
    fx::Meter meter;
    MeterGUI view (&meter);
    host.show (view, { 10, 10, 40, 40 });
    // Right is 0.5 and left 1.0. In a height of 40 the right bar covers the lower 20 rows, so row
    // 10 is dark and row 30 lit. Vertical bars have no headroom: 1.0 reaches the top.
    feed (meter, 0.5, 1.0);

    const auto image = pictureOf (view);
    EXPECT_EQ (view.getNumTextRenders(), 0);
    EXPECT_EQ (image.getPixelAt (5, 2), gui::TobbelLook::getInstance()->highlightColour);      // left channel, full height
    EXPECT_EQ (image.getPixelAt (35, 10), gui::TobbelLook::getInstance()->darkColour);
    EXPECT_EQ (image.getPixelAt (35, 30), gui::TobbelLook::getInstance()->highlightColour);    // right channel, half
}

TEST (MeterGUI, ViewsKeepTheirMeterMeasuringAndStopWhenItGoes)
{
    auto meter = std::make_unique<fx::Meter>();
    auto first = std::make_unique<MeterGUI> (meter.get());
    auto second = std::make_unique<MeterGUI> (meter.get());
    EXPECT_EQ (meter->getNumViewers(), 2);
    EXPECT_EQ (first->getTimerInterval(), 50);

    meter->setViewValue (20.0);
    meter->sendChangeMessage();
    // The new interval reaches the views with the change message, so messages have to run before
    // it can be seen.
    test::pumpMessages();
    EXPECT_EQ (first->getTimerInterval(), 20);
    EXPECT_EQ (second->getTimerInterval(), 20);

    // Measuring while a view is open: a block moves the levels only then.
    first.reset();
    // One of two viewers has gone, and the meter must go on measuring for the other.
    EXPECT_TRUE (meter->isEnabled());
    feed (*meter, 0.5, 0.25);
    EXPECT_EQ (meter->getHeldMaximum().right, 0.5);
    second.reset();
    EXPECT_FALSE (meter->isEnabled());
    // Clears the 0.5 held from the block before. Without this the check below could not tell an
    // ignored block from a measured one.
    meter->resetPeaks();
    feed (*meter, 0.5, 0.25);
    EXPECT_EQ (meter->getHeldMaximum().right, 0.0);

    // A view whose meter goes stops its timer.
    second = std::make_unique<MeterGUI> (meter.get());
    EXPECT_TRUE (second->isTimerRunning());
    // The meter goes before the view that was given a pointer to it, so the view has to cope with
    // outliving it.
    meter.reset();
    test::pumpMessages (60);
    EXPECT_FALSE (second->isTimerRunning());
}

TEST (MeterGUI, PicturesAtSetLevels)
{
    test::TestHost host (420, 160);
    fx::Meter meter;
    MeterGUI horizontal (&meter), vertical (&meter);
    horizontal.setComponentID ("horizontal");
    vertical.setComponentID ("vertical");
    host.show (horizontal, { 10, 10, 240, 24 });
    host.show (vertical, { 270, 10, 12, 100 });

    // Holds at 1.0 (right) and 0.5 (left); 16 silent frames let the levels fall by a quarter.
    feed (meter, 1.0, 0.5);
    // A block of 16 frames at a fall time of 64 lowers the level by 16 / 64 = 0.25 of full scale,
    // not by a share of its value: 1.0 becomes 0.75 and 0.5 becomes 0.25.
    meter.setFallTime (64.0);
    feed (meter, 0.0, 0.0);
    ASSERT_DOUBLE_EQ (meter.getFallingPeak().right, 0.75);
    ASSERT_DOUBLE_EQ (meter.getFallingPeak().left, 0.25);

    const auto image = host.createComponentSnapshot (host.getLocalBounds());
    const auto& look = *gui::TobbelLook::getInstance();
    // The view is 12 wide and 100 high, so the lanes are 6 wide with their middles near 3 and 9. A
    // level of 0.25 starts at row 75: row 80 is lit and row 70 dark.
    EXPECT_EQ (image.getPixelAt (270 + 3, 10 + 80), look.highlightColour);     // left lane: a quarter
    EXPECT_EQ (image.getPixelAt (270 + 3, 10 + 70), look.darkColour);
    // A level of 0.75 starts at row 25. Row 20 is dark although the held maximum is 1.0, so a
    // vertical meter shows the falling level without the hold.
    EXPECT_EQ (image.getPixelAt (270 + 9, 10 + 30), look.highlightColour);     // right lane: three quarters
    EXPECT_EQ (image.getPixelAt (270 + 9, 10 + 20), look.darkColour);
    // The level bar ends at 0.25 / 1.2 * 240 = 50 and the hold bar at 0.5 / 1.2 * 240 = 100. Pixel
    // 30 is in the first; pixel 70 lies between the two ends and has a third colour.
    EXPECT_EQ (image.getPixelAt (10 + 30, 10 + 3), look.highlightColour);      // left level bar
    EXPECT_NE (image.getPixelAt (10 + 70, 10 + 3), look.highlightColour);      // past it, the hold bar
    EXPECT_NE (image.getPixelAt (10 + 70, 10 + 3), look.darkColour);

    EXPECT_TRUE (test::Snapshots::savePng (host, "meters").existsAsFile());
    test::Snapshots::saveDump (host, "meters");
}

TEST (LimitedRepaint, RepaintsOnRequestAndTicksOnlyWhileAComponentNeedsIt)
{
    struct Counting : public gui::LimitedRepaintComp
    {
        void aboutToRepaint() override  { ++repaints; }
        int repaints = 0;
    };

    {
        Counting light;
        // The instance must exist already, as constructing the component registers it with the
        // shared timer.
        auto* timer = gui::LimitedRepaintTimer::getInstanceWithoutCreating();
        ASSERT_NE (timer, nullptr);
        EXPECT_TRUE (timer->isTimerRunning());
        test::pumpMessages (120);
        // A new component gets one repaint without asking for it.
        EXPECT_EQ (light.repaints, 1);

        // With nothing to do the timer rests, components or not.
        EXPECT_FALSE (timer->isTimerRunning());

        // The timer is resting at this point, so setAnimating() has to wake it as well as set the
        // flag.
        light.setAnimating (true);
        test::pumpMessages (200);
        // A lower bound, because the number of ticks in that time depends on the machine.
        EXPECT_GE (light.repaints, 3);
        light.animating = false;
        // Read right after the flag is cleared: no messages run in between, so no tick can slip in
        // and the count has to stay exact.
        const auto count = light.repaints;
        test::pumpMessages (100);
        EXPECT_EQ (light.repaints, count);
        EXPECT_FALSE (timer->isTimerRunning());

        light.requestLimitedRepaint();
        test::pumpMessages (120);
        EXPECT_EQ (light.repaints, count + 1);
        EXPECT_FALSE (timer->isTimerRunning());
    }

    // The timer object outlives its last component, but it must not keep ticking.
    EXPECT_FALSE (gui::LimitedRepaintTimer::getInstanceWithoutCreating()->isTimerRunning());
}

TEST (LimitedRepaint, ADividerOfFourRepaintsOnEveryFourthTickAndRequestsRepaintOnce)
{
    struct Counting : public gui::LimitedRepaintComp
    {
        // Notes the shared tick number of each repaint, so that the phase can be checked as well
        // as the count.
        void aboutToRepaint() override  { ticks.add (gui::LimitedRepaintTimer::getInstance()->getTicks()); }
        juce::Array<int> ticks;
    };

    Counting slow, fast;
    slow.divider = 4;
    slow.animating = fast.animating = true;
    auto* timer = gui::LimitedRepaintTimer::getInstanceWithoutCreating();
    ASSERT_NE (timer, nullptr);
    // Exactly two, so components of earlier tests must have signed off when they were destroyed.
    EXPECT_EQ (timer->getNumComponents(), 2);

    // The ticks driven by hand, so the test does not depend on the clock.
    timer->stopTimer();
    // Earlier tests may have left any count here. Twelve ticks in a row contain three multiples of
    // 4 wherever they start, so the sizes below hold regardless.
    const auto start = timer->getTicks();

    for (int i = 0; i < 12; ++i)
        timer->timerCallback();

    EXPECT_EQ (fast.ticks.size(), 12);
    ASSERT_EQ (slow.ticks.size(), 3);

    for (auto t : slow.ticks)
        EXPECT_EQ (t % 4, 0) << t;

    EXPECT_GT (slow.ticks.getFirst(), start);

    // Not animating: one repaint per request, on the next allowed tick.
    slow.animating = fast.animating = false;
    fast.ticks.clear();
    slow.ticks.clear();

    for (int i = 0; i < 8; ++i)
        timer->timerCallback();

    EXPECT_TRUE (fast.ticks.isEmpty());
    // Sets the flags directly, because requestLimitedRepaint() would also wake the timer that is
    // being driven by hand.
    fast.repaintRequest = slow.repaintRequest = true;

    // Eight ticks hold two multiples of 4, so a request that was not cleared by its repaint would
    // show up as a second one in slow.
    for (int i = 0; i < 8; ++i)
        timer->timerCallback();

    EXPECT_EQ (fast.ticks.size(), 1);
    EXPECT_EQ (slow.ticks.size(), 1);
    EXPECT_FALSE (fast.repaintRequest);
}

TEST (MeterGUI, RepaintsOnlyTheTicksWhoseReadingMoved)
{
    fx::Meter meter;
    meter.setFallTime (0.0);
    MeterGUI view (&meter);
    view.setSize (72, 200);

    // Silent: every tick finds the reading it painted last.
    for (int tick = 0; tick < 5; ++tick)
        view.timerCallback();

    // The first tick has no earlier reading to compare with and repaints; the other four find the
    // same values.
    EXPECT_EQ (view.getNumReadingRepaints(), 1);

    // A block moves the levels: one repaint, then none while nothing moves again.
    feed (meter, 0.5, 0.25);
    view.timerCallback();
    view.timerCallback();
    EXPECT_EQ (view.getNumReadingRepaints(), 2);

    meter.resetPeaks();
    feed (meter, 0.0, 0.0);
    view.timerCallback();
    EXPECT_EQ (view.getNumReadingRepaints(), 3);
}

TEST (MeterGUI, AStandingMeterRepaintsOnlyTheRowsItsBarsCrossedAndEveryChangedPixelLiesThere)
{
    /** A parent whose cache records the areas its children ask to repaint. */
    struct AreaRecorder : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Stands for "everything": cut down to the view it counts all 72 * 200 pixels, so a full
        // repaint breaks the limit checked below.
        bool invalidateAll() override                               { areas.add ({ 0, 0, 1 << 16, 1 << 16 }); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override  { areas.add (area); return true; }
        void releaseResources() override {}
        juce::RectangleList<int> areas;
    };

    fx::Meter meter;
    meter.setFallTime (0.0);
    juce::Component parent;
    parent.setSize (72, 200);
    // JUCE passes a repaint on to the cached image just for visible components; in a hidden parent
    // the recorder would stay empty.
    parent.setVisible (true);
    MeterGUI view (&meter);
    parent.addAndMakeVisible (view);
    // At the parent's origin, so the areas recorded in the parent's coordinates can be compared
    // with pixels of the view directly.
    view.setBounds (0, 0, 72, 200);
    auto* recorder = new AreaRecorder();
    // The parent takes ownership of the recorder. The raw pointer is good until the image is
    // replaced at the end of the test.
    parent.setCachedComponentImage (recorder);
    view.stopTimer();
    // Lets the view note silence as its painted reading, so the first step is measured from 0 / 0
    // as lastRight and lastLeft assume.
    view.timerCallback();

    // (right, left) levels from tick to tick: rising, falling, one side only, silence.
    const std::pair<double, double> steps[] = { { 0.5, 0.25 }, { 0.6, 0.25 }, { 0.3, 0.9 }, { 0.3, 0.1 }, { 0.0, 0.0 } };

    double lastRight = 0.0, lastLeft = 0.0;

    for (auto [right, left] : steps)
    {
        SCOPED_TRACE (juce::String (right) + " / " + juce::String (left));
        const auto before = view.createComponentSnapshot (view.getLocalBounds());
        // Cleared after the snapshot and before the new levels, so the list holds what this step
        // alone asked for.
        recorder->areas.clear();
        // Drops the peaks of the step before, so that a bar can fall, as from 0.6 to 0.3 on the
        // right.
        meter.resetPeaks();
        feed (meter, right, left);
        view.timerCallback();
        const auto after = view.createComponentSnapshot (view.getLocalBounds());

        int changed = 0, outside = 0;

        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                {
                    ++changed;
                    outside += recorder->areas.containsPoint (juce::Point<int> (x, y)) ? 0 : 1;
                }

        EXPECT_GT (changed, 0);
        EXPECT_EQ (outside, 0) << "pixels changed where nothing was repainted";

        // Only the rows each bar's top crossed, a pixel or two around them: a half meter wide.
        int repainted = 0;

        // A RectangleList keeps its rectangles free of overlaps, so adding up their areas counts
        // no pixel twice.
        for (auto& r : recorder->areas)
            repainted += r.getIntersection (view.getLocalBounds()).getWidth() * r.getIntersection (view.getLocalBounds()).getHeight();

        // From 0.5 / 0.25 to 0.6 / 0.25 the tops cross 0.1 * 200 = 20 rows. The limit is then 36 *
        // (20 + 8) = 1008 pixels out of 14400, where 36 is half the width and 8 the allowance for
        // edges.
        const auto crossed = (std::abs (right - lastRight) + std::abs (left - lastLeft)) * 200.0;
        EXPECT_LE (repainted, juce::roundToInt (36.0 * (crossed + 8.0)));
        lastRight = right;
        lastLeft = left;
    }

    parent.setCachedComponentImage (nullptr);
}

TEST (MeterGUI, RestsWhileNothingMovesWakesForTheNextBlockThatMovesAndStaysStillWhileHidden)
{
    test::TestHost host (200, 100);
    fx::Meter meter;
    meter.setFallTime (0.0);
    MeterGUI view (&meter);
    host.show (view, { 10, 10, 72, 20 });
    EXPECT_TRUE (view.isTimerRunning());

    // Silent: after a few quiet ticks the timer rests.
    for (int tick = 0; tick <= MeterGUI::quietTicksBeforeRest; ++tick)
        view.timerCallback();

    EXPECT_FALSE (view.isTimerRunning());

    // A block that moves nothing wakes nobody; one that moves a value does.
    feed (meter, 0.0, 0.0);
    test::pumpMessages (60);
    EXPECT_FALSE (view.isTimerRunning());
    feed (meter, 0.5, 0.25);
    // The wake arrives through the message loop and not inside feed(), hence the waiting.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return view.isTimerRunning(); }));

    // Its window hidden: the next tick rests, and what the meter measures meanwhile wakes it
    // no more; shown again, it looks at once.
    host.setVisible (false);
    // A single tick is enough here: a hidden view does not wait for the quiet ticks to run out.
    view.timerCallback();
    EXPECT_FALSE (view.isTimerRunning());
    feed (meter, 0.9, 0.8);
    test::pumpMessages (100);
    EXPECT_FALSE (view.isTimerRunning());
    // The block must not leave a wake behind that would fire later, and neither may the next one
    // that moves the values again.
    EXPECT_FALSE (core::PendingWork::isPending());
    feed (meter, 0.3, 0.2);
    test::pumpMessages (60);
    EXPECT_FALSE (view.isTimerRunning());

    host.setVisible (true);
    // No messages are pumped in between: becoming visible starts the timer directly.
    EXPECT_TRUE (view.isTimerRunning());
}
