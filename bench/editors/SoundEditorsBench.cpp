// SPDX-License-Identifier: GPL-3.0-or-later
// The file player's strip and the sound editor on a generated 10-minute stereo 44.1 kHz file,
// its peaks complete:
// - the strip's render of the whole file at 400 x 76, beside juce::AudioThumbnail::drawChannels
//   of the same file at the same size in the same run ("vsThumbnail");
// - the strip's work per tick while playing (the play line moves): its time beside one render
//   of the image, which is what a tick would cost if it drew the file again ("vsRender"), and
//   the number of images it rendered ("newImages", 0 is right);
// - opening the sound editor at 700 x 300 on that file: construction, first layout and first
//   paint into an image, as its share of the editor's 150 ms budget ("ofBudget"), beside the
//   thumbnail drawn at the size of the editor's zoomer ("vsThumbnail").
// Every run reports "ms", its time per run.

#include "Tarqlib/editors/AudioFilePlayerGUI.h"
#include "Tarqlib/editors/TobbelSoundGUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/AudioDataOverviewImage.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "support/BenchMain.h"
#include "support/FileWithThumbnail.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

namespace juce
{
    // JUCE's own pump of the message queue (runDispatchLoopUntil needs modal loops, which are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace tarq;

namespace
{
    constexpr double rate = bench::FileWithThumbnail::rate;
    constexpr int stripWidth = 400, stripHeight = 76;
    constexpr int editorWidth = 700, editorHeight = 300;
    constexpr double editorBudgetMs = 150.0;

    void pump()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    struct Fixture
    {
        Fixture()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (gui::TobbelLook::getInstance());
            sampler::AudioFormatManagerEx::registerBasicFormats();
            player.prepare (rate, 512);
            player.setFile (file);
            player.getOverviewImage().waitUntilComplete (600000);
            pump();

            sound = std::make_unique<sampler::TobbelSound> (file);
            sound->prepareToPlay (rate, 512);

            for (int i = 0; i < 600000; i += 5)
            {
                pump();
                auto* data = sound->getAudioPart().getAudioData();

                if (data != nullptr && data->getProgress() >= 1.0 && data->getOverviewImage()->isComplete())
                    break;

                juce::Thread::sleep (5);
            }

            audio.loadThumbnail();
        }

        ~Fixture()
        {
            sound.reset();
            pump();
        }

        bench::FileWithThumbnail audio { "sound-editors-bench", 0.0017, 11 };
        const juce::File& file = audio.file;
        sampler::AudioFilePlayer player;
        std::unique_ptr<sampler::TobbelSound> sound;
    };

    /** Made on first use, deleted after the last benchmark while the message manager lives. */
    Fixture& fixture()
    {
        static std::unique_ptr<Fixture> f;

        if (f == nullptr)
        {
            f = std::make_unique<Fixture>();
            bench::atEndOfRun ([] { f.reset(); });
        }

        return *f;
    }

    double seconds (const std::function<void()>& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    double averageSeconds (const std::function<void()>& call, int runs = 5)
    {
        call();     // warm
        double total = 0.0;

        for (int i = 0; i < runs; ++i)
            total += seconds (call);

        return total / runs;
    }

    void thumbnailDraw (int width, int height)
    {
        fixture().audio.drawThumbnail (width, height);
    }

    /** Times the call per iteration; reports "ms" and the ratio to the peer under its name. */
    void timeRuns (benchmark::State& state, const std::function<void()>& call,
                   const std::function<void()>& peer, const char* ratioName)
    {
        const double peerSeconds = averageSeconds (peer);
        double total = 0.0;

        for (auto _ : state)
            total += seconds (call);

        const double perRun = total / (double) state.iterations();
        state.counters["ms"] = perRun * 1.0e3;
        state.counters[ratioName] = perRun / peerSeconds;
    }

    void BM_FilePlayerStripRender (benchmark::State& state)
    {
        auto& f = fixture();
        editors::AudioFilePlayerGUI::Overview strip (&f.player);
        strip.setSize (stripWidth, stripHeight);

        timeRuns (state, [&] { strip.renderImage(); },
                  [] { thumbnailDraw (stripWidth, stripHeight); }, "vsThumbnail");
    }

    void BM_FilePlayerStripTickWhilePlaying (benchmark::State& state)
    {
        auto& f = fixture();
        editors::AudioFilePlayerGUI::Overview strip (&f.player);
        strip.setSize (stripWidth, stripHeight);
        strip.renderImage();
        strip.tick();

        // Playing, the position moving on by a tenth of a second (one poll) before every tick.
        f.player.startPlayback (0, 1.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        const auto advance = [&]
        {
            for (int i = 0; i < 9; ++i)
                f.player.renderBlock (buffer);
        };

        for (int i = 0; i < 100 && ! f.player.isPlayingNow(); ++i)
        {
            advance();
            juce::Thread::sleep (2);
        }

        const double renderSeconds = averageSeconds ([&] { strip.renderImage(); });
        const int before = strip.getNumImageRenders();
        double total = 0.0;

        for (auto _ : state)
        {
            advance();
            total += seconds ([&] { strip.tick(); });
        }

        const double perTick = total / (double) state.iterations();
        state.counters["ms"] = perTick * 1.0e3;
        state.counters["vsRender"] = perTick / renderSeconds;
        state.counters["newImages"] = strip.getNumImageRenders() - before;
        state.counters["playing"] = f.player.isPlayingNow() ? 1 : 0;
        f.player.stopPlayback();
        pump();
    }

    void BM_SoundEditorOpen (benchmark::State& state)
    {
        auto& f = fixture();
        const int zoomerHeight = editorHeight - gui::TobbelLook::getInstance()->rowHeight;
        double total = 0.0;

        for (auto _ : state)
        {
            total += seconds ([&]
            {
                editors::TobbelSoundGUI editor (*f.sound);
                editor.setBounds (0, 0, editorWidth, editorHeight);
                juce::Image image (juce::Image::ARGB, editorWidth, editorHeight, true);
                juce::Graphics g (image);
                editor.paintEntireComponent (g, true);
            });

            pump();     // the editor's own follow-up messages, outside the time
        }

        const double perRun = total / (double) state.iterations();
        const double peer = averageSeconds ([&] { thumbnailDraw (editorWidth, zoomerHeight); });
        state.counters["ms"] = perRun * 1.0e3;
        state.counters["ofBudget"] = perRun * 1.0e3 / editorBudgetMs;
        state.counters["vsThumbnail"] = perRun / peer;
    }

    /** The peer on its own, at the strip's size: its "ms" shows how far the peer's figure
        moves between runs on a busy machine. */
    void BM_ThumbnailDrawChannels (benchmark::State& state)
    {
        double total = 0.0;

        for (auto _ : state)
            total += seconds ([] { thumbnailDraw (stripWidth, stripHeight); });

        state.counters["ms"] = total / (double) state.iterations() * 1.0e3;
    }
}

BENCHMARK (BM_FilePlayerStripRender)->Unit (benchmark::kMillisecond)->Iterations (50)->UseRealTime();
BENCHMARK (BM_FilePlayerStripTickWhilePlaying)->Unit (benchmark::kMillisecond)->Iterations (200)->UseRealTime();
BENCHMARK (BM_SoundEditorOpen)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_ThumbnailDrawChannels)->Unit (benchmark::kMillisecond)->Iterations (50)->UseRealTime();
