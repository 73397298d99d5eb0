// SPDX-License-Identifier: GPL-3.0-or-later
// Analyser curves: one paint of the eight curves of an EQ instance reference (left, right, mid
// and side of the input and the output) into a 1000 x 300 image, through one layer as the views
// draw them, at orders 14 and 16, in microseconds per paint, beside getSpectra() of the two
// renderers alone ("vsSpectra"). The views paint at up to 100 frames per second, so a paint has
// 10 ms at most.

#include "Tarqlib/eq/SpectrumLayer.h"
#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

namespace
{
    using tarq::routing::SSE2Buffer;

    double secondsOf (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** A tap pair as a reference shows it: two analysers, two renderers, eight curves. */
    struct Curves
    {
        explicit Curves (int order)
        {
            settings.setSampleRate (44100.0);
            settings.getOrderParameter().setValue (order);
            settings.getSmoothParameter().setValue (0.3);
            input.setAnalyzer (&pre);
            output.setAnalyzer (&post);

            for (int channel = 0; channel < 4; ++channel)
            {
                for (int side = 0; side < 2; ++side)
                {
                    auto& curve = curves[(size_t) (2 * channel + side)];
                    curve = std::make_unique<tarq::eq::StereoAnalyzerClientChannel> (channel, side == 0 ? &input : &output,
                                                                                     side == 0 ? "pre" : "post");
                    curve->getEnabledParameter()->setValue (1.0);
                }
            }

            juce::Random random (3);
            frames = SSE2Buffer (1 << order);

            for (int i = 0; i < frames.getSize(); ++i)
                frames[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

            pre.push (frames);
            post.push (frames);
        }

        /** New frames arrive, so that every paint transforms. */
        void feed()
        {
            pre.push (frames.getFrames(), 1);
            post.push (frames.getFrames(), 1);
        }

        tarq::eq::AnalyserSettings settings;
        tarq::eq::StereoAnalyzer pre { &settings }, post { &settings };
        tarq::eq::StereoAnalyzerRenderer input { &settings }, output { &settings };
        std::array<std::unique_ptr<tarq::eq::StereoAnalyzerClientChannel>, 8> curves;
        SSE2Buffer frames;
    };

    void paintEightCurves (benchmark::State& state)
    {
        tarq::eq::FFTWrapper::getInstance()->setPlanningFlags (tarq::eq::FFTWrapper::estimatePlanningFlags);
        const int order = (int) state.range (0);
        Curves c (order);
        juce::Image image (juce::Image::ARGB, 1000, 300, true);
        const int paints = order >= 16 ? 20 : 60;
        double paintUs = 0.0, spectraUs = 0.0;

        tarq::eq::SpectrumLayer layer;

        // As a view paints its curves: all into one layer, then onto the image.
        auto paintOnce = [&]
        {
            image.clear (image.getBounds());
            juce::Graphics g (image);
            c.feed();
            const bool drawing = layer.begin (g, 1000, 300);

            for (auto& curve : c.curves)
                curve->paintInto (layer, 1000, 300, juce::Colour (0xff2080c0));

            if (drawing)
                layer.end (g);
        };

        paintOnce();    // plans, blocks and arrays made once

        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();

            for (int i = 0; i < paints; ++i)
                paintOnce();

            paintUs = secondsOf (start) / paints * 1.0e6;

            start = std::chrono::steady_clock::now();

            for (int i = 0; i < paints; ++i)
            {
                c.feed();
                benchmark::DoNotOptimize (c.input.getSpectra().getReadPointer (0));
                benchmark::DoNotOptimize (c.output.getSpectra().getReadPointer (0));
            }

            spectraUs = secondsOf (start) / paints * 1.0e6;
        }

        state.counters["usPerPaint"] = paintUs;
        state.counters["spectraUs"] = spectraUs;
        state.counters["vsSpectra"] = paintUs / spectraUs;
    }
}

BENCHMARK (paintEightCurves)->Arg (14)->Arg (16)->Iterations (3)->Unit (benchmark::kMillisecond);
