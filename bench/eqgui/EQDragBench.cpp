// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of a drag in the EQ editor's master pane (900 x 400, 8 bells with one dynamic band,
// the analyser curves of generated frames): a scripted drag of one handle over 60 frames at 30
// frames per second. Each frame times, on the message thread, the drag event plus the repaint of
// the whole pane (grid, analyser curves, response curves, fills and handles) into an image; one block of new frames (1/30 s) reaches the taps before each frame,
// as while audio plays. Beside it, the same repaint without a drag event ("vsRepaintAlone").
// Prints the median and the worst frame in the message thread's CPU time; the goal is under 8 ms,
// a quarter of the frame time. The events go straight to the handle (no window is needed).

#include "../eq/EightBellsPeer.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQMasterGUI.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr int width = 900, height = 400, frameCount = 60;
    constexpr double rate = 44100.0;

    // The message thread's own CPU time: the machine's load does not count.
    double msSince (double startSeconds)
    {
        return (tarq::bench::threadSeconds() - startSeconds) * 1.0e3;
    }

    /** A mouse event of the main pointer for the component, pressed at the press position. */
    juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> pressedAt, bool dragged)
    {
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, left,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(), pressedAt,
                                 juce::Time::getCurrentTime(), 1, dragged);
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

            editor = std::make_unique<tarq::eqgui::EQMasterGUI> (eq);
            editor->setBounds (0, 0, width, height);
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
        std::unique_ptr<tarq::eqgui::EQMasterGUI> editor;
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
        auto& dots = *rig.editor->getGraphs().getDotPane();
        rig.repaint (image);
        auto* handle = dots.findHandle (rig.bands[3]);

        if (handle == nullptr)
        {
            state.SkipWithError ("no handle");
            return;
        }

        std::vector<double> dragMs, aloneMs;
        const auto start = handle->getLocalBounds().toFloat().getCentre();
        juce::ignoreUnused (dots);

        for (auto _ : state)
        {
            dragMs.clear();
            aloneMs.clear();
            handle->mouseDown (mouseEvent (*handle, start, start, false));

            for (int i = 1; i <= frameCount; ++i)
            {
                rig.pushBlock ((int) (rate / 30.0));
                const auto t0 = tarq::bench::threadSeconds();
                // Back and forth by up to 30 px from the press, so every frame moves the band.
                const float dx = 3.0f * (float) (i % 20 < 10 ? i % 10 : 10 - i % 10);
                handle->mouseDrag (mouseEvent (*handle, start + juce::Point<float> (dx, dx * 0.5f), start, true));
                rig.repaint (image);
                dragMs.push_back (msSince (t0));

                rig.pushBlock ((int) (rate / 30.0));
                const auto t1 = tarq::bench::threadSeconds();
                rig.repaint (image);
                aloneMs.push_back (msSince (t1));
            }

            handle->mouseUp (mouseEvent (*handle, start, start, true));
        }

        const double m = median (dragMs), alone = median (aloneMs);
        state.counters["medianMs"] = m;
        state.counters["worstMs"] = *std::max_element (dragMs.begin(), dragMs.end());
        state.counters["repaintAloneMs"] = alone;
        state.counters["vsRepaintAlone"] = m / alone;
    }
}

BENCHMARK (dragFrames)->Iterations (2)->Unit (benchmark::kMillisecond);
