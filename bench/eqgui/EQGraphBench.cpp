// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph: the response curves of 8 bands (the 8 bells at 60 Hz to 12 kHz, on the all, left,
// right and mid channels, one of them dynamic) painted into a 900 x 400 image, for the graph
// alone and for the graph with the band fills, in microseconds per paint, beside a plain loop
// that evaluates the 8 cookbook magnitudes per column and strokes them as one juce::Path of the
// same size ("vsPlainPath"). The goal is the graph under 1 ms.

#include "../eq/EightBellsPeer.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQBandFills.h"
#include "Tarqlib/eqgui/EQBandGraph.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
    constexpr int width = 900, height = 400;

    double secondsOf (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    struct Instance
    {
        Instance()
        {
            tarq::eq::FFTWrapper::getInstance()->setPlanningFlags (tarq::eq::FFTWrapper::estimatePlanningFlags);
            eq.getScene().setComputeOnCallingThread (true);
            bands = tarq::bench::addEightBells (eq.getScene());
            const int channels[] = { 0, 1, 2, 3, 0, 1, 0, 0 };

            for (size_t i = 0; i < bands.size(); ++i)
                bands[i]->getChannelParameter().setValue (channels[i]);

            bands[5]->getRatioParameter().setValue (0.5);
            eq.prepareToPlay (44100.0, 512);
        }

        tarq::eq::EQScenes eq;
        std::vector<tarq::eq::EQSceneBand*> bands;
    };

    /** The 8 magnitudes per column, summed in dB, stroked as one path. */
    double plainPathUs (Instance& instance, int paints)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Path path;
        const auto& scene = instance.eq.getScene();
        const auto start = std::chrono::steady_clock::now();

        for (int p = 0; p < paints; ++p)
        {
            image.clear (image.getBounds());
            juce::Graphics g (image);
            path.clear();

            for (int x = 0; x < width; ++x)
            {
                const double hz = 22000.0 * std::pow (2205.0, x / (width - 1.0) - 1.0);
                double db = 0.0;

                for (auto* b : instance.bands)
                    db += 20.0 * std::log10 (b->getMagnitude (hz));

                const float y = (float) (height * scene.gainToY (db));
                x == 0 ? path.startNewSubPath (0.0f, y) : path.lineTo ((float) x, y);
            }

            g.setColour (juce::Colours::white);
            g.strokePath (path, juce::PathStrokeType (1.5f));
        }

        return secondsOf (start) / paints * 1.0e6;
    }

    void graphPaint (benchmark::State& state)
    {
        const bool withFills = state.range (0) != 0;
        Instance instance;
        tarq::eqgui::EQBandGraph graph (instance.eq.getScene(), &instance.eq);
        tarq::eqgui::EQBandFills fills (instance.eq.getChildren().getActiveBandLists(), &instance.eq);
        graph.setSize (width, height);
        fills.setSize (width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        const int paints = 50;
        double us = 0.0;

        auto paintOnce = [&]
        {
            image.clear (image.getBounds());
            juce::Graphics g (image);
            graph.paint (g);

            if (withFills)
                for (int i = 0; i < fills.getNumFills(); ++i)
                    fills.getFill (i)->paint (g);
        };

        paintOnce();

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int p = 0; p < paints; ++p)
                paintOnce();

            us = secondsOf (start) / paints * 1.0e6;
        }

        const double plain = plainPathUs (instance, paints);
        state.counters["usPerPaint"] = us;
        state.counters["plainPathUs"] = plain;
        state.counters["vsPlainPath"] = us / plain;
    }
}

BENCHMARK (graphPaint)->Arg (0)->Arg (1)->Iterations (3)->Unit (benchmark::kMillisecond);
