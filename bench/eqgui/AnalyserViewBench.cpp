// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of the analyser views with new frames pushed before every frame, at transform orders
// 14 and 16, in microseconds per frame:
// - the EQ's analyser view: the analyser curves of two instance references (input and output
//   mid curves each) at 900 x 392;
// - the analyser window of an EQ's two taps at 1000 x 400, two references per side.
// Beside each, in the same run, the same curves painted by themselves into an image of the same
// size without the views ("vsCurvesAlone"). Times are the message thread's CPU time. The goal is the EQ's view under 4 ms at order 14,
// so the default 20 frames a second cost under a tenth of a core.

#include "../eq/EightBellsPeer.h"

#include "Tarqlib/eq/AnalyserReferences.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesChildren.h"
#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/eqgui/zarnoviewUI.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace juce
{
    // The framework's own message pump (its native code), used as the tests' harness does.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockFrames = 2205;       // 1/20 s: what arrives between two frames at 20 Hz

    // The message thread's own CPU time: the machine's load does not count.
    double usSince (double startSeconds)
    {
        return (tarq::bench::threadSeconds() - startSeconds) * 1.0e6;
    }

    /** Two EQ instances of one reference group, their taps fed with a sine and noise. */
    struct Pair
    {
        explicit Pair (int order)
        {
            // The program's own planning (measured, at most half a second a plan), before timing.
            auto* transforms = tarq::eq::FFTWrapper::getInstance();
            transforms->setPlanningFlags (tarq::eq::FFTWrapper::defaultPlanningFlags);
            transforms->getTransform (order);
            tarq::eqgui::installEQEditorViews();

            for (auto* e : { &a, &b })
            {
                e->getReferenceGroupParameter().setValue (77);
                e->prepareToPlay (rate, 512);
                e->getTaps().getSettings().getSettings().getOrderParameter().setValue (order);
            }

            // The instances find each other through the registry's change messages.
            for (int i = 0; i < 20; ++i)
            {
                while (juce::dispatchNextMessageOnSystemQueue (true)) {}
                juce::Thread::sleep (1);
            }

            push (1 << 16);
        }

        void push (int frames)
        {
            tarq::routing::SSE2Buffer block (frames);

            for (auto* e : { &a, &b })
            {
                for (int i = 0; i < frames; ++i)
                {
                    const double v = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (n + i) / rate)
                                     + 0.05 * (2.0 * noise.nextDouble() - 1.0);
                    block[i] = { v, v };
                }

                e->getTaps().getInputTap().push (block.getFrames(), frames);
                e->getTaps().getOutputTap().push (block.getFrames(), frames);
            }

            n += frames;
        }

        tarq::eq::EQScenes a, b;
        juce::Random noise { 4711 };
        juce::int64 n = 0;
    };

    /** The input and output mid curves of a reference, and no others. */
    void midCurvesOnly (tarq::eq::EQScenesInstanceReference& r)
    {
        for (int i = 0; i < tarq::eq::EQScenesInstanceReference::numCurves; ++i)
            r.getCurve (i).getEnabledParameter()->setValue (i == 4 || i == 5 ? 1.0 : 0.0);
    }

    void eqAnalyserView (benchmark::State& state)
    {
        Pair pair ((int) state.range (0));
        auto& list = pair.a.getChildren();
        auto* own = list.getOrAddReference (pair.a);
        auto* other = list.getOrAddReference (pair.b);
        auto* settings = &pair.a.getTaps().getSettings().getSettings();
        midCurvesOnly (*own);
        midCurvesOnly (*other);

        juce::Component view;
        view.setSize (900, 392);
        tarq::eqgui::EQSceneReferenceGUI first (*own, settings), second (*other, settings);

        for (auto* layer : { &first, &second })
        {
            view.addAndMakeVisible (*layer);
            layer->setBounds (view.getLocalBounds());
        }

        juce::Image image (juce::Image::ARGB, 900, 392, true);
        double viewUs = 0.0, aloneUs = 0.0;
        const int frames = 20;

        for (auto _ : state)
        {
            viewUs = aloneUs = 0.0;

            for (int f = 0; f < frames; ++f)
            {
                pair.push (blockFrames);
                auto t0 = tarq::bench::threadSeconds();
                {
                    juce::Graphics g (image);
                    view.paintEntireComponent (g, true);
                }
                viewUs += usSince (t0);

                pair.push (blockFrames);
                t0 = tarq::bench::threadSeconds();
                {
                    juce::Graphics g (image);
                    for (auto* r : { own, other })
                        for (auto* client : r->getGraphClients())
                            client->paint (g, 900, 392, r->getColour());
                }
                aloneUs += usSince (t0);
            }
        }

        state.counters["usPerFrame"] = viewUs / frames;
        state.counters["curvesAloneUs"] = aloneUs / frames;
        state.counters["vsCurvesAlone"] = viewUs / aloneUs;
    }

    void analyserWindow (benchmark::State& state)
    {
        Pair pair ((int) state.range (0));

        // The second instance's taps as references on both sides of the first's window.
        for (auto* tap : { &pair.a.getTaps().getInputTap(), &pair.a.getTaps().getOutputTap() })
        {
            auto& refs = tap->getReferences();
            auto& other = tap == &pair.a.getTaps().getInputTap() ? pair.b.getTaps().getInputTap() : pair.b.getTaps().getOutputTap();

            if (refs.findReference (other.getAnalyser()) == nullptr)
                if (auto made = other.getAnalyser().createReference())
                {
                    auto* added = made.release();
                    added->setOwnerList (&refs);
                    added->setAnalyser (&other.getAnalyser());
                    added->moveToList (&refs, -1, nullptr);
                }
        }

        auto window = pair.a.getTaps().createEditor();

        if (window == nullptr)
        {
            state.SkipWithError ("no window");
            return;
        }

        window->setSize (1000, 400);
        juce::Image image (juce::Image::ARGB, 1000, 400, true);
        auto& io = dynamic_cast<tarq::eqgui::zarnoviewIOUI&> (*window);
        double windowUs = 0.0, aloneUs = 0.0;
        const int frames = 20;
        const auto area = io.getCurves().getBounds();

        for (auto _ : state)
        {
            windowUs = aloneUs = 0.0;

            for (int f = 0; f < frames; ++f)
            {
                pair.push (blockFrames);
                auto t0 = tarq::bench::threadSeconds();
                {
                    juce::Graphics g (image);
                    window->paintEntireComponent (g, true);
                }
                windowUs += usSince (t0);

                pair.push (blockFrames);
                t0 = tarq::bench::threadSeconds();
                {
                    juce::Graphics g (image);
                    for (auto* curves : { &io.getCurves(), &io.getPreCurves() })
                        for (int i = 0; i < curves->getNumClients(); ++i)
                            curves->getClient (i)->paint (g, area.getWidth(), area.getHeight(), curves->getCurveColour());
                }
                aloneUs += usSince (t0);
            }
        }

        state.counters["usPerFrame"] = windowUs / frames;
        state.counters["curvesAloneUs"] = aloneUs / frames;
        state.counters["vsCurvesAlone"] = windowUs / aloneUs;
    }
}

BENCHMARK (eqAnalyserView)->Arg (14)->Arg (16)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (analyserWindow)->Arg (14)->Arg (16)->Iterations (2)->Unit (benchmark::kMillisecond);
