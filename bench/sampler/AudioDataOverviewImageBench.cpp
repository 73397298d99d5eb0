// SPDX-License-Identifier: GPL-3.0-or-later
// The overview of a 10-minute stereo 44.1 kHz 16-bit WAV file: computed from the file (its peak
// file removed first), and read back from its peak file; beside two plain peak scans of the same
// data in the same run: JUCE's reader with a plain min/max loop over every 256 frames (the same
// reading, nothing else), and the loop alone over the frames in memory. Items are frames; every
// run reports "ms" and "vsPlainScan", its time divided by the reader-and-loop peer's.

#include "Tarqlib/sampler/AudioDataOverviewImage.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/GeneratedAudio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int frames = 10 * 60 * 44100;

    // Holds the same tone as a file and in memory, so the scan without a reader works on the same
    // material. It is built once and its folder is deleted at exit.
    struct Fixture
    {
        Fixture()
        {
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            folder = juce::File::createTempFile ("tarq-overview-bench");
            folder.createDirectory();
            file = folder.getChildFile ("ten minutes.wav");

            memory = tarq::bench::makeStereoTone (frames, 0.0021, 11);
            tarq::bench::writeWav (file, memory, rate);
        }

        ~Fixture()      { folder.deleteRecursively(); }

        juce::File folder, file;
        juce::AudioBuffer<float> memory;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    // Writes a low and high pair for each 256 samples. The block at start 256 goes to 256 / 128 =
    // 2 and 3, after the offset. A final short block is scanned up to count, and a count of 0
    // writes nothing. The returned sum gives the caller a result to keep alive.
    float scanPeaks (const float* samples, int count, std::vector<float>& peaks, int channelOffset)
    {
        float sum = 0.0f;

        for (int start = 0; start < count; start += 256)
        {
            float lo = samples[start], hi = samples[start];

            for (int i = start + 1; i < std::min (count, start + 256); ++i)
            {
                lo = std::min (lo, samples[i]);
                hi = std::max (hi, samples[i]);
            }

            peaks[(size_t) (channelOffset + start / 128)] = lo;
            peaks[(size_t) (channelOffset + start / 128 + 1)] = hi;
            sum += hi - lo;
        }

        return sum;
    }

    /** The peer: the same file through JUCE's reader in the same chunks, then the plain loop. */
    void readerAndPlainLoop()
    {
        std::unique_ptr<juce::AudioFormatReader> reader (tarq::sampler::AudioFormatManagerEx::getInstance()->createReaderFor (fixture().file));
        // Must stay a multiple of 256, so that no peak block is split between two reads. At 16384
        // frames, each chunk fills 128 floats per channel, and position / 128 is where its first
        // pair belongs.
        const int chunk = 64 * 256;
        juce::AudioBuffer<float> scratch (2, chunk);
        // The block count is rounded up: 26460000 frames make 103359 full blocks and one of 96
        // frames, so 103360 pairs per channel. The first half of the vector is the left channel,
        // the second half the right.
        std::vector<float> peaks ((size_t) (2 * ((frames + 255) / 256) * 2));
        const size_t perChannel = peaks.size() / 2;

        for (juce::int64 position = 0; position < frames; position += chunk)
        {
            // The last chunk is shorter: after 1614 full chunks, 16224 frames remain.
            const int count = (int) std::min ((juce::int64) chunk, frames - position);
            reader->read (&scratch, 0, count, position, true, true);

            for (int c = 0; c < 2; ++c)
                benchmark::DoNotOptimize (scanPeaks (scratch.getReadPointer (c), count, peaks,
                                                     (int) (c * perChannel + (size_t) (position / 128))));
        }
    }

    double seconds (const std::function<void()>& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // The peer is timed once before the loop, and its time is the divisor for "vsPlainScan". Only
    // call adds to "ms"; setUp is left out of that total, though the library's own time for the
    // loop includes it.
    void timeRuns (benchmark::State& state, const std::function<void()>& setUp, const std::function<void()>& call)
    {
        const double peer = seconds (readerAndPlainLoop);
        double total = 0.0;

        for (auto _ : state)
        {
            setUp();
            total += seconds (call);
        }

        const double perRun = total / (double) state.iterations();
        state.SetItemsProcessed (state.iterations() * frames);
        state.counters["ms"] = perRun * 1.0e3;
        state.counters["vsPlainScan"] = perRun / peer;
    }

    void overviewComputedFromTheFile (benchmark::State& state)
    {
        auto& f = fixture();
        timeRuns (state,
                  [&] { tarq::sampler::AudioDataOverviewImage::getCacheFileFor (f.file).deleteFile(); },
                  [&]
                  {
                      // The image lives inside the timed call, so its construction and destruction
                      // count, and each run starts with a new one.
                      tarq::sampler::AudioDataOverviewImage image;
                      image.setSource (f.file, nullptr);
                      benchmark::DoNotOptimize (image.waitUntilComplete (600000));
                  });
    }

    void overviewReadFromItsPeakFile (benchmark::State& state)
    {
        auto& f = fixture();
        {
            // An untimed pass that lets the peak file come into being before the runs that read
            // it. The scope ends this image before timing starts.
            tarq::sampler::AudioDataOverviewImage first;
            first.setSource (f.file, nullptr);
            first.waitUntilComplete (600000);
        }

        timeRuns (state, [] {}, [&]
        {
            tarq::sampler::AudioDataOverviewImage image;
            image.setSource (f.file, nullptr);
            benchmark::DoNotOptimize (image.waitUntilComplete (600000));
        });
    }

    void plainScanThroughTheReader (benchmark::State& state)
    {
        // The peer is measured against itself, so "vsPlainScan" should come out near 1. How far it
        // strays shows the noise in the other ratios.
        timeRuns (state, [] {}, readerAndPlainLoop);
    }

    void plainScanInMemory (benchmark::State& state)
    {
        auto& f = fixture();
        // Allocated once outside the timed call, so the runs measure just the scan.
        std::vector<float> peaks ((size_t) (2 * ((frames + 255) / 256) * 2));

        timeRuns (state, [] {}, [&]
        {
            // Each channel is scanned in a single call over the full length, with the right
            // channel's pairs starting halfway through the vector.
            for (int c = 0; c < 2; ++c)
                benchmark::DoNotOptimize (scanPeaks (f.memory.getReadPointer (c), frames, peaks, c * (int) (peaks.size() / 2)));
        });
    }
}

// Five runs are fixed in advance instead of letting the library choose a count. Real time also
// covers time spent waiting for an image to complete, which CPU time would leave out.
BENCHMARK (overviewComputedFromTheFile)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (overviewReadFromItsPeakFile)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (plainScanThroughTheReader)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
BENCHMARK (plainScanInMemory)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
