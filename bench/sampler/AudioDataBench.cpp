// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a 60 s stereo 44.1 kHz file of each format into the padded sample buffer (the whole
// load: opening and checking the file, allocating, 512-frame chunks), beside JUCE's reader
// filling a plain buffer in one read, alternately in the same run. Items are frames; "vsJuce" is
// the load's time divided by the plain read's.

#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int frames = 60 * 44100;

    struct Fixture
    {
        Fixture()
        {
            // The formats are registered before any reader is asked for, since the plain read
            // finds its reader through the shared manager.
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            // createTempFile only picks an unused name, so the directory still has to be created.
            folder = juce::File::createTempFile ("tarq-decode-bench");
            folder.createDirectory();

            juce::AudioBuffer<float> signal (2, frames);
            juce::Random random (7);

            // The right channel has twice the frequency of the left. The sine peaks at 0.4 and the
            // noise adds at most 0.025, so the signal stays below full scale in every format.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i)
                    signal.setSample (c, i, (float) (0.4 * std::sin (0.013 * i * (c + 1)) + 0.05 * (random.nextFloat() - 0.5)));

            write (juce::WavAudioFormat(), "wav", 24, signal);
            write (juce::AiffAudioFormat(), "aif", 16, signal);
            write (juce::FlacAudioFormat(), "flac", 24, signal);
            write (juce::OggVorbisAudioFormat(), "ogg", 32, signal);
        }

        ~Fixture()      { folder.deleteRecursively(); }

        void write (juce::AudioFormat&& format, const char* extension, int bits, const juce::AudioBuffer<float>& signal)
        {
            const auto file = folder.getChildFile (juce::String ("minute.") + extension);
            auto stream = file.createOutputStream();
            // The writer takes over the stream only if it could be created. That is why the stream
            // is released inside the null check: on failure the unique_ptr still deletes it, and
            // on success it is not deleted twice.
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, bits, {}, 0));

            if (writer != nullptr)
            {
                stream.release();
                writer->writeFromAudioSampleBuffer (signal, 0, frames);
            }
        }

        juce::File fileFor (const char* extension) const    { return folder.getChildFile (juce::String ("minute.") + extension); }

        juce::File folder;
    };

    Fixture& fixture()
    {
        // Built on first use and shared by the four formats, so the files are written once. Its
        // destructor removes the folder when the program ends.
        static Fixture f;
        return f;
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void decodeMinute (benchmark::State& state, const char* extension)
    {
        // Fetching the file here builds the fixture before the loop, which keeps encoding out of
        // the timings.
        const auto file = fixture().fileFor (extension);
        double loadSeconds = 0.0, readSeconds = 0.0;

        for (auto _ : state)
        {
            const auto loadStart = std::chrono::steady_clock::now();
            {
                // The inner scope ends before the clock is read, so the load time includes freeing
                // the part. The plain read below is scoped the same way.
                tarq::sampler::AudioDataPart part (file);
                part.reload();

                // A short decode would look fast, so it ends the run with an error and sets no
                // counters.
                if (part.getLengthInFrames() != frames)
                {
                    state.SkipWithError ("the load did not decode the whole file");
                    return;
                }

                benchmark::DoNotOptimize (part.getBuffer()->getReadPointer (1)[frames - 1]);
            }
            loadSeconds += secondsSince (loadStart);

            // The plain read is hidden from the library's timing and measured by its own clock.
            // Doing it in every iteration exposes both sides to the same changes in machine load.
            state.PauseTiming();
            const auto readStart = std::chrono::steady_clock::now();
            {
                std::unique_ptr<juce::AudioFormatReader> reader (tarq::sampler::AudioFormatManagerEx::getInstance()->createReaderFor (file));
                juce::AudioBuffer<float> plain (2, (int) reader->lengthInSamples);
                reader->read (&plain, 0, (int) reader->lengthInSamples, 0, true, true);
                benchmark::DoNotOptimize (plain.getReadPointer (1)[frames - 1]);
            }
            readSeconds += secondsSince (readStart);
            state.ResumeTiming();
        }

        const auto n = (double) state.iterations();
        state.SetItemsProcessed (state.iterations() * frames);
        state.counters["loadMs"] = loadSeconds / n * 1000.0;
        state.counters["juceReadMs"] = readSeconds / n * 1000.0;
        // Both totals cover the same number of iterations, so the count cancels out. A value of
        // 1.5 means the load took half as long again as the plain read.
        state.counters["vsJuce"] = loadSeconds / readSeconds;
    }
}

// The last argument is the extension, which has to match one that the fixture wrote.
BENCHMARK_CAPTURE (decodeMinute, wav24, "wav")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (decodeMinute, aiff16, "aif")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (decodeMinute, flac24, "flac")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (decodeMinute, ogg, "ogg")->Unit (benchmark::kMillisecond);
