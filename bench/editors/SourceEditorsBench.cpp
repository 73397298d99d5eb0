// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope graph of 16 segments with sustain and release painted into an 800 x 300 image,
// beside one path through the same curve points stroked and filled; and the LFO editor painted
// into a 400 x 300 image.

#include "Tarqlib/editors/FlexibleEnvelopeGUI.h"
#include "Tarqlib/editors/LFOGUI.h"
#include "Tarqlib/editors/LoopSegmentGUI.h"

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"
#include "Tarqlib/modulation/LFO.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    constexpr int numSegments = 16;

    // Made anew by each envelope benchmark. graph refers to envelope, so it is declared after it
    // and destroyed first.
    struct EnvelopeScene
    {
        EnvelopeScene()
        {
            gui::installEditorFactories();

            // Starts at 1 and so adds 15 nodes, at 1/16 to 15/16. The first argument stays within
            // 0.1 and 0.9; for i = 1 it is about 0.84. The cast applies to i before the division,
            // which would otherwise give 0.
            for (int i = 1; i < numSegments; ++i)
                envelope.getLoop().addNode ((float) (0.5 + 0.4 * std::sin (i)), (float) i / numSegments, false, nullptr);

            // The indices 4, 8 and 12 exist only once the nodes are added, so these calls follow
            // the loop.
            envelope.getSegment (4)->setSustainStart (true);
            envelope.getSegment (8)->setSustainEnd (true);
            envelope.getSegment (12)->setRelease (true);
            graph = std::make_unique<editors::FlexibleEnvelopeGUI> (envelope);
            graph->setBounds (0, 0, 800, 300);
        }

        modulation::FlexibleEnvelope envelope;
        std::unique_ptr<editors::FlexibleEnvelopeGUI> graph;
    };

    void BM_EnvelopeGraphPaint (benchmark::State& state)
    {
        EnvelopeScene scene;
        juce::Image image (juce::Image::ARGB, 800, 300, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            scene.graph->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    void BM_EnvelopePlainPathPaint (benchmark::State& state)
    {
        EnvelopeScene scene;
        // The segment views have their places already, as the scene's constructor sets the graph's
        // bounds.
        auto& editor = scene.graph->getLoopEditor();
        juce::Path path;

        for (int i = 0; i < editor.getNumNodeViews(); ++i)
        {
            auto* segment = editor.getSegmentView (i);
            // A curve path starts from its own segment's left edge; moving it by getX() puts it in
            // place, so x = 10 in a segment at 50 becomes 60.
            path.addPath (segment->createCurvePath(), juce::AffineTransform::translation ((float) segment->getX(), 0.0f));
        }

        juce::Image image (juce::Image::ARGB, 800, 300, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            // A copy, made within the time, takes the lines along the bottom edge. The stroke
            // below then follows the curve alone, and path does not grow from one iteration to the
            // next.
            auto filled = path;
            filled.lineTo (800.0f, 300.0f);
            filled.lineTo (0.0f, 300.0f);
            filled.closeSubPath();
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            g.fillPath (filled);
            g.setColour (juce::Colours::white);
            g.strokePath (path, juce::PathStrokeType (1.0f));
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    void BM_LFOEditorPaint (benchmark::State& state)
    {
        // Needed here because this benchmark makes no EnvelopeScene, whose constructor does it for
        // the other two.
        gui::installEditorFactories();
        modulation::LFO lfo;
        // Holds on to lfo, which is declared first and so outlives it.
        editors::LFOGUI editor (lfo);
        editor.setBounds (0, 0, 400, 300);
        juce::Image image (juce::Image::ARGB, 400, 300, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
}

BENCHMARK (BM_EnvelopeGraphPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EnvelopePlainPathPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LFOEditorPaint)->Unit (benchmark::kMillisecond);
