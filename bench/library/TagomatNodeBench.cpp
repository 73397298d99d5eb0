// SPDX-License-Identifier: GPL-3.0-or-later
// The library's preview node rendering one block with four previews playing (four 30-second
// stereo files layered), at 64 and 512 frames, and as the peer in the same loop the player's own
// renderBlock into a plain two-channel buffer of the same size. Only the render calls are timed;
// between iterations the previews' readers are given time to keep ahead, so every timed block
// mixes real frames. Reports the node's time per block, "vsRenderBlock" (the node's time over the
// peer's) and "underruns" (blocks that met an empty read-ahead: 0 when the data were there).

#include "LibraryBenchData.h"

#include "Tarqlib/library/TagomatNode.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int numPreviews = 4;
    constexpr int fileSeconds = 30;

    juce::File writePreviewFile (int index)
    {
        const auto file = tarq::bench::getBenchFolder().getChildFile ("preview" + juce::String (index) + ".wav");

        if (file.existsAsFile())
            return file;

        const int frames = (int) rate * fileSeconds;
        juce::AudioBuffer<float> buffer (2, frames);
        juce::Random random (index + 1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              rate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    /** A node whose player layers four previews, past their start delay. */
    struct FourPreviews
    {
        FourPreviews()
        {
            const auto folder = tarq::bench::getBenchFolder();
            tarq::bench::useDataFoldersIn (folder);

            node = std::make_unique<tarq::library::TagomatNode>();
            node->prepareToPlay (rate, 512);
            auto& player = *node->getPlayer();

            for (int i = 0; i < numPreviews; ++i)
            {
                player.setFile (writePreviewFile (i));
                player.startPlayback (0, 1.0f, false);
            }

            juce::Thread::sleep (tarq::sampler::AudioFilePlayerThread::startDelayMs + 100);
        }

        void waitForReadAhead (int frames)
        {
            if (auto* newest = node->getPlayer()->getNewestPlayback())
                for (int i = 0; i < 200 && newest->getNumBuffered() < frames && ! newest->isFinished(); ++i)
                    juce::Thread::sleep (1);
        }

        std::unique_ptr<tarq::library::TagomatNode> node;
    };

    void BM_TagomatNodeBlock (benchmark::State& state)
    {
        const int frames = (int) state.range (0);
        FourPreviews previews;
        auto& node = *previews.node;
        auto& player = *node.getPlayer();
        juce::AudioBuffer<float> plain (2, frames);
        double nodeSeconds = 0.0, peerSeconds = 0.0;

        for (auto _ : state)
        {
            previews.waitForReadAhead (4 * frames);

            auto start = std::chrono::steady_clock::now();
            node.prepareBlock (frames);
            node.renderBlock();
            const auto nodeTime = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize (node.getOutputPort().getChannels().getReadPointer (0));

            start = std::chrono::steady_clock::now();
            player.renderBlock (plain);
            const auto peerTime = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize (plain.getReadPointer (0));

            nodeSeconds += nodeTime;
            peerSeconds += peerTime;
            state.SetIterationTime (nodeTime);
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * frames);
        state.counters["vsRenderBlock"] = peerSeconds > 0.0 ? nodeSeconds / peerSeconds : 0.0;
        state.counters["playing"] = player.getNumPlaybacks();

        if (auto* newest = player.getNewestPlayback())
            state.counters["underruns"] = newest->getUnderrunCount();
    }

    void BM_PlayerRenderBlock (benchmark::State& state)
    {
        const int frames = (int) state.range (0);
        FourPreviews previews;
        auto& player = *previews.node->getPlayer();
        juce::AudioBuffer<float> plain (2, frames);

        for (auto _ : state)
        {
            previews.waitForReadAhead (2 * frames);
            const auto start = std::chrono::steady_clock::now();
            player.renderBlock (plain);
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize (plain.getReadPointer (0));
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * frames);
    }
}

// Each iteration consumes up to twice its frames of every file: 1200 blocks of 512 stay within
// the 30 seconds.
BENCHMARK (BM_TagomatNodeBlock)->Arg (64)->Arg (512)->Iterations (1200)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PlayerRenderBlock)->Arg (64)->Arg (512)->Iterations (1200)->UseManualTime()->Unit (benchmark::kMicrosecond);
