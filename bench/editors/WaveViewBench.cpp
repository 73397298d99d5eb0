// SPDX-License-Identifier: GPL-3.0-or-later
// The wave view of a 10-minute stereo 44.1 kHz file with its peaks complete, painted into a
// 1200 x 240 image: at zoom 1 (from the peaks) and at about x 100 through a 1200-pixel viewport
// (at most 256 frames a pixel: from the frames), beside juce::AudioThumbnail::drawChannels of the
// same file at the same size in the same run; and a repaint with nothing changed, which renders
// no new image. Every run reports "ms" and "vsThumbnail", its time divided by the thumbnail's.

#include "Tarqlib/editors/AudioLoopGUI.h"

#include "Tarqlib/sampler/AudioDataOverviewImage.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/FileWithThumbnail.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
    constexpr int width = 1200, height = 240;

    struct Fixture
    {
        Fixture()
        {
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            part = std::make_unique<tarq::sampler::AudioDataPart> (audio.file);
            part->reload();
            part->getOverviewImage()->waitUntilComplete (600000);
            audio.loadThumbnail();
        }

        tarq::bench::FileWithThumbnail audio { "waveview-bench", 0.0021, 7 };
        std::unique_ptr<tarq::sampler::AudioDataPart> part;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    double seconds (const std::function<void()>& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void thumbnailDraw()
    {
        fixture().audio.drawThumbnail (width, height);
    }

    void timeRuns (benchmark::State& state, const std::function<void()>& call)
    {
        double peer = 0.0;

        for (int i = 0; i < 3; ++i)
            peer += seconds (thumbnailDraw);

        peer /= 3.0;
        double total = 0.0;

        for (auto _ : state)
            total += seconds (call);

        const double perRun = total / (double) state.iterations();
        state.counters["ms"] = perRun * 1.0e3;
        state.counters["vsThumbnail"] = perRun / peer;
    }

    /** A wave view of the given zoom in a window of 1200 x 240 onto it, scrolled to the middle. */
    struct ZoomedView
    {
        explicit ZoomedView (int zoom)
        {
            viewport.setScrollBarsShown (false, false);
            viewport.setSize (width, height);
            view.setSize (width * zoom, height);
            viewport.setViewedComponent (&view, false);
            viewport.setViewPosition (width * zoom / 2, 0);
        }

        void paint (bool fresh)
        {
            if (fresh)
                view.discardRenderedImage();

            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            viewport.paintEntireComponent (g, true);
        }

        tarq::editors::AudioLoopGUI view { fixture().part->getOverviewImage() };
        juce::Viewport viewport;
    };

    void waveViewAtZoom1 (benchmark::State& state)
    {
        ZoomedView z (1);
        timeRuns (state, [&] { z.paint (true); });
    }

    void waveViewDeepZoom (benchmark::State& state)
    {
        // 26,460,000 frames over 120,000 pixels: 220 frames a pixel, drawn from the frames.
        ZoomedView z (100);
        timeRuns (state, [&] { z.paint (true); });
        state.counters["framesPerColumn"] = fixture().part->getOverviewImage()->getFramesPerColumn (width * 100, 0.0, 1.0);
    }

    void waveViewRepaintWithNothingChanged (benchmark::State& state)
    {
        ZoomedView z (1);
        z.paint (true);
        const int before = z.view.getRenderCount();
        timeRuns (state, [&] { z.paint (false); });
        state.counters["newImages"] = z.view.getRenderCount() - before;
    }

    void thumbnailDrawChannels (benchmark::State& state)
    {
        timeRuns (state, thumbnailDraw);
    }
}

BENCHMARK (waveViewAtZoom1)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (waveViewDeepZoom)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (waveViewRepaintWithNothingChanged)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (thumbnailDrawChannels)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
