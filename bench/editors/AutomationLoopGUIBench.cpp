// SPDX-License-Identifier: GPL-3.0-or-later
// An automation-loop editor of 64 nodes painted into an 800 x 300 image, beside one path through
// the same curve points stroked and filled; and what the editor's rebuild costs after a reorder
// (the views are kept) and after a change of the node set (one view made, one deleted).

#include "Tarqlib/editors/AutomationLoopGUI.h"
#include "Tarqlib/editors/LoopSegmentGUI.h"

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/modulation/AutomationLoop.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Times painting and rebuilding an automation-loop editor without opening a window. LoopScene
    // builds the loop and its editor anew for each benchmark function, outside the timed loop. The
    // two paint cases draw into an image of the editor's size, and the plain one takes its curves
    // from the editor's own segment views. The two rebuild cases change the loop first and then
    // call rebuild, which brings the editor in line with the nodes.
    constexpr int numNodes = 64;
    constexpr int width = 800, height = 300;

    struct LoopScene
    {
        LoopScene()
        {
            gui::installEditorFactories();

            // Values stay between 0.1 and 0.9, and times run evenly from 0 to 1: node 0 is at 0,
            // node 63 at 63/63 = 1.
            for (int i = 0; i < numNodes; ++i)
                loop.addNode ((float) (0.5 + 0.4 * std::sin (i * 0.7)), (float) i / (numNodes - 1), false, nullptr);

            // Cycles through curve types 0 to 3, giving 16 nodes of each.
            for (int i = 0; i < numNodes; ++i)
                loop.getNode (i)->setCurveType (i % 4);

            editor = std::make_unique<editors::AutomationLoopGUI> (loop);
            editor->setBounds (0, 0, width, height);
        }

        // Declared before the editor that is built on it: members are destroyed in reverse order,
        // so the editor goes first.
        modulation::AutomationLoop loop;
        std::unique_ptr<editors::AutomationLoopGUI> editor;
    };

    void BM_LoopEditorPaint (benchmark::State& state)
    {
        LoopScene scene;
        juce::Image image (juce::Image::ARGB, width, height, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            scene.editor->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }

        state.SetItemsProcessed (state.iterations() * numNodes);
    }

    void BM_PlainPathPaint (benchmark::State& state)
    {
        LoopScene scene;
        juce::Path path;

        for (int i = 0; i < scene.editor->getNumNodeViews(); ++i)
        {
            auto* segment = scene.editor->getSegmentView (i);
            // A segment draws in its own coordinates, so its curve is shifted right by the
            // segment's x to line up with the others.
            path.addPath (segment->createCurvePath(), juce::AffineTransform::translation ((float) segment->getX(), 0.0f));
        }

        juce::Image image (juce::Image::ARGB, width, height, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            // The lines down to the bottom edge go into a copy, so the stroke below draws the
            // curves without them. The copy is part of the timed work.
            auto filled = path;
            filled.lineTo ((float) width, (float) height);
            filled.lineTo (0.0f, (float) height);
            filled.closeSubPath();
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            g.fillPath (filled);
            g.setColour (juce::Colours::white);
            g.strokePath (path, juce::PathStrokeType (1.0f));
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }

        state.SetItemsProcessed (state.iterations() * numNodes);
    }

    void BM_LoopEditorRebuildAfterReorder (benchmark::State& state)
    {
        LoopScene scene;
        auto* a = scene.loop.getNode (10);
        auto* b = scene.loop.getNode (11);
        const double ta = a->getTime(), tb = b->getTime();
        bool swapped = false;

        for (auto _ : state)
        {
            swapped = ! swapped;
            // Node a alternates between its own time, 10/63, and a point 0.0001 past b at 11/63,
            // so the two nodes change order in each iteration.
            a->setPosition (swapped ? tb + 1e-4 : ta, false);
            // Sorting comes before the rebuild, which is meant to see the new order.
            scene.loop.sortNodes();
            scene.editor->rebuild();
        }

        state.SetItemsProcessed (state.iterations());
    }

    void BM_LoopEditorRebuildAfterNodeSetChange (benchmark::State& state)
    {
        LoopScene scene;

        for (auto _ : state)
        {
            scene.loop.addNode (0.5f, 0.505f, false, nullptr);
            scene.editor->rebuild();

            // The new node at 0.505 lies between node 31 (31/63 = 0.492) and old node 32 (32/63 =
            // 0.508), so it takes index 32. Changing numNodes or the time would change this index.
            auto* added = scene.loop.getNode (32);
            added->moveToList (nullptr, -1, nullptr);
            scene.editor->rebuild();
            // Deleted last: the node has left the list and the editor has been rebuilt without it,
            // so no view should still need it.
            delete added;
        }

        // Two rebuilds per iteration, one after the add and one after the removal.
        state.SetItemsProcessed (state.iterations() * 2);
    }
}

BENCHMARK (BM_LoopEditorPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainPathPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoopEditorRebuildAfterReorder)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LoopEditorRebuildAfterNodeSetChange)->Unit (benchmark::kMicrosecond);
