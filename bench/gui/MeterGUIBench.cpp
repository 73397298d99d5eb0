// SPDX-License-Identifier: GPL-3.0-or-later
// One paint of a level meter view (horizontal with its cached decibel texts, and vertical) beside
// plain fillRect calls of the same bars; and one tick of the shared repaint timer over 128
// animated components (the pad lights) beside a plain loop that repaints the same components.

#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Measures one block of 64 equal frames, left 0.8 and right 0.4. It is called once per run and
    // not inside the timed loop, so each timed paint sees the same meter without further
    // measuring.
    void setLevels (fx::Meter& meter)
    {
        routing::SSE2Buffer block (64);

        for (int i = 0; i < block.getSize(); ++i)
            block.getFrames()[i] = { 0.8, 0.4 };

        meter.measureBlock (block);
    }

    void BM_MeterGUI (benchmark::State& state)
    {
        // Argument 0 gives the horizontal view of 200 x 24, argument 1 the vertical one of 12 x
        // 100. BM_PlainMeterBars reads its argument the same way and uses the same sizes, so equal
        // arguments can be compared.
        const auto vertical = state.range (0) != 0;
        fx::Meter meter;
        gui::MeterGUI view (&meter);
        setLevels (meter);
        view.setSize (vertical ? 12 : 200, vertical ? 100 : 24);
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);

        {
            // This first paint happens outside the timed loop, so the one-time cost of the texts
            // is not counted. The inner scope ends this Graphics before the loop opens its own on
            // the same image.
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);     // draws the texts once
        }

        for (auto _ : state)
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (1, 1));
        }

        // Read after the loop, so it covers the untimed first paint and all timed ones. A number
        // that rises with the iterations would mean that the texts are being drawn again instead
        // of taken from the cache.
        state.SetLabel ((juce::String (view.getNumTextRenders()) + " text renders").toStdString());
        state.SetItemsProcessed (state.iterations());
    }

    void BM_PlainMeterBars (benchmark::State& state)
    {
        const auto vertical = state.range (0) != 0;
        const auto& look = *gui::TobbelLook::getInstance();
        const auto w = vertical ? 12.0f : 200.0f, h = vertical ? 100.0f : 24.0f;
        juce::Image image (juce::Image::ARGB, (int) w, (int) h, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.fillAll (look.darkColour);

            if (vertical)
            {
                g.setColour (look.highlightColour);
                // With h = 100 the bars are 40 and 80 pixels tall and start at y = 60 and y = 20,
                // so both end at the bottom edge. Each takes half of the 12 pixel width.
                g.fillRect (juce::Rectangle<float> (0.0f, h * 0.6f, 6.0f, h * 0.4f));
                g.fillRect (juce::Rectangle<float> (6.0f, h * 0.2f, 6.0f, h * 0.8f));
            }
            else
            {
                g.setColour (look.textColour.withAlpha (0.2f));
                // The levels are scaled to a full width of 1.2: with w = 200, 0.4 gives about 66.7
                // pixels and 0.8 about 133.3. Both rectangles are filled twice, first in the faint
                // text colour and then in the highlight colour, which makes four fills per paint.
                g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * 0.4f / 1.2f, 12.0f));
                g.fillRect (juce::Rectangle<float> (0.0f, 12.0f, w * 0.8f / 1.2f, 12.0f));
                g.setColour (look.highlightColour);
                g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * 0.4f / 1.2f, 12.0f));
                g.fillRect (juce::Rectangle<float> (0.0f, 12.0f, w * 0.8f / 1.2f, 12.0f));
            }

            benchmark::DoNotOptimize (image.getPixelAt (1, 1));
        }

        state.SetItemsProcessed (state.iterations());
    }

    // The hook only counts, which keeps the light's own work tiny. BM_PlainRepaintLoop increments
    // the same counter by hand in place of the hook.
    struct Light : public gui::LimitedRepaintComp
    {
        void aboutToRepaint() override  { ++frame; }
        int frame = 0;
    };

    /** 128 animated lights in one parent, as a pad grid holds them. */
    struct PadLights
    {
        PadLights()
        {
            parent.setSize (800, 800);

            for (int i = 0; i < 128; ++i)
            {
                auto* light = lights.add (new Light());
                light->animating = true;
                // Sixteen lights per row, 50 pixels apart: light 37 lands in column 5 of row 2, at
                // x = 250 and y = 100. The last one, 127, is at 750, 350, still inside the parent.
                light->setBounds ((i % 16) * 50, (i / 16) * 50, 12, 12);
                parent.addAndMakeVisible (light);
            }

            // Ticks are driven by the benchmark.
            gui::LimitedRepaintTimer::getInstance()->stopTimer();
        }

        juce::Component parent;
        // Owns the lights, while the parent only refers to them. Being declared after parent, the
        // array is destroyed first, so each light can leave a parent that still exists.
        juce::OwnedArray<Light> lights;
    };

    void BM_LimitedRepaintTick (benchmark::State& state)
    {
        PadLights pads;
        auto* timer = gui::LimitedRepaintTimer::getInstance();

        // Calls the tick directly, so its rate is set by the benchmark and not by the message
        // loop.
        for (auto _ : state)
            timer->timerCallback();

        benchmark::DoNotOptimize (pads.lights.getFirst()->frame);
        state.SetItemsProcessed (state.iterations() * pads.lights.size());
    }

    void BM_PlainRepaintLoop (benchmark::State& state)
    {
        PadLights pads;

        for (auto _ : state)
            for (int i = pads.lights.size(); --i >= 0;)
            {
                ++pads.lights.getUnchecked (i)->frame;
                // The parent is never put on the desktop, so this reaches no window and nothing is
                // painted; the loop measures the request alone.
                pads.lights.getUnchecked (i)->repaint();
            }

        benchmark::DoNotOptimize (pads.lights.getFirst()->frame);
        state.SetItemsProcessed (state.iterations() * pads.lights.size());
    }
}

BENCHMARK (BM_MeterGUI)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PlainMeterBars)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LimitedRepaintTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PlainRepaintLoop)->Unit (benchmark::kMicrosecond);
