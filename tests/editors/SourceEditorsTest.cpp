// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/AutomationNodeGUI.h"
#include "Tarqlib/editors/EnvelopeSegmentModulationsGUI.h"
#include "Tarqlib/editors/EnvelopeSegmentModulationsGUIHorz.h"
#include "Tarqlib/editors/FlexibleEnvelopeGUI.h"
#include "Tarqlib/editors/FlexibleEnvelopeGUIZ.h"
#include "Tarqlib/editors/FlexibleEnvelopeOverViewUI.h"
#include "Tarqlib/editors/LFOGUI.h"
#include "Tarqlib/editors/LFOInlineGUI.h"
#include "Tarqlib/editors/VeloMapGraph.h"
#include "Tarqlib/editors/SegmentModulationsGUI.h"

#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"
#include "Tarqlib/modulation/LFO.h"
#include "Tarqlib/sampler/Sequence.h"

#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using test::SyntheticInput;

namespace
{
    using Rect = juce::Rectangle<int>;

    /** An envelope with segments at the given (time, value) nodes after its fixed first one,
        named "s1", "s2", ... in order. */
    std::unique_ptr<modulation::FlexibleEnvelope> makeEnvelope (std::initializer_list<std::pair<double, double>> nodes)
    {
        // The pairs are written time first, but addNode takes the value first: { 0.5, 0.2 }
        // becomes a node of value 0.2 at time 0.5. Index 0 is the segment every envelope starts
        // with, so the first pair given is segment 1 and bears the name "s2".
        auto e = std::make_unique<modulation::FlexibleEnvelope>();

        for (auto [t, v] : nodes)
            e->getLoop().addNode ((float) v, (float) t, false, nullptr);

        for (int i = 0; i < e->getNumSegments(); ++i)
            e->getSegment (i)->setName ("s" + juce::String (i + 1));

        // Messages from the setup are delivered now, so that a view made later does not receive
        // them as if something had changed.
        test::pumpMessages();
        return e;
    }
}

TEST (LFOInlineGUI, LaysOutTheRowWithItsThreeSliders)
{
    test::TestHost host;
    modulation::LFO lfo;
    // The call goes through the base type, so the test covers how a source picks its own kind of
    // row and not just the row's constructor.
    auto made = static_cast<modulation::ModulationSource&> (lfo).createInlineEditor();
    auto* row = dynamic_cast<editors::LFOInlineGUI*> (made.get());
    ASSERT_NE (row, nullptr);
    host.show (*row, { 0, 0, 400, 24 });

    EXPECT_EQ (row->getIconButton().getBounds(), Rect (0, 0, 24, 24));
    EXPECT_EQ (row->getMuteButton().getBounds(), Rect (24, 0, 24, 24));
    ASSERT_NE (row->getNameLabel(), nullptr);
    EXPECT_EQ (row->getNameLabel()->getBounds(), Rect (48, 0, 60, 24));
    // Icon, mute, name and delete take 24 + 24 + 60 + 24 = 132 of the 400 pixels. The remaining
    // 268 do not divide by three, so two sliders get 89 and the last gets 90, which lets it end
    // exactly at the delete button.
    EXPECT_EQ (row->getTempoSlider().getBounds(), Rect (108, 0, 89, 24));
    EXPECT_EQ (row->getFreqSlider().getBounds(), Rect (197, 0, 89, 24));
    EXPECT_EQ (row->getPhaseSlider().getBounds(), Rect (286, 0, 90, 24));
    EXPECT_EQ (row->getDeleteButton().getBounds(), Rect (376, 0, 24, 24));
    {
        const auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-lfo-row"), "editors-lfo-row");
        EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    }

    // Narrow rows give no slider a negative width.
    row->setSize (60, 24);

    for (auto* s : { &row->getTempoSlider(), &row->getFreqSlider(), &row->getPhaseSlider() })
        EXPECT_GE (s->getWidth(), 0);
}

TEST (SegmentModulationsGUI, LaysOutAndSwitchesOutsideTheHistory)
{
    test::TestHost host;
    auto envelope = makeEnvelope ({ { 0.5, 0.2 } });
    // Index 1 is the segment of the node given above; index 0 is the fixed first one.
    auto* segment = envelope->getSegment (1);
    editors::SegmentModulationsGUI row (*segment);
    host.show (row, { 0, 0, 300, 24 });

    // The widths 108 + 72 + 24 + 72 + 24 fill the 300 pixels without a gap.
    EXPECT_EQ (row.getNameLabel().getBounds(), Rect (0, 0, 108, 24));
    EXPECT_EQ (row.getTimeSlider().getBounds(), Rect (108, 0, 72, 24));
    EXPECT_EQ (row.getClockButton().getBounds(), Rect (180, 0, 24, 24));
    EXPECT_EQ (row.getVolSlider().getBounds(), Rect (204, 0, 72, 24));
    EXPECT_EQ (row.getVolumeButton().getBounds(), Rect (276, 0, 24, 24));
    {
        const auto mismatches = test::Snapshots::checkExpectation (row, test::expectationFile ("editors-segment-row"), "editors-segment-row");
        EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    }

    SyntheticInput::click (row.getClockButton());
    test::pumpMessages();
    EXPECT_TRUE (segment->isTimeInMacro());
    EXPECT_TRUE (row.getClockButton().getToggleState());
    // Switching a time into the macros changes the segment but is no undoable edit, so the history
    // has to stay empty.
    EXPECT_FALSE (host.history.canUndo());

    // A selected segment's row is filled with the accent.
    envelope->getLoop().getNodeSelection().selectOnly (segment);
    test::pumpMessages();
    // The image starts out transparent, so any opaque pixel in it was drawn by the row.
    juce::Image image (juce::Image::ARGB, 300, 24, true);
    {
        juce::Graphics g (image);
        // Calling paint directly leaves out the children. The pixel at x 150 lies under the time
        // slider, which would otherwise cover the background being checked.
        row.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (150, 2), gui::TobbelLook::getInstance()->highlightColour);

    envelope->getLoop().getNodeSelection().deselectAll();
    test::pumpMessages();
    juce::Image unselected (juce::Image::ARGB, 300, 24, true);
    {
        juce::Graphics g (unselected);
        row.paint (g);
    }
    // An unselected row leaves its background transparent and lets the list behind it show
    // through.
    EXPECT_EQ (unselected.getPixelAt (150, 2).getAlpha(), 0);
}

TEST (EnvelopeSegmentModulationsGUI, KeepsItsRowsAcrossResizesDuringASliderDrag)
{
    test::TestHost host;
    auto envelope = makeEnvelope ({ { 0.3, 0.2 }, { 0.6, 0.5 } });
    editors::EnvelopeSegmentModulationsGUI list (*envelope);
    host.show (list, { 0, 0, 300, 200 });
    test::pumpMessages();
    EXPECT_EQ (list.getName(), "segemnts");
    // Two added nodes and the fixed first segment make three rows.
    EXPECT_EQ (list.getNumRows(), 3);

    auto* row = dynamic_cast<editors::SegmentModulationsGUI*> (list.getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    auto& slider = row->getTimeSlider();
    // Kept to show first that the drag changed the time and later that a single undo restores it
    // exactly.
    const double before = envelope->getSegment (1)->getTimeParameter().getValue();

    const auto from = SyntheticInput::centreOf (slider);
    SyntheticInput::press (slider, from);
    SyntheticInput::drag (slider, from + juce::Point<float> (0.0f, -10.0f));
    // The list is resized and refreshed while the mouse button is still down. This is the moment
    // at which a list that made new row components would destroy the slider being dragged.
    list.setSize (280, 200);
    list.updateContent();
    test::pumpMessages();
    // It must be the same object and not just an equal row, because the rest of the drag is sent
    // to its slider.
    ASSERT_EQ (list.getComponentForRowNumber (1), row);
    SyntheticInput::drag (slider, from + juce::Point<float> (0.0f, -30.0f));
    SyntheticInput::release (slider, from + juce::Point<float> (0.0f, -30.0f));
    test::pumpMessages();

    EXPECT_NE (envelope->getSegment (1)->getTimeParameter().getValue(), before);
    ASSERT_TRUE (host.history.canUndo());
    host.history.undo();
    // Two drag steps with a refresh between them must still count as one gesture, so a single undo
    // empties the history.
    EXPECT_FALSE (host.history.canUndo());
    EXPECT_DOUBLE_EQ (envelope->getSegment (1)->getTimeParameter().getValue(), before);

    // A new segment rebuilds the list.
    envelope->getLoop().addNode (0.1f, 0.9f, false, nullptr);
    test::pumpMessages();
    EXPECT_EQ (list.getNumRows(), 4);
}

TEST (EnvelopeSegmentModulationsGUIHorz, SwitchesChooseTheQuickSlidersInSegmentOrder)
{
    test::TestHost host;
    auto envelope = makeEnvelope ({ { 0.3, 0.2 }, { 0.6, 0.5 } });
    auto made = static_cast<modulation::ModulationSource&> (*envelope).createInlineEditor();
    auto* row = dynamic_cast<editors::EnvelopeSegmentModulationsGUIHorz*> (made.get());
    ASSERT_NE (row, nullptr);
    host.show (*row, { 0, 0, 400, 24 });
    // No segment has a switch turned on yet, and a quick slider appears for a switched-on time or
    // volume only.
    EXPECT_EQ (row->getNumQuickSliders(), 0);

    // Segment 2 is switched on before segment 0 on purpose: the sliders must follow the order of
    // the segments, not the order of switching.
    envelope->getSegment (2)->setTimeInMacro (true);
    envelope->getSegment (0)->setTimeInMacro (true);
    envelope->getSegment (0)->setVolumeInMacro (true);
    test::pumpMessages();

    ASSERT_EQ (row->getNumQuickSliders(), 3);
    // Within a segment the time comes before the volume. Segment 1 has neither switched on and is
    // passed over.
    const auto& params = std::initializer_list<core::Parameter*> {
        &envelope->getSegment (0)->getTimeParameter(), &envelope->getSegment (0)->getVolumeParameter(),
        &envelope->getSegment (2)->getTimeParameter() };
    int i = 0;

    for (auto* p : params)
    {
        SCOPED_TRACE (i);
        auto* slider = row->getQuickSlider (i);
        EXPECT_EQ (slider->getParameter(), p);
        // The sliders start after the icon, mute button and name, at 108, and stand side by side
        // at 108, 132 and 156.
        EXPECT_EQ (slider->getBounds(), Rect (108 + 24 * i, 0, 24, 24));
        ++i;
    }

    EXPECT_EQ (row->getDeleteButton().getBounds(), Rect (376, 0, 24, 24));
    // The three sliders end at 180 and the delete button starts at 376. A margin of 20 on both
    // sides leaves 376 - 180 - 40 = 156 pixels for the overview.
    EXPECT_EQ (row->getOverview().getBounds(), Rect (200, 2, 156, 19));
    {
        const auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-envelope-row"), "editors-envelope-row");
        EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    }
    test::Snapshots::savePng (*row, "editors-envelope-row");
    test::Snapshots::saveDump (*row, "editors-envelope-row");

    envelope->getSegment (0)->setVolumeInMacro (false);
    test::pumpMessages();
    EXPECT_EQ (row->getNumQuickSliders(), 2);

    // However many sliders, the overview never gets a negative size.
    for (int s = 0; s < 3; ++s)
        envelope->getSegment (s)->setVolumeInMacro (true);

    test::pumpMessages();
    row->setSize (150, 24);
    EXPECT_GE (row->getOverview().getWidth(), 0);
}

TEST (FlexibleEnvelopeOverViewUI, FillsItsBoxAndStaysFiniteWhenFlatOrWithoutDuration)
{
    // Walks the path and fails on the first element whose first point is infinite or not a number.
    // Dividing by an empty range of values or times would produce such points.
    const auto finite = [] (const juce::Path& path)
    {
        juce::Path::Iterator it (path);

        while (it.next())
            if (! std::isfinite (it.x1) || ! std::isfinite (it.y1))
                return false;

        return true;
    };

    {
        auto envelope = makeEnvelope ({ { 0.3, 0.0 }, { 0.6, 0.7 } });
        editors::FlexibleEnvelopeOverViewUI view (*envelope);
        // Whatever its values and times are, the curve is stretched to the given box: the bounds
        // must reach 0 and 156 across, and 0 and 19 down.
        const auto path = view.createPath (156, 19);
        ASSERT_FALSE (path.isEmpty());
        EXPECT_TRUE (finite (path));
        const auto box = path.getBounds();
        EXPECT_NEAR (box.getX(), 0.0f, 0.01f);
        EXPECT_NEAR (box.getRight(), 156.0f, 0.01f);
        EXPECT_NEAR (box.getY(), 0.0f, 0.01f);
        EXPECT_NEAR (box.getBottom(), 19.0f, 0.01f);
    }

    // The cases cover the ways the scaling can lose its range: equal values leave no height, and
    // times of zero leave no width.
    struct Case { const char* name; std::initializer_list<std::pair<double, double>> nodes; bool zeroTimes; };

    for (auto c : { Case { "flat", { { 0.5, 1.0 } }, false }, Case { "one segment", {}, false },
                    Case { "every time at 0", { { 0.5, 0.3 } }, true } })
    {
        SCOPED_TRACE (c.name);
        auto envelope = makeEnvelope (c.nodes);

        // The times are set to zero afterwards through the parameters, so the segments stay but
        // the envelope as a whole has no duration.
        if (c.zeroTimes)
            for (int i = 0; i < envelope->getNumSegments(); ++i)
                envelope->getSegment (i)->getTimeParameter().setValue (0.0);

        editors::FlexibleEnvelopeOverViewUI view (*envelope);
        view.setSize (100, 20);
        const auto path = view.createPath (100, 20);
        EXPECT_FALSE (path.isEmpty());
        EXPECT_TRUE (finite (path));

        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        // Nothing is compared here; the call makes sure that drawing also gets through these
        // curves.
        view.paintEntireComponent (g, false);
    }
}

TEST (LFOGUI, KeepsItsStripAtTheBottomAndNoNegativeHeights)
{
    test::TestHost host { 500, 700 };
    modulation::LFO lfo;
    auto made = static_cast<gui::ContextEditorSource&> (lfo).createContextEditor();
    auto* editor = dynamic_cast<editors::LFOGUI*> (made.get());
    ASSERT_NE (editor, nullptr);
    host.show (*editor, { 0, 0, 400, 300 });

    EXPECT_EQ (editor->getTempoSlider().getBounds(), Rect (0, 0, 200, 24));
    EXPECT_EQ (editor->getFreqSlider().getBounds(), Rect (200, 0, 200, 24));
    // The sliders take 24 pixels at the top and the strip 20 at the bottom, which leaves 300 - 44
    // = 256 for the map.
    EXPECT_EQ (editor->getMapEditor().getBounds(), Rect (0, 24, 400, 256));
    EXPECT_EQ (editor->getLoopStrip().getBounds(), Rect (0, 280, 400, 20));
    EXPECT_EQ (editor->getMapEditor().getMap(), &lfo.getShape());
    EXPECT_EQ (lfo.getShape().getNumSteps(), 512);

    editor->setSize (400, 600);
    // The extra height goes to the map, while the strip keeps its 20 pixels and moves down to 600
    // - 20 = 580.
    EXPECT_EQ (editor->getLoopStrip().getBounds(), Rect (0, 580, 400, 20));

    // The sliders and the strip need 44 pixels together, so at 30 the map's share would be -14
    // without a lower limit.
    editor->setSize (400, 30);

    for (auto* c : editor->getChildren())
        EXPECT_GE (c->getHeight(), 0) << c->getComponentID();
}

TEST (LFOGUI, TheLoopStripShowsAndDragsThePhaseMarker)
{
    test::TestHost host { 500, 400 };
    modulation::LFO lfo;
    // The phase is set before the editor exists, so the handle must take its first position from
    // the parameter without a change message.
    lfo.getPhaseParameter().setValue (0.25);
    editors::LFOGUI editor (lfo);
    host.show (editor, { 0, 0, 400, 300 });
    test::pumpMessages();

    auto& strip = editor.getLoopStrip();
    EXPECT_EQ (strip.getLoop(), &lfo.getLoop());
    // The flags start out opposite to the values expected, so a call that left them untouched
    // would fail.
    bool clicksOnStrip = true, clicksOnChildren = false;
    strip.getInterceptsMouseClicks (clicksOnStrip, clicksOnChildren);
    // The strip itself lets clicks through to what lies below, while its handles still receive
    // them.
    EXPECT_FALSE (clicksOnStrip);
    EXPECT_TRUE (clicksOnChildren);
    ASSERT_EQ (strip.getMarkerViews().size(), 1);
    auto* handle = strip.getMarkerViews()[0];
    EXPECT_EQ (handle->getMarker(), &lfo.getPhaseMarker());
    EXPECT_EQ (handle->getComponentID(), "phase");

    // The handle's line stands at (width - 1) x phase, and follows the parameter.
    EXPECT_EQ (handle->getBounds(), Rect (100, 0, 10, 20));
    lfo.getPhaseParameter().setValue (0.75);
    test::pumpMessages();
    // By the same rule 399 x 0.75 = 299.25 gives 299. The handle's x is that of its line.
    EXPECT_EQ (handle->getX(), 299);

    // Dragging the handle moves the phase by the pixels over the strip's width, as one step.
    host.history.clearUndoHistory();
    // One drag step: the handle follows the pointer, so the release is where the handle now is.
    SyntheticInput::press (*handle, { 2.0f, 10.0f });
    // The distance is chosen to give a round result: 39.9 of 399 pixels is 0.1, which takes the
    // phase from 0.75 to 0.65.
    SyntheticInput::drag (*handle, { 2.0f - 39.9f, 10.0f });
    SyntheticInput::release (*handle, { 2.0f, 10.0f });
    test::pumpMessages();
    EXPECT_NEAR (lfo.getPhaseParameter().getValue(), 0.65, 1e-9);
    // The handle must survive its own drag; a view rebuilt on each change would lose the mouse
    // halfway.
    EXPECT_EQ (strip.getMarkerViews()[0], handle);
    EXPECT_EQ (host.history.getUndoDescription(), "marker change");
    host.history.undo();
    test::pumpMessages();
    EXPECT_EQ (lfo.getPhaseParameter().getValue(), 0.75);
    EXPECT_EQ (handle->getX(), 299);
    EXPECT_FALSE (host.history.canUndo());

    const auto mismatches = test::Snapshots::checkExpectation (editor, test::expectationFile ("editors-lfo-editor"), "editors-lfo-editor");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::savePng (editor, "editors-lfo-editor");
    test::Snapshots::saveDump (editor, "editors-lfo-editor");
}

TEST (LFOGUI, APressInTheWaveShowsTheLFOOnceAndADrawingIsOneStep)
{
    test::TestHost host { 500, 400 };
    gui::ContextEditorManagerScene shown (&host.contextEditors);
    // The press can show the LFO only if some scene is active to receive it, so one is made active
    // before the editor is used.
    shown.makeActive();
    modulation::LFO lfo;
    editors::LFOGUI editor (lfo);
    host.show (editor, { 0, 0, 400, 300 });
    auto& tabs = editor.getMapEditor().getEditor();
    // The graph belongs to the second tab, so it is fetched after the tab has been opened and the
    // messages have run.
    SyntheticInput::click (*tabs.getTabbedButtonBar().getTabButton (1));
    test::pumpMessages();
    auto* graph = tabs.getGraph();
    ASSERT_NE (graph, nullptr);

    SyntheticInput::click (*graph, { 10.0f, 10.0f });
    test::pumpMessages();
    auto* scene = host.contextEditors.getActiveScene();
    ASSERT_NE (scene, nullptr);
    EXPECT_TRUE (scene->isTop (&static_cast<gui::ContextEditorSource&> (lfo)));
    // The first click may have drawn a point and left a step behind; it is cleared so that the
    // drag is judged on its own.
    host.history.clearUndoHistory();

    // Already shown: pressing again changes nothing in the context area, and the drawing that the
    // press starts ends as one step.
    test::ChangeCounter changes (host.contextEditors);
    SyntheticInput::dragFromTo (*graph, { 0.0f, 0.0f }, { (float) graph->getWidth(), (float) graph->getHeight() });
    test::pumpMessages();
    EXPECT_EQ (changes.pumpAndCount(), 0);
    // The graph must be the same object after the drawing, as a rebuilt one would have lost the
    // drag.
    EXPECT_EQ (tabs.getGraph(), graph);
    EXPECT_EQ (host.history.getUndoDescription(), "change map");
    host.history.undo();
    EXPECT_FALSE (host.history.canUndo());
}

TEST (FlexibleEnvelopeGUI, DrawsTheSustainSpanAndTheReleaseFade)
{
    struct Case { const char* name; bool endLeftOfStart; };

    for (auto c : { Case { "in order", false }, Case { "end left of start", true } })
    {
        SCOPED_TRACE (c.name);
        test::TestHost host;
        auto envelope = makeEnvelope ({ { 0.25, 0.5 }, { 0.5, 0.5 }, { 0.75, 0.5 } });
        // The two flags swap places between the cases: in order, segment 1 starts the sustain and
        // segment 2 ends it; in the other case segment 2 starts it and segment 1 ends it.
        envelope->getSegment (1)->setSustainStart (! c.endLeftOfStart);
        envelope->getSegment (2)->setSustainEnd (! c.endLeftOfStart);
        envelope->getSegment (2)->setSustainStart (c.endLeftOfStart);
        envelope->getSegment (1)->setSustainEnd (c.endLeftOfStart);
        envelope->getSegment (3)->setRelease (true);
        envelope->setAligningSustainEdges (false);

        editors::FlexibleEnvelopeGUI graph (*envelope);
        host.show (graph, { 0, 0, 400, 200 });
        test::pumpMessages();
        EXPECT_EQ (graph.getLoopEditor().getBounds(), Rect (0, 0, 400, 190));

        juce::Image image (juce::Image::ARGB, 400, 200, true);
        {
            juce::Graphics g (image);
            // The overlay alone is drawn into a transparent image, so the alpha of a pixel tells
            // whether the overlay marked it, whatever the children show.
            graph.paintOverChildren (g);
        }

        const auto alphaAt = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha(); };
        // The graph spans one second over 400 pixels, so the nodes at 0.25, 0.5 and 0.75 stand at
        // x 100, 200 and 300. Both lines are drawn in either case.
        EXPECT_GT (alphaAt (100, 150), 100) << "line at the start";
        EXPECT_GT (alphaAt (200, 150), 100) << "line at the end";
        // The point is halfway between the two lines. With the end left of the start there is no
        // span to fill, so just the lines remain.
        EXPECT_EQ (alphaAt (150, 20) > 100, ! c.endLeftOfStart) << "fill";
        EXPECT_EQ (alphaAt (150, 195), 0) << "the ruler strip stays clear";
        // Between the sustain's end at 200 and the release at 300 the overlay draws nothing.
        EXPECT_EQ (alphaAt (250, 20), 0);
        // The release fades to the right from its node at 300, so three samples must grow weaker
        // one after the other.
        EXPECT_GT (alphaAt (301, 20), alphaAt (360, 20));
        EXPECT_GT (alphaAt (360, 20), alphaAt (398, 20));
    }
}

TEST (FlexibleEnvelopeGUI, RulesTheLoopsBeatsAlongItsBottomEdge)
{
    test::TestHost host;
    auto envelope = makeEnvelope ({ { 0.25, 0.5 }, { 0.75, 0.2 } });
    editors::FlexibleEnvelopeGUI graph (*envelope);
    host.show (graph, { 0, 0, 400, 200 });
    test::pumpMessages();

    auto& ruler = graph.getRuler();
    EXPECT_EQ (ruler.getBounds(), Rect (0, 190, 400, 10));
    EXPECT_EQ (ruler.getSequence(), static_cast<sampler::Sequence*> (&envelope->getLoop()));

    // Two beats at 120 bpm over 400 pixels: beats at 0 and 200 ("0.0", "0.5" seconds) full
    // height, quarter beats in the lower half, sixteenths in the lower third.
    const auto ticksAt = [] (double beats, int width)
    {
        juce::Array<int> beatsX;
        for (const auto& t : editors::TimeRulerGUI::computeTicks (beats, 120.0, width, 10))
            if (t.level == 1)
                beatsX.add (t.x);
        return beatsX;
    };
    EXPECT_EQ (ticksAt (envelope->getLoop().getLength(), 400), (juce::Array<int> { 0, 200 }));

    juce::Image image (juce::Image::ARGB, 400, 10, true);
    {
        juce::Graphics g (image);
        ruler.paintEntireComponent (g, true);
    }

    // Reads the alpha in an image that started out transparent, with a threshold that ignores
    // faint edge pixels.
    const auto lit = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 100; };
    EXPECT_TRUE (lit (200, 0));
    EXPECT_TRUE (lit (200, 9));
    // A quarter beat is 50 pixels, so x 100 has a tick of half height: clear at y 2, drawn at y 7.
    EXPECT_FALSE (lit (100, 2));
    EXPECT_TRUE (lit (100, 7));
    // A sixteenth is 12.5 pixels, so x 125 is the tenth one. It takes the lower third, which
    // leaves y 5 clear and reaches y 9.
    EXPECT_FALSE (lit (125, 5));
    EXPECT_TRUE (lit (125, 9));
    // The neighbouring ticks lie at 150 and 162.5, so nothing is drawn at 160 even on the bottom
    // row.
    EXPECT_FALSE (lit (160, 9));

    // A longer loop (nodes dragged out) redraws the ruler with more beats.
    envelope->getLoop().setLength (4.0);
    test::pumpMessages();
    juce::Image longer (juce::Image::ARGB, 400, 10, true);
    {
        juce::Graphics g (longer);
        ruler.paintEntireComponent (g, true);
    }
    // Four beats over 400 pixels put a beat at every 100, so x 100 now has a full-height line
    // where a half-height tick stood before.
    EXPECT_GT (longer.getPixelAt (100, 0).getAlpha(), 100);
}

TEST (FlexibleEnvelopeGUIZ, LaysOutTheBarAndTheStretcherAndKeepsTheZoom)
{
    test::TestHost host { 700, 500 };
    auto envelope = makeEnvelope ({ { 0.25, 0.5 }, { 0.75, 0.2 } });
    auto made = static_cast<gui::ContextEditorSource&> (*envelope).createContextEditor();
    auto* editor = dynamic_cast<editors::FlexibleEnvelopeGUIZ*> (made.get());
    ASSERT_NE (editor, nullptr);
    host.show (*editor, { 0, 0, 600, 300 });
    test::pumpMessages();

    EXPECT_EQ (editor->getPresetBar().getBounds(), Rect (0, 0, 600, 24));
    EXPECT_EQ (editor->getStretcher().getBounds(), Rect (0, 24, 600, 276));
    ASSERT_NE (editor->getSegmentList(), nullptr);
    // The list's share of 120 pixels is one fifth of the width, which is also the lower limit
    // tested below.
    EXPECT_EQ (editor->getSegmentList()->getWidth(), 120);

    // One width is narrower and one wider than the start. The list must stay between 20 and 80
    // percent, give or take a pixel for rounding: 39 to 161 at 200, and 239 to 961 at 1200.
    for (int w : { 200, 1200 })
    {
        editor->setSize (w, 300);
        const int listWidth = editor->getSegmentList()->getWidth();
        EXPECT_GE (listWidth, (int) (0.2 * w) - 1) << w;
        EXPECT_LE (listWidth, (int) (0.8 * w) + 1) << w;
    }

    editor->setSize (600, 300);
    auto& zoomed = editor->getGraph().getZoomed();
    zoomed.setXzoom (4.0f);
    zoomed.setXoff (0.3f);
    // The offset is read back instead of assuming 0.3, since the view may limit or adjust the
    // value it was given.
    const float offset = zoomed.getXoff();

    // A time, a node value and a bare change message each give the view a reason to refresh, and
    // none of them may reset the zoom.
    envelope->getSegment (1)->getTimeParameter().setValue (1.5);
    envelope->getSegment (2)->setNodeValue (0.4f);
    envelope->sendChangeMessage();
    test::pumpMessages();
    EXPECT_FLOAT_EQ (zoomed.getXzoom(), 4.0f);
    EXPECT_FLOAT_EQ (zoomed.getXoff(), offset);
}

TEST (FlexibleEnvelopeGUIZ, ShowsSustainReleaseAndASelectedNodeOverTheRuler)
{
    test::TestHost host { 700, 400 };
    auto envelope = makeEnvelope ({ { 0.2, 0.1 }, { 0.4, 0.3 }, { 0.6, 0.3 }, { 0.8, 1.0 } });
    envelope->getSegment (1)->setSustainStart (true);
    envelope->getSegment (3)->setSustainEnd (true);
    envelope->getSegment (4)->setRelease (true);
    // The selected node lies inside the sustain span, between segments 1 and 3, so the picture
    // shows both markings over each other.
    envelope->getLoop().getNodeSelection().selectOnly (envelope->getSegment (2));
    test::pumpMessages();

    auto made = static_cast<gui::ContextEditorSource&> (*envelope).createContextEditor();
    auto* editor = dynamic_cast<editors::FlexibleEnvelopeGUIZ*> (made.get());
    ASSERT_NE (editor, nullptr);
    host.show (*editor, { 0, 0, 600, 300 });
    test::pumpMessages();

    auto& graph = editor->getGraph();
    // The loop editor ends where the ruler begins and the ruler ends at the graph's lower edge, so
    // no node can be hidden under the ruler.
    EXPECT_EQ (graph.getRuler().getHeight(), 10);
    EXPECT_EQ (graph.getRuler().getBottom(), graph.getHeight());
    EXPECT_EQ (graph.getLoopEditor().getBottom(), graph.getRuler().getY());

    const auto mismatches = test::Snapshots::checkExpectation (*editor, test::expectationFile ("editors-envelope-editor"), "editors-envelope-editor");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::savePng (*editor, "editors-envelope-editor");
    test::Snapshots::saveDump (*editor, "editors-envelope-editor");
}

TEST (FlexibleEnvelopeGUI, ARightButtonDragPutsTheNodeOnALineOfTheRuler)
{
    // Two beats at 120 bpm over 400 pixels: the grid's lines (quarter beats) lie every 50 px,
    // where the ruler draws its ticks.
    struct Case { const char* name; juce::ModifierKeys mods; double time; };

    // The node starts at pixel 100 and is dragged by 31. The left button leaves it at 131, a time
    // of 0.3275. With the right button it goes to the nearest grid line, 150 and not 100, which is
    // 150 / 400 = 0.375.
    for (auto c : { Case { "left button", {}, 0.25 + 31.0 / 400.0 },
                    Case { "right button", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.375 } })
    {
        SCOPED_TRACE (c.name);
        test::TestHost host;
        auto envelope = makeEnvelope ({ { 0.25, 0.5 }, { 0.5, 0.2 } });
        editors::FlexibleEnvelopeGUI graph (*envelope);
        host.show (graph, { 0, 0, 400, 200 });
        test::pumpMessages();

        auto& loop = envelope->getLoop();
        ASSERT_DOUBLE_EQ (loop.getLength(), 2.0);
        auto& editor = graph.getLoopEditor();
        // There is one view for the fixed first node and one for each of the two added, so index 1
        // is the node at 0.25.
        ASSERT_EQ (editor.getNumNodeViews(), 3);
        auto* dragged = loop.getNode (1);
        ASSERT_DOUBLE_EQ (dragged->getTime(), 0.25);

        // The view's bounds are relative to the loop editor, so their centre can be used directly
        // as a position in the editor that receives the drag.
        const auto from = editor.getNodeView (1)->getBounds().getCentre().toFloat();
        SyntheticInput::dragFromTo (editor, from, from + juce::Point<float> (31.0f, 0.0f), c.mods);
        test::pumpMessages();

        EXPECT_NEAR (dragged->getTime(), c.time, 1e-6);
        // The dragged node passes neither its neighbour nor the end, so the next node and the
        // loop's length must keep their values.
        EXPECT_DOUBLE_EQ (loop.getNode (2)->getTime(), 0.5);
        EXPECT_DOUBLE_EQ (loop.getLength(), 2.0);

        // Compares the node with the ruler's own ticks, within half a pixel, so the grid used for
        // dragging and the one drawn cannot drift apart. Pixel 131 lies between the sixteenths at
        // 125 and 137.5 and matches none, while 150 does.
        bool onATick = false;

        for (const auto& tick : editors::TimeRulerGUI::computeTicks (loop.getLength(), 120.0, 400, 10))
            onATick = onATick || std::abs (tick.x - 400.0 * dragged->getTime()) < 0.5;

        EXPECT_EQ (onATick, c.mods.isRightButtonDown());
    }
}
