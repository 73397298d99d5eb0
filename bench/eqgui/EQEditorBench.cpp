// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ editor at 900 x 500 with 8 bands and 4 references:
// - opening: construction, first layout and first paint into an image, in ms each, beside a
//   plain component holding as many juce::Sliders as the editor has controls ("vsPlainSliders");
//   the goal is under 50 ms in all;
// - dragging a band at 30 frames per second with the analyser live at order 14 (a block of noise
//   and a sine pushed into the taps every frame): the master pane and the band editor repainted
//   into an image, median and worst frame in ms; the goal is under 12 ms per frame;
// - idle: the process CPU time over 10 s of an open editor with no audio and no input, in the
//   blocking message loop a program runs, its threads' wake-ups per second and the repaints that
//   happened meanwhile.

#include "../eq/EightBellsPeer.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/gui/EditorFactories.h"

#include "support/IdleLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>


namespace
{
    // Each benchmark builds its own Instances, opens an EQScenesGUI on the first of them and
    // reports its figures through state.counters. Instances is declared before the editor in each,
    // so it outlives the editor that refers to it. Opening and dragging paint straight into images
    // through paintInto and need no window, while the idle run puts the editor in a real one.
    // Messages posted during set-up wait until pump runs them, which is why it is called before
    // measuring starts.
    constexpr int width = 900, height = 500;
    constexpr int group = 13;

    double msSince (std::chrono::steady_clock::time_point start)
    {
        // Elapsed wall time, so work on other threads counts only as far as the caller waits for
        // it.
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    // Empties the message queue, sleeps 1 ms and repeats until the time is up. The test comes
    // last, so even pump (0) dispatches what is already queued.
    void pump (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        do
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            juce::Thread::sleep (1);
        } while (juce::Time::getMillisecondCounter() < end);
    }

    /** Counts every repaint request that reaches a window. */
    struct RepaintCounter : public juce::Component
    {
        void paint (juce::Graphics&) override   { ++paints; }
        int paints = 0;
    };

    struct Instances
    {
        // The planning flags and the editor factories are process-wide settings, so they are set
        // before any instance or editor exists.
        Instances()
        {
            tarq::eq::FFTWrapper::getInstance()->setPlanningFlags (tarq::eq::FFTWrapper::estimatePlanningFlags);
            tarq::gui::installEditorFactories();

            for (int i = 0; i < 4; ++i)
            {
                auto e = std::make_unique<tarq::eq::EQScenes>();
                // All four instances get the same group value; only the first one also gets bands.
                e->getReferenceGroupParameter().setValue (group);
                e->getScene().setComputeOnCallingThread (true);
                all.push_back (std::move (e));
            }

            bands = tarq::bench::addEightBells (main().getScene());

            for (auto& e : all)
                e->prepareToPlay (44100.0, 512);

            pump (50);
        }

        tarq::eq::EQScenes& main()                  { return *all.front(); }

        // Held by pointer, so an instance keeps its address while the vector grows, and main() and
        // the band pointers stay valid.
        std::vector<std::unique_ptr<tarq::eq::EQScenes>> all;
        std::vector<tarq::eq::EQSceneBand*> bands;
    };

    // Draws the component with all its children, without a window. Clearing comes first, as
    // translucent drawing would otherwise build up over the previous frame; its cost is part of
    // the callers' times.
    void paintInto (juce::Component& c, juce::Image& image)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
    }

    void openEditor (benchmark::State& state)
    {
        Instances instances;
        juce::Image image (juce::Image::ARGB, width, height, true);
        // Overwritten in every iteration, so the counters show the last opening, when one-time
        // set-up costs have already been paid.
        double constructMs = 0.0, layoutMs = 0.0, paintMs = 0.0, peerMs = 0.0;

        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            auto editor = std::make_unique<tarq::eqgui::EQScenesGUI> (instances.main());
            constructMs = msSince (start);

            start = std::chrono::steady_clock::now();
            // The size change runs the layout before it returns, so the time covers all of it.
            editor->setSize (width, height);
            layoutMs = msSince (start);

            start = std::chrono::steady_clock::now();
            paintInto (*editor, image);
            paintMs = msSince (start);

            start = std::chrono::steady_clock::now();
            {
                juce::Component peer;
                // The parent does not own its children. The array deletes the sliders, and it does
                // so before the parent goes, being declared after it.
                juce::OwnedArray<juce::Slider> sliders;

                for (int i = 0; i < 40; ++i)
                    peer.addAndMakeVisible (sliders.add (new juce::Slider()));

                peer.setSize (width, height);

                // Ten columns by four rows: slider 23 lands in column 3, row 2, at x = 270, y =
                // 96.
                for (int i = 0; i < sliders.size(); ++i)
                    sliders[i]->setBounds ((i % 10) * 90, (i / 10) * 48, 90, 48);

                paintInto (peer, image);
            }
            // Read after the inner block has closed, so deleting the sliders is included.
            peerMs = msSince (start);
        }

        const auto total = constructMs + layoutMs + paintMs;
        state.counters["constructMs"] = constructMs;
        state.counters["layoutMs"] = layoutMs;
        state.counters["firstPaintMs"] = paintMs;
        state.counters["totalMs"] = total;
        state.counters["plainSlidersMs"] = peerMs;
        state.counters["vsPlainSliders"] = total / peerMs;
    }

    void dragFrames (benchmark::State& state)
    {
        Instances instances;
        auto& e = instances.main();
        tarq::eqgui::EQScenesGUI editor (e);
        editor.setSize (width, height);
        auto* master = editor.getMasterPane();
        auto* editorRow = editor.getEditorHolder();
        auto* band = instances.bands[2];
        e.getChildren().getActiveBandLists().getSelection().selectOnly (band);
        // Lets updates posted by the selection run before the image below takes its size from the
        // row.
        pump (30);

        juce::AudioBuffer<float> block (2, 2048);
        // The fixed seed gives the same noise in every run.
        juce::Random random (7);
        juce::Image masterImage (juce::Image::ARGB, master->getWidth(), master->getHeight(), true);
        // An image needs a height of at least 1, even when the row has none.
        juce::Image rowImage (juce::Image::ARGB, editorRow->getWidth(), juce::jmax (1, editorRow->getHeight()), true);
        std::vector<double> frames;
        double phase = 0.0;

        for (auto _ : state)
        {
            // Only the last iteration's 60 frames reach the counters.
            frames.clear();

            for (int frame = 0; frame < 60; ++frame)
            {
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto v = 0.1f * (random.nextFloat() * 2.0f - 1.0f) + 0.5f * (float) std::sin (phase);
                    // About 0.1425 radians per sample, a 1 kHz sine at 44.1 kHz. The phase carries
                    // over between blocks, so the sine has no jumps.
                    phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
                    block.setSample (0, i, v);
                    block.setSample (1, i, v);
                }

                // The clock starts after the signal is made, so generating it is not counted.
                const auto start = std::chrono::steady_clock::now();
                e.getTaps().getInputTap().push (block, 0, block.getNumSamples());
                e.getTaps().getOutputTap().push (block, 0, block.getNumSamples());
                // The gain value swings within -0.5 to 0.5 about every 31 frames, the frequency
                // value within 0.2 to 0.8 about every 63, so the curve changes from frame to
                // frame.
                band->getGainParameter().setValue (0.5 * std::sin (frame * 0.2));
                band->getFrequencyParameter().setValue (0.5 + 0.3 * std::sin (frame * 0.1));
                paintInto (*master, masterImage);
                paintInto (*editorRow, rowImage);
                frames.push_back (msSince (start));
            }
        }

        // Sorted, the 60 times give the median at index 30, the upper of the two middle ones, and
        // the worst at the end.
        std::sort (frames.begin(), frames.end());
        state.counters["medianFrameMs"] = frames[frames.size() / 2];
        state.counters["worstFrameMs"] = frames.back();
    }

    void idleEditor (benchmark::State& state)
    {
        Instances instances;
        tarq::eqgui::EQScenesGUI editor (instances.main());
        RepaintCounter window;
        window.setSize (width, height);
        window.addAndMakeVisible (editor);
        editor.setBounds (window.getLocalBounds());
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        // The first paints and other opening work finish here and stay out of the idle figures.
        pump (1000);

        tarq::bench::IdleCost cost;
        int repaints = 0;

        for (auto _ : state)
        {
            // The window was already painted while opening, so only the difference counts.
            const auto paintsBefore = window.paints;
            cost = tarq::bench::measureIdle (10000);
            repaints = window.paints - paintsBefore;
        }

        // A percentage of 10 s: 2 % is 0.2 s, hence the division by 10. It must change together
        // with the measuring time above.
        state.counters["cpuSecondsIn10s"] = cost.cpuPercent / 10.0;
        state.counters["wakeupsPerSecond"] = cost.wakeupsPerSecond;
        state.counters["windowPaints"] = repaints;
        window.removeFromDesktop();
    }
}

BENCHMARK (openEditor)->Iterations (5)->Unit (benchmark::kMillisecond);
// At least one iteration is needed, as the median and the worst frame are read from a filled
// vector.
BENCHMARK (dragFrames)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (idleEditor)->Iterations (1)->Unit (benchmark::kMillisecond);
