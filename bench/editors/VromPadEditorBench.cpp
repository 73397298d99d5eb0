// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's whole editor window on the full instrument: 128 pads (8 x 16), each with two
// layers of a generated sample, the buses, one pad selected (its editor shows both layers) and
// one layer selected (its sound's editor in the context area). Construction, the first layout
// and the first paint into a 900 x 556 image are timed apart; the same three steps on a fresh
// instrument (16 pads, no layers) are the peer, so the figures read as a ratio. The idle run
// keeps the editor open on the desktop without input and reports the process's CPU time as a
// share of one core and its threads' wake-ups per second, in the blocking message loop a program
// runs, in turns with the same spans without an editor.

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Vrom/VromPadGrid.h"
#include "Vrom/VromStandalone.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/IdleLoop.h"
#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <X11/Xlib.h>

#include <time.h>

using namespace tarq;

namespace
{
    // JUCE sets window properties with atoms that only a window manager makes; on a bare test
    // display X reports them, and Xlib's default handler would end the process.
    int ignoreXError (Display*, XErrorEvent*)     { return 0; }
    const bool xErrorsIgnored = (XSetErrorHandler (ignoreXError), true);
}

namespace
{
    juce::File writeSample()
    {
        static juce::TemporaryFile file (".wav");
        const auto target = file.getFile();

        if (! target.existsAsFile())
        {
            juce::AudioBuffer<float> data (2, 22050);

            for (int i = 0; i < data.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    data.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f * (float) (c + 1)));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (target), 44100.0,
                                                                                  2, 24, {}, 0));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
        }

        return target;
    }

    /** Delivers the waiting messages for the time given, looking again every step (the idle
        runs measure this loop beside the editor's own work, with and without the editor). */
    void pump (int ms, int stepMs = 5)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        do
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            juce::Thread::sleep (stepMs);
        } while (juce::Time::getMillisecondCounter() < end);

        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    /** A frame with the instrument; the full one has 128 pads of two layers each. */
    struct Instrument
    {
        explicit Instrument (bool full)
        {
            gui::installEditorFactories();
            product = new vrom::VromStandalone (frame);
            frame.setRateAndBufferSizeDetails (44100.0, 512);
            frame.prepareToPlay (44100.0, 512);

            if (! full)
                return;

            product->getPadGrid().setSize (8, 16);
            const auto file = writeSample();
            auto& groups = product->getVoiceGroups();
            groups.ensureMinimumItems();

            for (int p = 0; p < 128; ++p)
            {
                auto* pad = product->getVromPadGrid().getVromPad (p);

                if (pad == nullptr)
                    continue;

                for (int l = 0; l < 2; ++l)
                {
                    auto* sound = new sampler::TobbelSound();
                    sound->moveToList (&product->getSoundList(), -1, nullptr);
                    sound->setFile (file, nullptr);
                    auto* setup = new sampler::SoundSetup (*product);
                    setup->moveToList (&pad->getSoundSetups(), -1, nullptr);
                    setup->getProvider().setSound (sound, nullptr);
                    setup->getVoiceGroupClient().setItemDirect (groups.getTypedItems().getFirst());
                }
            }

            pump (200);

            if (auto* pad = product->getVromPadGrid().getVromPad (0))
            {
                product->getPadGrid().getSelection().selectOnly (pad);
                pad->getSoundSetups().getSelection().selectOnly (pad->getSoundSetups().getItem (0));
            }

            pump (50);
        }

        ~Instrument()   { frame.releaseResources(); }

        frame::TarqStudioFrame frame;
        vrom::VromStandalone* product = nullptr;
    };

    using Clock = std::chrono::steady_clock;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    void openEditor (benchmark::State& state, bool full)
    {
        Instrument instrument (full);
        double construction = 0, layout = 0, paint = 0;

        for (auto _ : state)
        {
            auto start = Clock::now();
            std::unique_ptr<juce::AudioProcessorEditor> editor (instrument.frame.createEditor());
            construction += msSince (start);

            start = Clock::now();
            editor->setBounds (0, 0, 901, 557);
            editor->setBounds (0, 0, 900, 556);
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}    // the views' own messages
            layout += msSince (start);

            start = Clock::now();
            juce::Image image (juce::Image::ARGB, 900, 556, true);
            {
                juce::Graphics g (image);
                editor->paintEntireComponent (g, false);
            }
            paint += msSince (start);
            benchmark::DoNotOptimize (image.getPixelAt (450, 278));

            state.PauseTiming();
            editor.reset();
            pump (5);
            state.ResumeTiming();
        }

        const auto n = (double) state.iterations();
        state.counters["construction_ms"] = construction / n;
        state.counters["layout_ms"] = layout / n;
        state.counters["paint_ms"] = paint / n;
        state.counters["total_ms"] = (construction + layout + paint) / n;
    }

    constexpr int idleRounds = 5, idleRoundMs = 2000;

    /** The process's CPU time and wake-ups over two seconds of the blocking message loop, in
        turns with the editor open on the desktop and without one, five rounds; medians. */
    void idle (benchmark::State& state)
    {
        Instrument instrument (true);
        std::vector<double> cpu[2], wakeups[2];

        for (auto _ : state)
        {
            for (int round = 0; round < idleRounds; ++round)
            {
                for (int k = 0; k < 2; ++k)
                {
                    const bool withEditor = (k + round) % 2 == 0;
                    std::unique_ptr<juce::AudioProcessorEditor> editor;

                    if (withEditor)
                    {
                        editor.reset (instrument.frame.createEditor());
                        editor->setBounds (40, 40, 900, 556);
                        editor->addToDesktop (0);
                        editor->setVisible (true);
                    }

                    bench::runMessageLoopFor (1000);     // opened, painted, the sound's wave loaded
                    const auto cost = bench::measureIdle (idleRoundMs);
                    cpu[withEditor ? 1 : 0].push_back (cost.cpuPercent);
                    wakeups[withEditor ? 1 : 0].push_back (cost.wakeupsPerSecond);
                }
            }
        }

        state.counters["cpu_percent_of_one_core"] = bench::median (cpu[1]);
        state.counters["wakeups_per_s"] = bench::median (wakeups[1]);
        state.counters["without_editor_cpu_percent"] = bench::median (cpu[0]);
        state.counters["without_editor_wakeups_per_s"] = bench::median (wakeups[0]);
    }

    void BM_EditorOnTheFullInstrument (benchmark::State& state)   { openEditor (state, true); }
    void BM_IdleEditorOnTheFullInstrument (benchmark::State& state)   { idle (state); }
    void BM_EditorOnAFreshInstrument (benchmark::State& state)    { openEditor (state, false); }
}

BENCHMARK (BM_EditorOnTheFullInstrument)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorOnAFreshInstrument)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_IdleEditorOnTheFullInstrument)->Unit (benchmark::kMillisecond)->Iterations (1);
