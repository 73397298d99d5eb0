// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the editor window: construction (toolbar, main component, help bar), a layout at
// 900 x 556 and the first paint into an image, each reported apart; beside JUCE's generic editor
// of the same frame (the plain peer), opened, laid out and painted the same way. Twice: with the
// instrument as the program starts (the factory kit on all 16 pads, the bus mixer
// shown, four buses added), and with a small product that has only a preset list.
// The idle cost of an open editor: the process's CPU time in percent of one core and its
// threads' wake-ups per second, on the display without input, in the blocking message loop a
// program runs; in turns with the editor hidden and with an empty window of the same size.

#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/routing/Bus.h"
#include "Vrom/VromPadGrid.h"
#include "Vrom/VromStandalone.h"

#include "support/IdleLoop.h"
#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    /** A product with a preset list, so the toolbar holds its preset bar. */
    class BenchProduct : public frame::SimpleProduct<frame::Preset>
    {
        TARQ_XMLABLE (BenchProduct)

    public:
        explicit BenchProduct (frame::TarqFrame& f) : SimpleProduct (f, "Vrom") {}
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
    };

    double millisecondsSince (juce::int64 start)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;
    }

    /** Opens, lays out and paints one editor per iteration; the three phases become counters. */
    template <typename MakeEditor>
    void openLayOutAndPaint (benchmark::State& state, MakeEditor&& makeEditor)
    {
        juce::Image image (juce::Image::ARGB, 900, 556, true);
        double construction = 0.0, layout = 0.0, paint = 0.0;

        for (auto _ : state)
        {
            auto start = juce::Time::getHighResolutionTicks();
            std::unique_ptr<juce::AudioProcessorEditor> editor (makeEditor());
            construction += millisecondsSince (start);

            start = juce::Time::getHighResolutionTicks();
            editor->setBounds (0, 0, 900, 556);
            editor->resized();
            layout += millisecondsSince (start);

            start = juce::Time::getHighResolutionTicks();
            {
                juce::Graphics g (image);
                editor->paintEntireComponent (g, true);
            }
            paint += millisecondsSince (start);

            benchmark::DoNotOptimize (image.getPixelAt (450, 10));
        }

        const auto n = (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
        state.counters["construction_ms"] = construction / n;
        state.counters["layout_ms"] = layout / n;
        state.counters["paint_ms"] = paint / n;
        state.counters["total_ms"] = (construction + layout + paint) / n;
        state.SetItemsProcessed (state.iterations());
    }

    /** The instrument as a fresh program has it: the factory default (run from the build tree,
        the repository's factory data). The pads that hold a sound are counted. */
    struct FullInstrument
    {
        explicit FullInstrument (bool bussesVisible)
        {
            product = new vrom::VromStandalone (frame);
            frame.setRateAndBufferSizeDetails (44100.0, 256);
            frame.prepareToPlay (44100.0, 256);
            product->setBussesVisible (bussesVisible);

            // The program starts without buses: four, as a kit with its groups has them.
            for (auto* name : { "Drums", "Cymbals", "Room", "FX" })
            {
                auto* bus = new routing::Bus (product->getBusList());
                bus->setName (name);
                bus->moveToList (&product->getBusList(), -1, nullptr);
            }

            for (int i = 0; auto* pad = product->getVromPadGrid().getVromPad (i); ++i)
                if (pad->getSoundSetups().getNumItems() > 0)
                    ++padsFilled;

            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        }

        ~FullInstrument()   { frame.releaseResources(); }

        frame::TarqStudioFrame frame;
        vrom::VromStandalone* product = nullptr;
        int padsFilled = 0;
    };

    void BM_OpenInstrumentEditor (benchmark::State& state)
    {
        FullInstrument instrument (true);
        openLayOutAndPaint (state, [&instrument] { return instrument.frame.createEditor(); });
        state.counters["pads_filled"] = instrument.padsFilled;
        state.counters["busses"] = instrument.product->getBusses().getNumItems();
    }

    void BM_OpenInstrumentGenericEditor (benchmark::State& state)
    {
        FullInstrument instrument (true);
        openLayOutAndPaint (state, [&instrument] { return new juce::GenericAudioProcessorEditor (instrument.frame); });
        state.counters["pads_filled"] = instrument.padsFilled;
    }

    void BM_OpenTarqFrameGUI (benchmark::State& state)
    {
        frame::TarqStudioFrame frame;
        new BenchProduct (frame);
        openLayOutAndPaint (state, [&frame] { return frame.createEditor(); });
    }

    void BM_OpenGenericEditor (benchmark::State& state)
    {
        frame::TarqStudioFrame frame;
        new BenchProduct (frame);
        openLayOutAndPaint (state, [&frame] { return new juce::GenericAudioProcessorEditor (frame); });
    }

    constexpr int idleRounds = 5, idleRoundMs = 2000, settleMs = 500;

    /** The idle cost of an editor on the desktop beside its floor, in turns: each round shows
        the editor, then hides it (nothing of ours on the screen), then shows an empty window of
        the same size instead; each settles for half a second and is then measured for two
        seconds of the blocking message loop. Medians of the rounds. */
    void idleBesideAnEmptyWindow (benchmark::State& state, juce::AudioProcessorEditor& editor)
    {
        juce::Component window;
        window.setSize (editor.getWidth(), editor.getHeight());
        window.addToDesktop (0);
        editor.addToDesktop (0);

        enum { shown, hidden, empty, cases };
        std::vector<double> cpu[cases], wakeups[cases];

        for (auto _ : state)
        {
            for (int round = 0; round < idleRounds; ++round)
            {
                for (int k = 0; k < cases; ++k)
                {
                    const int c = (k + round) % cases;
                    editor.setVisible (c == shown);
                    window.setVisible (c == empty);
                    bench::runMessageLoopFor (settleMs);
                    const auto cost = bench::measureIdle (idleRoundMs);
                    cpu[c].push_back (cost.cpuPercent);
                    wakeups[c].push_back (cost.wakeupsPerSecond);
                }
            }

            state.SetIterationTime (idleRounds * cases * idleRoundMs / 1000.0);
        }

        editor.setVisible (false);
        window.setVisible (false);
        state.counters["cpu_percent"] = bench::median (cpu[shown]);
        state.counters["wakeups_per_s"] = bench::median (wakeups[shown]);
        state.counters["hidden_cpu_percent"] = bench::median (cpu[hidden]);
        state.counters["hidden_wakeups_per_s"] = bench::median (wakeups[hidden]);
        state.counters["empty_window_cpu_percent"] = bench::median (cpu[empty]);
        state.counters["empty_window_wakeups_per_s"] = bench::median (wakeups[empty]);
    }

    void BM_IdleTarqFrameGUI (benchmark::State& state)
    {
        frame::TarqStudioFrame frame;
        new BenchProduct (frame);
        std::unique_ptr<juce::AudioProcessorEditor> editor (frame.createEditor());
        idleBesideAnEmptyWindow (state, *editor);
    }

    /** The instrument's editor with the bus mixer hidden, as a new instrument opens. */
    void BM_IdleInstrumentEditor (benchmark::State& state)
    {
        FullInstrument instrument (false);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instrument.frame.createEditor());
        idleBesideAnEmptyWindow (state, *editor);
    }
}

BENCHMARK (BM_IdleInstrumentEditor)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleTarqFrameGUI)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenInstrumentEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenInstrumentGenericEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenTarqFrameGUI)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenGenericEditor)->Unit (benchmark::kMillisecond);
