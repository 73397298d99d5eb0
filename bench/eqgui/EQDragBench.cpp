// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of a drag in the interim EQ editor (900 x 400 on the display, 8 bells with one
// dynamic band, the analyser curves of generated frames): a scripted drag of one handle over 60
// frames at 30 frames per second. Each frame times, on the message thread, the drag event plus
// the repaint of the whole editor (strip, grid, analyser curves, response curves, fills and
// handles) into an image; one block of new frames (1/30 s) reaches the taps before each frame,
// as while audio plays. Beside it, the same repaint without a drag event ("vsRepaintAlone").
// Prints the median and the worst frame; the goal is under 8 ms, a quarter of the frame time.

#include "../eq/EightBellsPeer.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQGraphEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
    constexpr int width = 900, height = 400, frameCount = 60;
    constexpr double rate = 44100.0;

    double msSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    /** A mouse event of the display's own pointer, as the window receives it. */
    void sendMouse (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods, juce::int64 time)
    {
        if (auto* peer = c.getPeer())
        {
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->getComponent().getLocalPoint (&c, position),
                                    mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }
    }

    struct Rig
    {
        Rig()
        {
            tarq::eq::FFTWrapper::getInstance()->setPlanningFlags (tarq::eq::FFTWrapper::estimatePlanningFlags);
            eq.getScene().setComputeOnCallingThread (true);
            bands = tarq::bench::addEightBells (eq.getScene());
            const int channels[] = { 0, 1, 2, 3, 0, 1, 0, 0 };

            for (size_t i = 0; i < bands.size(); ++i)
                bands[i]->getChannelParameter().setValue (channels[i]);

            bands[5]->getRatioParameter().setValue (0.5);
            eq.prepareToPlay (rate, 512);
            pushBlock (1 << 16);

            editor = std::make_unique<tarq::eqgui::EQGraphEditor> (eq);
            editor->setBounds (40, 40, width, height);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        ~Rig()
        {
            editor->removeFromDesktop();
        }

        void pushBlock (int frames)
        {
            tarq::routing::SSE2Buffer block (frames);

            for (int i = 0; i < frames; ++i, ++n)
            {
                const double v = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / rate)
                                 + 0.05 * (2.0 * noise.nextDouble() - 1.0);
                block[i] = { v, v };
            }

            eq.getTaps().getInputTap().push (block.getFrames(), frames);
            eq.getTaps().getOutputTap().push (block.getFrames(), frames);
        }

        void repaint (juce::Image& image)
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }

        tarq::eq::EQScenes eq;
        std::vector<tarq::eq::EQSceneBand*> bands;
        std::unique_ptr<tarq::eqgui::EQGraphEditor> editor;
        juce::Random noise { 4711 };
        juce::int64 n = 0;
    };

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }

    void dragFrames (benchmark::State& state)
    {
        Rig rig;
        juce::Image image (juce::Image::ARGB, width, height, true);
        auto& dots = rig.editor->getDotPane();
        auto* handle = dots.findHandle (rig.bands[3]);

        if (handle == nullptr)
        {
            state.SkipWithError ("no handle");
            return;
        }

        std::vector<double> dragMs, aloneMs;
        const auto start = handle->getBounds().toFloat().getCentre();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        juce::int64 time = juce::Time::currentTimeMillis();

        for (auto _ : state)
        {
            dragMs.clear();
            aloneMs.clear();
            sendMouse (dots, start, {}, time += 1000);
            sendMouse (dots, start, left, time);

            for (int i = 1; i <= frameCount; ++i)
            {
                rig.pushBlock ((int) (rate / 30.0));
                const auto t0 = std::chrono::steady_clock::now();
                sendMouse (dots, start + juce::Point<float> (3.0f * (float) i, (float) (i % 20) - 10.0f), left, time += 33);
                rig.repaint (image);
                dragMs.push_back (msSince (t0));

                rig.pushBlock ((int) (rate / 30.0));
                const auto t1 = std::chrono::steady_clock::now();
                rig.repaint (image);
                aloneMs.push_back (msSince (t1));
            }

            sendMouse (dots, start, {}, time += 33);
            juce::ModifierKeys::currentModifiers = {};
        }

        const double m = median (dragMs), alone = median (aloneMs);
        state.counters["medianMs"] = m;
        state.counters["worstMs"] = *std::max_element (dragMs.begin(), dragMs.end());
        state.counters["repaintAloneMs"] = alone;
        state.counters["vsRepaintAlone"] = m / alone;
    }
}

BENCHMARK (dragFrames)->Iterations (2)->Unit (benchmark::kMillisecond);
