// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/LoopGUI.h"
#include "Tarqlib/editors/TobbelLoopGUI.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ZoomerViewPort.h"
#include "Tarqlib/sampler/AudioPart.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"
#include "Tarqlib/sampler/Region.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "WaveViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using editors::LoopGUI;
using editors::TobbelLoopGUI;

namespace
{
    // Drives the loop views with synthetic mouse input and reads the result from listeners,
    // regions, markers and the undo history. The LoopGUI tests use a bare loop view 1000 pixels
    // wide, so a pixel x stands for the position x / 1000. The SampleViewTest tests put a
    // TobbelLoopGUI over real audio files and check the zoom limit and the undo steps. Views and
    // listeners are told of many changes by message, so a test pumps messages between changing a
    // model and looking at its view.
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

    /** Notes what a loop view hands its listeners. */
    struct SpanListener : public sampler::LoopListener
    {
        // Spans and positions are collected in lists, so that a test can check how often it was
        // notified as well as the values.
        void loopSpanChanged (double s, double e, juce::Component*) override    { spans.add ({ s, e }); }
        void loopPositionChanged (double p, juce::Component*) override          { positions.add (p); }
        juce::Array<juce::Range<double>> spans;
        juce::Array<double> positions;
    };

    /** A loop view over a plain component that stands for the audio view beneath it. */
    struct RangeScene
    {
        // Both components cover the same area. The view also listens to the mouse events of the
        // component beneath, which is why some tests press on that one and still see the view
        // react.
        RangeScene()
        {
            host.show (beneath, { 0, 0, 1000, 100 });
            host.show (view, { 0, 0, 1000, 100 });
            beneath.addMouseListener (&view, true);
            loop.addLoopListener (&listener);
        }

        // The body runs before the members are destroyed, so both listeners are taken off while
        // they and the objects they listen to still exist.
        ~RangeScene()
        {
            beneath.removeMouseListener (&view);
            loop.removeLoopListener (&listener);
        }

        // The order matters: the view holds a pointer to the loop, so the loop is declared before
        // it and is destroyed after it.
        test::TestHost host { 1100, 200 };
        sampler::Loop loop;
        juce::Component beneath;
        LoopGUI view { &loop };
        SpanListener listener;
    };
}

TEST (LoopGUI, ARightDragSelectsARangeClampedToTheView)
{
    struct Case
    {
        const char* name;
        float from, to;
        double start, end;
    };

    // The positions are pixels and the expected bounds are fractions of the 1000 pixel view. A
    // drag from 300 to 100 gives 0.1 to 0.3, with the smaller end first. A drag to 1090 would give
    // 1.09 and is held at 1.0; one to -50 is held at 0.0.
    const Case cases[] = {
        { "leftwards", 300, 100, 0.1, 0.3 },
        { "past the right edge", 800, 1090, 0.8, 1.0 },
        { "past the left edge", 200, -50, 0.0, 0.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new scene for each case keeps the count of spans at one.
        RangeScene scene;
        test::SyntheticInput::dragFromTo (scene.host, { c.from, 50 }, { c.to, 50 }, rightButton);
        ASSERT_EQ (scene.listener.spans.size(), 1);
        EXPECT_NEAR (scene.listener.spans[0].getStart(), c.start, 1e-9);
        EXPECT_NEAR (scene.listener.spans[0].getEnd(), c.end, 1e-9);
    }
}

TEST (LoopGUI, AnOutlineShowsWhileDraggingAndAPressWithoutMovementNotifiesNothing)
{
    RangeScene scene;
    test::SyntheticInput::click (scene.host, { 300, 50 }, rightButton);
    EXPECT_TRUE (scene.listener.spans.isEmpty());

    // The drag is done in separate steps so that the outline can be examined before the release
    // ends the selection.
    test::SyntheticInput::press (scene.beneath, { 300, 50 }, rightButton);
    test::SyntheticInput::drag (scene.beneath, { 200, 50 }, rightButton);
    EXPECT_TRUE (scene.view.isSelectingRange());
    const auto image = test::paintToImage (scene.view);
    // The range covers x 200 to 300 over the full height. The points tested are on its left edge,
    // on its top edge and in its middle, where the view must stay transparent so that what lies
    // beneath shows through.
    EXPECT_GT (image.getPixelAt (200, 50).getAlpha(), 200) << "the outline's left edge";
    EXPECT_GT (image.getPixelAt (250, 0).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (250, 50).getAlpha(), 0);
    test::Snapshots::savePng (scene.view, "LoopViewRangeOutline");
    test::SyntheticInput::release (scene.beneath, { 200, 50 }, rightButton);
    EXPECT_FALSE (scene.view.isSelectingRange());
}

TEST (LoopGUI, ADoubleClickHandsOverThePositionInTheViewsOwnCoordinates)
{
    RangeScene scene;
    test::SyntheticInput::doubleClick (scene.beneath, { 250, 50 });
    ASSERT_EQ (scene.listener.positions.size(), 1);
    // 250 of 1000 pixels is 0.25.
    EXPECT_NEAR (scene.listener.positions[0], 0.25, 1e-9);
}

TEST (LoopGUI, ARightDragThatBeginsOnAMarkerSelectsNoRange)
{
    RangeScene scene;
    sampler::Marker marker;
    marker.setPosition (0.5, true);
    scene.loop.addMarker (&marker);
    // The marker's view is looked up after the messages have run.
    test::pumpMessages();
    ASSERT_EQ (scene.view.getMarkerViews().size(), 1);

    // The handle stands at x 500 of the loop view: a press at x 5 of it is x 505 of the loop.
    test::SyntheticInput::dragFromTo (scene.host, { 505, 50 }, { 705, 50 }, rightButton);
    EXPECT_TRUE (scene.listener.spans.isEmpty());
    // The handle was gripped 5 pixels from its left edge, so a release at 705 puts it at 700,
    // which is 0.7.
    EXPECT_NEAR (marker.getPosition(), 0.7, 1e-9) << "the marker moved";
    // The marker is declared after the scene and dies before it, so it has to leave the loop
    // first.
    scene.loop.removeMarker (&marker);
}

TEST (LoopGUI, AChangeWithTheSameRegionsAndMarkersKeepsTheViews)
{
    RangeScene scene;
    sampler::Region region;
    sampler::Marker a, b;
    scene.loop.addRegion (&region);
    scene.loop.addMarker (&a);
    test::pumpMessages();
    // The addresses are kept to show that a later change reuses the same view objects instead of
    // building new ones.
    auto* regionView = scene.view.getRegionViews()[0];
    auto* markerView = scene.view.getMarkerViews()[0];

    region.setStartAndLength (0.1, 0.2, true);
    scene.loop.sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (scene.view.getRegionViews()[0], regionView);
    EXPECT_EQ (scene.view.getMarkerViews()[0], markerView);
    // The start of 0.1 is x 100 in a view of 1000 pixels, so the kept view has followed the
    // region.
    EXPECT_EQ (regionView->getX(), 100) << "laid out again";

    scene.loop.addMarker (&b);
    test::pumpMessages();
    EXPECT_EQ (scene.view.getMarkerViews().size(), 2);

    scene.loop.removeMarker (&a);
    scene.loop.removeMarker (&b);
    scene.loop.removeRegion (&region);
}

//==============================================================================
namespace
{
    struct SampleViewTest : public test::SampleFileTest
    {
        // The holder gets its size first because the view takes its bounds from it. The caller
        // owns the view, and the holder, a member of the fixture, outlives it.
        std::unique_ptr<TobbelLoopGUI> makeView (sampler::AudioPart& part, sampler::Loop& loop, int parentWidth)
        {
            holder.setSize (parentWidth, 100);
            auto view = std::make_unique<TobbelLoopGUI> (&part, &loop);
            holder.addAndMakeVisible (*view);
            view->setBounds (holder.getLocalBounds());
            return view;
        }

        juce::Component holder;
    };
}

TEST_F (SampleViewTest, TheZoomGoesAsFarAsFivePixelsASample)
{
    sampler::AudioPart audio, empty;
    sampler::Loop loop;
    audio.setFile (writeSines ("second", test::SampleFormat::wav, 1, 44100), true);

    auto view = makeView (audio, loop, 882);
    // 44100 samples at 5 pixels each are 220500 pixels, and 220500 / 882 = 250. Without a file, or
    // before the view has a width, the limit is 1.
    EXPECT_FLOAT_EQ (view->getMaxZoomX(), 250.0f);
    EXPECT_FLOAT_EQ (view->getMaxZoomY(), 1.0f);

    auto emptyView = makeView (empty, loop, 882);
    EXPECT_FLOAT_EQ (emptyView->getMaxZoomX(), 1.0f);

    TobbelLoopGUI unplaced (&audio, &loop);
    EXPECT_FLOAT_EQ (unplaced.getMaxZoomX(), 1.0f) << "no width known yet";
    gui::ZoomerViewPort zoomView;
    zoomView.setZoomed (&unplaced);
    const auto state = zoomView.createStateXml();

    // A limit worked out from a width of zero would show up here as an infinite or undefined
    // number in the saved state.
    for (auto* attribute : { "xzoom", "yzoom", "xoff", "yoff" })
        EXPECT_TRUE (std::isfinite (state->getDoubleAttribute (attribute))) << attribute;

    // The port lets go of the view while both still exist.
    zoomView.setZoomed (nullptr);

    // A new file recomputes the limit.
    audio.setFile (writeSines ("half", test::SampleFormat::wav, 1, 22050), true);
    test::pumpMessages();
    // Half the samples give half the limit: 22050 x 5 / 882 = 125.
    EXPECT_FLOAT_EQ (view->getMaxZoomX(), 125.0f);
}

TEST_F (SampleViewTest, DraggingTheSoundsRangeEndIsOneChangeRegionStep)
{
    test::TestHost host { 1100, 200 };
    sampler::TobbelSound sound (writeSines ("kick", test::SampleFormat::wav, 2, 44100));
    TobbelLoopGUI view (&sound.getAudioPart(), &sound.getLoop());
    host.show (view, { 0, 0, 1000, 100 });
    test::pumpMessages();

    auto& range = sound.getRange();
    range.setStartAndLength (0.2, 0.4, true);
    // The null history keeps this setup out of the undo list, so the drag below is the one step
    // that the test finds there.
    sound.markerDragEnded (range.getEndMarker(), nullptr);    // the committed span
    test::pumpMessages();
    ASSERT_EQ (view.getLoopView().getRegionViews().size(), 1);
    const auto start = range.getStart(), length = range.getLength();

    // The end handle's line at x 9 stands at (W - 1) x 0.6.
    test::SyntheticInput::dragFromTo (host, { 593, 50 }, { 693, 50 });
    // 100 pixels of 999 are about 0.1001, which puts the end near 0.7001; hence the wider
    // tolerance.
    EXPECT_NEAR (range.getEnd(), 0.7, 1e-3);
    EXPECT_EQ (host.history.getUndoDescriptions(), juce::StringArray { "change region" });

    host.history.undo();
    // Compared exactly: undo has to bring back the stored numbers, not values worked out again
    // from pixels.
    EXPECT_EQ (range.getStart(), start);
    EXPECT_EQ (range.getLength(), length);
}

TEST_F (SampleViewTest, ARightDragSetsThePlayRegionAndWithAltTheLoop)
{
    test::TestHost host { 1100, 200 };
    sampler::TobbelSound sound (writeSines ("snare", test::SampleFormat::wav, 2, 44100));
    sound.getModeParameter().setValue (1.0, nullptr);      // loop mode: the loop region is shown too
    test::pumpMessages();
    TobbelLoopGUI view (&sound.getAudioPart(), &sound.getLoop());
    host.show (view, { 0, 0, 1000, 100 });
    test::pumpMessages();

    test::SyntheticInput::dragFromTo (host, { 300, 50 }, { 100, 50 }, rightButton);
    // The tolerance tells the scales apart: a dragged range divides by the full 1000 pixels,
    // whereas 300 / 999 would be 0.3003 and fail.
    EXPECT_NEAR (sound.getRange().getStart(), 0.1, 1e-6);
    EXPECT_NEAR (sound.getRange().getEnd(), 0.3, 1e-6);

    {
        // Alt is held through the live modifier state for this block alone; the drag itself is
        // given just the right button.
        gui::ScopedModifierKeys alt (juce::ModifierKeys (juce::ModifierKeys::altModifier));
        test::SyntheticInput::dragFromTo (host, { 400, 50 }, { 700, 50 }, rightButton);
    }

    EXPECT_NEAR (sound.getLoopRegion().getStart(), 0.4, 1e-6);
    EXPECT_NEAR (sound.getLoopRegion().getEnd(), 0.7, 1e-6);
    EXPECT_NEAR (sound.getRange().getStart(), 0.1, 1e-6) << "the play region stays";
    EXPECT_EQ (host.history.getUndoDescriptions(), (juce::StringArray { "change region", "change region" }));
}
