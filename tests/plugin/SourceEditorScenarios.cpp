// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceEditorScenarios.h"

#include "plugin/SourceEditorsState.h"

#include "Tarqlib/editors/AutomationLoopGUI.h"
#include "Tarqlib/editors/CompressorCurveComp.h"
#include "Tarqlib/editors/AutomationNodeGUI.h"
#include "Tarqlib/editors/FlexibleEnvelopeGUI.h"
#include "Tarqlib/editors/FlexibleEnvelopeGUIZ.h"
#include "Tarqlib/editors/LFOGUI.h"
#include "Tarqlib/editors/LoopSegmentGUI.h"
#include "Tarqlib/editors/MapEditor.h"
#include "Tarqlib/editors/MapEditorII.h"
#include "Tarqlib/editors/ModulationSourceGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/VeloMapGraph.h"
#include "Tarqlib/gui/QuickEditorWindow.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"
#include "Tarqlib/modulation/LFO.h"

#include <gtest/gtest.h>

namespace tarq::test
{

namespace
{
    // Answers the twin's first row whose source is of the wanted class, or null. Where several
    // sources share the class, which one is found depends on the twin's search order, so callers
    // take the source from the row itself.
    template <class Source>
    editors::ModulationSourceGUI* rowOf (EditorTwin& twin)
    {
        return twin.findFirst<editors::ModulationSourceGUI> ([] (auto& row)
        {
            // The cast of a null source is null too, so a row without a source is passed over and
            // not dereferenced.
            return dynamic_cast<Source*> (row.getSource()) != nullptr;
        });
    }

    // Compares what both sides would store, as text. The fatal assertion inside leaves just this
    // helper: the calling scenario goes on with its next step, though the failure stays recorded
    // for the test.
    void expectSameCurves (DeliverableRun& run, const juce::String& step)
    {
        // A run that supplies no way to read the deliverable's state leaves this comparison out
        // without failing.
        if (! run.stateNow)
            return;

        auto deliverable = run.stateNow();
        ASSERT_NE (deliverable, nullptr) << step;
        EXPECT_EQ (curvesOf (*deliverable), curvesOfTheTwin (run.twin)) << step << ": the deliverable's curves are not the twin's";
    }

    /** The drawn steps of the LFO's wave in the twin. */
    juce::Array<double> waveOf (modulation::LFO& lfo)
    {
        // The values are copied out, so an array taken before a drag keeps the old wave while the
        // map itself changes.
        juce::Array<double> values;
        auto& drawn = lfo.getShape().getDrawnMap();

        for (int i = 0; i < drawn.getNumSteps(); ++i)
            values.add (drawn.getValue (i));

        return values;
    }

    // Works on the twin's own objects to find where to click, sends the gestures through the run's
    // driver, then checks the twin's model, its undo history and the stored curves in turn.
    void openTheLFOAndDrawItsWave (DeliverableRun& run)
    {
        auto& twin = run.twin;
        auto* row = rowOf<modulation::LFO> (twin);
        ASSERT_NE (row, nullptr) << "the bus chain's sources show no LFO";
        auto* lfo = dynamic_cast<modulation::LFO*> (row->getSource());
        ASSERT_NE (lfo, nullptr);

        run.driver.click (twin.pointOf (row->getIconButton()));
        auto* editor = twin.findFirst<editors::LFOGUI>();
        ASSERT_NE (editor, nullptr) << "the LFO's row shows no LFO editor";
        ASSERT_EQ (editor->getLFO(), lfo);
        expectLikeTheTwin (run, twin.boundsOf (*editor), "lfo-editor");

        // The wave is drawn ("draw" is the LFO's own mode): from high on the left to low on the
        // right, across the middle of the surface.
        auto* graph = editor->getMapEditor().getEditor().getGraph();
        ASSERT_NE (graph, nullptr);
        ASSERT_TRUE (graph->isShowing()) << "the LFO's wave shows no drawing surface";
        const auto area = twin.boundsOf (*graph);
        // The drag runs between fifths of the area in whole pixels, so a tiny surface would leave
        // hardly any distance to draw over.
        ASSERT_GT (area.getWidth(), 20);
        ASSERT_GT (area.getHeight(), 10);

        const auto before = waveOf (*lfo);
        // On a surface of 100 by 50 pixels this goes from (20, 10) to (80, 40), relative to its
        // top left corner, in integer arithmetic.
        run.driver.drag ({ area.getX() + area.getWidth() / 5, area.getY() + area.getHeight() / 5 },
                         { area.getX() + area.getWidth() * 4 / 5, area.getY() + area.getHeight() * 4 / 5 }, 16);

        // The same pointer must come back, because the editor found before the drag is used again
        // below for its bounds.
        EXPECT_EQ (twin.findFirst<editors::LFOGUI>(), editor) << "the drawing replaced the LFO's editor";
        EXPECT_NE (waveOf (*lfo), before) << "the drawing changed nothing";
        EXPECT_EQ (twin.getHistory().getUndoDescription(), "change map");
        expectSameCurves (run, "the LFO's drawing");
        expectLikeTheTwin (run, twin.boundsOf (*editor), "lfo-drawn");
    }

    void openTheEnvelopeAndEditItsCurve (DeliverableRun& run)
    {
        auto& twin = run.twin;
        auto* row = rowOf<modulation::FlexibleEnvelope> (twin);
        ASSERT_NE (row, nullptr) << "the bus chain's sources show no envelope";
        auto* envelope = dynamic_cast<modulation::FlexibleEnvelope*> (row->getSource());
        ASSERT_NE (envelope, nullptr);
        auto& loop = envelope->getLoop();
        // The steps below address nodes by index: 2 has to be the third node, with exactly one
        // more after it.
        ASSERT_EQ (loop.getNumNodes(), 4);

        run.driver.click (twin.pointOf (row->getIconButton()));
        auto* editor = twin.findFirst<editors::FlexibleEnvelopeGUIZ>();
        ASSERT_NE (editor, nullptr) << "the envelope's row shows no envelope editor";
        expectLikeTheTwin (run, twin.boundsOf (*editor), "envelope-editor");

        auto& curve = editor->getGraph().getLoopEditor();
        ASSERT_EQ (curve.getNumNodeViews(), 4);
        // With these least sizes the integer divisions below can't come to zero: a width of 41
        // still moves the node by 2 pixels, a height of 21 by 2 and the bend by 3.
        ASSERT_GT (curve.getWidth(), 40);
        ASSERT_GT (curve.getHeight(), 20);

        // The third node a little left and up: it and the last node (the envelope shifts the
        // following times) move, in one step.
        auto* node = loop.getNode (2);
        const auto timeBefore = node->getTime();
        const auto valueBefore = node->getNodeValue();
        const auto from = twin.pointOf (*curve.getNodeView (2));
        // A curve of 400 by 160 pixels gives an offset of (-20, -20).
        run.driver.drag (from, from + juce::Point<int> (-curve.getWidth() / 20, -curve.getHeight() / 8), 10);

        EXPECT_LT (node->getTime(), timeBefore);
        EXPECT_LT (node->getNodeValue(), valueBefore);
        // The drag must move the node within its neighbours: the same object still stands at its
        // index, neither reordered nor replaced.
        EXPECT_EQ (loop.getNode (2), node);
        EXPECT_EQ (twin.getHistory().getUndoDescription(), "nodes moved");
        expectSameCurves (run, "the envelope's node drag");
        expectLikeTheTwin (run, twin.boundsOf (*editor), "envelope-node-dragged");

        // The first segment's curve bent upwards by its middle handle.
        auto* segment = curve.getSegmentView (1);
        ASSERT_NE (segment, nullptr);
        auto* bent = segment->getNode();
        ASSERT_NE (bent, nullptr);
        const auto amountBefore = bent->getCurveShape();
        // The drag has to start on the segment's handle, so the point is the handle's centre,
        // converted from the segment's own coordinates.
        const auto handle = twin.pointOf (*segment, segment->getHandleBounds().getCentre());
        run.driver.drag (handle, handle - juce::Point<int> (0, curve.getHeight() / 6), 10);

        EXPECT_NE (bent->getCurveShape(), amountBefore) << "the segment's curve did not bend";
        EXPECT_EQ (twin.getHistory().getUndoDescription(), "change curve");
        expectSameCurves (run, "the bend of a segment's curve");
        expectLikeTheTwin (run, twin.boundsOf (*editor), "envelope-curve-bent");
    }
}

void openTheCompressorsCurveWindows (DeliverableRun& run)
{
    auto& twin = run.twin;
    auto* row = twin.findFirst<editors::MultiFXChainElemtGUI> ([] (auto& r)
    {
        return r.getEffect() != nullptr && r.getEffect()->getName() == ModulatedCompressorLayout::compressorName;
    });
    ASSERT_NE (row, nullptr) << "the bus chain shows no compressor row";

    // Windows may already be open, so the checks count from this number, and it is also the index
    // of the first window opened here.
    const auto before = gui::QuickEditorWindow::getNumWindows();
    const auto onName = twin.pointOf (*row, juce::Point<int> (24 + 12, 12));

    // A right click on the row (off its sliders) opens the transfer window, then the follower
    // window, and offers the row's menu, which Escape closes; a second one closes both windows
    // and a third opens them again.
    for (const auto* click : { "the first right click", "a second right click", "a third right click" })
    {
        run.driver.click (onName, 3);
        // With no window open before, the expected counts after the three clicks are 2, 0 and 2.
        const auto expected = juce::String (click).startsWith ("a second") ? before : before + 2;
        EXPECT_EQ (gui::QuickEditorWindow::getNumWindows(), expected) << click;
        run.driver.typeKey (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    // Guards the lookups by index below. The expectations in the loop have already reported a
    // wrong count after a click.
    if (gui::QuickEditorWindow::getNumWindows() != before + 2)
        return;

    // Relies on the opening order: the transfer window comes first, the follower window directly
    // after it.
    auto* transfer = gui::QuickEditorWindow::getWindow (before)->getContentComponent();
    auto* follower = gui::QuickEditorWindow::getWindow (before + 1)->getContentComponent();
    ASSERT_NE (dynamic_cast<editors::TransferComp*> (transfer), nullptr);
    ASSERT_NE (dynamic_cast<editors::FollowComp*> (follower), nullptr);

    for (auto* curve : { transfer, follower })
    {
        EXPECT_EQ (curve->getWidth(), 500);
        EXPECT_EQ (curve->getHeight(), 500);
    }

    expectLikeTheTwin (run, twin.getEditor().getLocalBounds(), "compressor-windows");
}

// Walks the whole tree depth first and writes a line for each loop length, node and drawn map.
// Attributes are taken as stored text, so two states match just when values, their formatting and
// the order of elements agree.
juce::String curvesOf (const juce::XmlElement& state)
{
    juce::String summary;
    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
    {
        if (e.hasAttribute ("length") && e.getTagName().containsIgnoreCase ("loop"))
            summary << e.getTagName() << " length " << e.getStringAttribute ("length") << "\n";

        // The mode isn't required: a node without one is still listed, with nothing after the last
        // space.
        if (e.hasAttribute ("pos") && e.hasAttribute ("value") && e.hasAttribute ("curve"))
            summary << "  " << e.getTagName() << " " << e.getStringAttribute ("pos") << " " << e.getStringAttribute ("value")
                    << " " << e.getStringAttribute ("curve") << " " << e.getStringAttribute ("mode") << "\n";

        // The map's text goes in as a hash, which keeps the summary short when a failed comparison
        // prints it.
        if (e.getTagName() == "drawablemap")
            summary << "map " << e.getAllSubText().hashCode64() << "\n";

        for (auto* child : e.getChildIterator())
            walk (*child);
    };

    walk (state);
    return summary;
}

// Goes through the same binary form in which a host keeps the state, so the twin's curves are read
// from XML just like the deliverable's. Without readable XML the answer is an empty string.
juce::String curvesOfTheTwin (EditorTwin& twin)
{
    juce::MemoryBlock block;
    twin.getFrame().getStateInformation (block);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return state != nullptr ? curvesOf (*state) : juce::String();
}

void editTheSourcesInTheirEditors (DeliverableRun& run)
{
    openTheLFOAndDrawItsWave (run);

    // A fatal assertion returns from the helper that holds it, not from this function, so it is
    // asked for here. Otherwise the envelope's steps would run on an editor left in an unknown
    // condition.
    if (::testing::Test::HasFatalFailure())
        return;

    openTheEnvelopeAndEditItsCurve (run);
}

} // namespace tarq::test
