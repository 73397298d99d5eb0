// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's whole editor window on the full instrument: 128 pads (8 x 16), each with two
// layers of a generated sample, the buses, one pad selected (its editor shows both layers) and
// one layer selected (its sound's editor in the context area). Construction, the first layout
// and the first paint into a 900 x 556 image are timed apart; the same three steps on a fresh
// instrument (16 pads, no layers) are the peer, so the figures read as a ratio.

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Vrom/VromPadGrid.h"
#include "Vrom/VromStandalone.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tarq;

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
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

    void pump (int ms)
    {
        // Modal loops are not built, so the queue is pumped by hand.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        do
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            juce::Thread::sleep (1);
        } while (juce::Time::getMillisecondCounter() < end);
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
            pump (1);      // the selection's and the views' own messages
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

    void BM_EditorOnTheFullInstrument (benchmark::State& state)   { openEditor (state, true); }
    void BM_EditorOnAFreshInstrument (benchmark::State& state)    { openEditor (state, false); }
}

BENCHMARK (BM_EditorOnTheFullInstrument)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorOnAFreshInstrument)->Unit (benchmark::kMillisecond)->Iterations (5);
