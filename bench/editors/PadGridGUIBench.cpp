// SPDX-License-Identifier: GPL-3.0-or-later
// The pad grid with 128 pads (8 x 16 in an 800 x 800 view): the first paint into an image, one
// light step with all 128 lit (every light steps and paints) beside a plain loop that fills the
// same 128 rounded rectangles at the same opacity, and rebinding every pad's controls after
// selecting all 128 pads.

#include "Tarqlib/editors/PadGUI.h"
#include "Tarqlib/editors/PadGridGUI.h"

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Vrom/VromPadGUI.h"
#include "Vrom/VromStandalone.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Shared by the benchmarks here, so the selection and lights left by one are still there for
    // the next. view is declared last and therefore destroyed before the frame that product was
    // built on.
    struct Grid
    {
        Grid()
        {
            gui::installEditorFactories();
            product = new vrom::VromStandalone (frame);
            // The grid gets its size before the view is made, so the view is constructed on all
            // 128 pads.
            product->getPadGrid().setSize (8, 16);
            view = std::make_unique<editors::PadGridGUI> (&product->getPadGrid());
            view->setBounds (0, 0, 800, 800);
        }

        // Walks the views column by column. The dynamic_cast skips a place with no view or a view
        // of another type, so fn gets a valid reference and may run fewer times than there are
        // places.
        template <typename Fn>
        void forEachView (Fn&& fn)
        {
            for (int c = 0; c < view->getNumViewColumns(); ++c)
                for (int r = 0; r < view->getRows(); ++r)
                    if (auto* v = dynamic_cast<vrom::VromPadGUI*> (view->getPadView (c, r)))
                        fn (*v);
        }

        frame::TarqStudioFrame frame;
        vrom::VromStandalone* product = nullptr;
        std::unique_ptr<editors::PadGridGUI> view;
    };

    Grid& grid()
    {
        static Grid g;
        return g;
    }

    void BM_PadGridFirstPaint (benchmark::State& state)
    {
        auto& g = grid();

        for (auto _ : state)
        {
            // A fresh image and a view that must draw every pad again.
            g.view->setBufferedToImage (false);
            // Buffering goes off and on again because setting it to true alone would keep the
            // buffer of the previous iteration.
            g.view->setBufferedToImage (true);
            juce::Image image (juce::Image::ARGB, 800, 800, true);
            juce::Graphics gr (image);
            g.view->paintEntireComponent (gr, false);
            benchmark::DoNotOptimize (image.getPixelAt (400, 400));
        }
    }

    void BM_LightStepAll128 (benchmark::State& state)
    {
        auto& g = grid();
        juce::Image image (juce::Image::ARGB, 800, 800, true);
        int lights = 0;

        for (auto _ : state)
        {
            // Triggering is kept out of the time; it lights the pads again so that each iteration
            // starts from the same state.
            state.PauseTiming();
            g.forEachView ([] (vrom::VromPadGUI& v) { v.getLight().trigger (1.0f); });
            state.ResumeTiming();

            juce::Graphics gr (image);
            // Reset per iteration, so the counter reports the lights of one step and not a sum
            // over the run.
            lights = 0;

            g.forEachView ([&gr, &lights] (vrom::VromPadGUI& v)
            {
                auto& light = v.getLight();
                // Called by hand, ahead of the paint, because the light is painted directly here
                // and not through a repaint.
                light.aboutToRepaint();
                // Adds the light's offset in its pad to the pad's own position: a light at (4, 4)
                // in a pad at (100, 200) is drawn at (104, 204).
                const auto at = light.getBounds().getTopLeft() + v.getPosition();
                // setOrigin is relative to the current origin, so without restoring the state the
                // offsets would add up from light to light.
                juce::Graphics::ScopedSaveState save (gr);
                gr.setOrigin (at);
                light.paintEntireComponent (gr, false);
                ++lights;
            });

            benchmark::DoNotOptimize (image.getPixelAt (50, 50));
        }

        state.counters["lights"] = lights;
    }

    void BM_PlainRoundedRects128 (benchmark::State& state)
    {
        auto& g = grid();
        juce::Image image (juce::Image::ARGB, 800, 800, true);
        const auto colour = gui::TobbelLook::getInstance()->highlightColour.withAlpha (0.75f);
        juce::Array<juce::Rectangle<float>> boxes;

        g.forEachView ([&boxes] (vrom::VromPadGUI& v)
        {
            // The same sum of positions as in BM_LightStepAll128, gathered before the loop so that
            // only the filling is timed.
            boxes.add (v.getLight().getBounds().toFloat() + v.getPosition().toFloat());
        });

        for (auto _ : state)
        {
            juce::Graphics gr (image);
            gr.setColour (colour);

            for (auto& box : boxes)
                gr.fillRoundedRectangle (box, 5.0f);

            benchmark::DoNotOptimize (image.getPixelAt (50, 50));
        }
    }

    void BM_SelectAllRebind128 (benchmark::State& state)
    {
        auto& g = grid();
        auto& pads = g.product->getPadGrid();

        for (auto _ : state)
        {
            state.PauseTiming();
            // Emptied outside the time; otherwise later iterations would add pads that are already
            // selected.
            pads.getSelection().deselectAll();
            state.ResumeTiming();

            // Runs from the last index down to 0. Both the selecting and the rebinding below are
            // timed.
            for (int i = pads.getNumItems(); --i >= 0;)
                pads.getSelection().addToSelection (pads.getItem (i));

            g.forEachView ([] (vrom::VromPadGUI& v) { v.rebindControls(); });
        }
    }
}

BENCHMARK (BM_PadGridFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LightStepAll128)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainRoundedRects128)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SelectAllRebind128)->Unit (benchmark::kMillisecond);
