// SPDX-License-Identifier: GPL-3.0-or-later
// The compressor's transfer and follower curves painted into 500 x 500 images, each beside a
// plain loop that computes the same column values and draws nothing.

#include "Tarqlib/editors/CompressorCurveComp.h"

#include "Tarqlib/fx/CompressorH.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Compares painting the compressor's two curve views with computing their column values alone.
    // paintView does the painting for either view type, while the ColumnsOnly cases call the
    // views' static compute functions with parameter values from a default compressor. All four
    // report one item per column, 500 per iteration, so their rates can be set side by side.
    constexpr int size = 500;

    template <typename View>
    void paintView (benchmark::State& state)
    {
        // Declared before the view, which refers to it, so that it is destroyed after the view.
        fx::CompressorH compressor;
        View view (compressor);
        view.setSize (size, size);
        juce::Image image (juce::Image::ARGB, size, size, true);

        for (auto _ : state)
        {
            // The image is reused, so it is cleared first; otherwise translucent or antialiased
            // pixels would build up over the iterations. The clearing is timed as well.
            image.clear (image.getBounds());
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (250, 250));
        }

        state.SetItemsProcessed (state.iterations() * size);
    }

    void BM_TransferCompPaint (benchmark::State& state)      { paintView<editors::TransferComp> (state); }
    void BM_FollowCompPaint (benchmark::State& state)        { paintView<editors::FollowComp> (state); }

    void BM_TransferColumnsOnly (benchmark::State& state)
    {
        fx::CompressorH c;

        // The parameters are read again in each iteration, so these reads count along with the
        // curve computation.
        for (auto _ : state)
            benchmark::DoNotOptimize (editors::TransferComp::computeTransfer ((int) c.transferCurve.getValue(), c.knee.getValue(),
                                                                              c.steep.getValue(), c.range.getGain(),
                                                                              c.ratio.getValue(), size));

        state.SetItemsProcessed (state.iterations() * size);
    }

    void BM_FollowColumnsOnly (benchmark::State& state)
    {
        fx::CompressorH c;

        // The follower depends on time, so it also needs a sample rate, fixed here at 44,100 Hz.
        for (auto _ : state)
            benchmark::DoNotOptimize (editors::FollowComp::computeFollower (44100.0, c.attack.getValue(), c.release.getValue(),
                                                                            c.accel.getValue(), (int) c.follower.getValue(), size));

        state.SetItemsProcessed (state.iterations() * size);
    }
}

// Each paint case is followed by its compute-only peer; the difference is roughly the cost of
// drawing.
BENCHMARK (BM_TransferCompPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TransferColumnsOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FollowCompPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FollowColumnsOnly)->Unit (benchmark::kMillisecond);
