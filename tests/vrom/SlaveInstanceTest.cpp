// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "Vrom/SlaveInstance.h"

#include "support/TestHelpers.h"

#include "Tarqlib/sampler/TobbelSound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarq;
using vrom::test::Instrument;

namespace
{
    /** Pumps the message thread until the condition holds or five seconds passed. */
    template <typename Condition>
    bool waitFor (Condition condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            tarq::test::pumpMessages (5);
        }

        return true;
    }

    /** An instrument whose first pads hold steps of different levels, none played by the test. */
    struct Previews : Instrument
    {
        Previews()
        {
            pad (0).setKey (36);
            pad (1).setKey (38);
            addLayer (pad (0), vrom::test::writeStepWav ("preview a.wav", 44100.0, 44100, 0.5f));
            addLayer (pad (1), vrom::test::writeStepWav ("preview b.wav", 44100.0, 44100, 0.25f));
            preview = product->getPreviewInstance();
        }

        /** The level of the main output once the previews sound and hold their level. A preview
            starts in the first block that takes the preview lock, which its worker thread holds
            for a moment now and then (for as long as a busy machine lets it), so the blocks are
            rendered until the level has held for eight of them. */
        float levelAfterStart (int expectedJobs)
        {
            if (! waitFor ([this, expectedJobs] { return preview->getNumListeningJobs() == expectedJobs; }))
                return -1.0f;

            float level = 0.0f;

            for (int block = 0, steady = 0; block < 4000 && steady < 8; ++block)
            {
                const float next = record (256, 256, {})[128];
                steady = next != 0.0f && std::abs (next - level) < 1.0e-6f ? steady + 1 : 0;
                level = next;
            }

            return level;
        }

        /** Freezes the first pad into the file; answers how often the freeze called back (once
            it did, or after five seconds) and whether it said that the file is complete. */
        std::pair<int, bool> freezeFirstPad (const juce::File& target)
        {
            target.deleteFile();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (target),
                                                                                  product->getRenderSampleRate(), 2, 24, {}, 0));
            if (writer == nullptr)
                return { 0, false };

            int calls = 0;
            bool completed = false;
            product->renderToFile (pad (0), std::move (writer), [&] (bool done) { ++calls; completed = done; });
            waitFor ([&] { return calls > 0; });
            return { calls, completed };
        }

        vrom::SlaveInstance* preview = nullptr;
    };

    /** The process's threads of the framework's thread pools, by the name they carry. */
    int countPoolThreads()
    {
        int n = 0;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == "Pool")
                ++n;

        return n;
    }
}

TEST (SlaveInstance, AnInstrumentThatPreviewsNothingHasNoPoolThreadsWakingAndTheFirstPreviewMakesThem)
{
    Previews p;
    ASSERT_NE (p.preview, nullptr);
    EXPECT_EQ (countPoolThreads(), 0);
    EXPECT_EQ (p.preview->getNumJobs(), 0);

    p.preview->startPreview (p.pad (0));
    EXPECT_GT (countPoolThreads(), 0);
    EXPECT_GT (p.levelAfterStart (1), 0.05f);
    p.preview->stopAllPreviews();
}

TEST (SlaveInstance, APadPresetPreviewsThroughTheMainOutputAndPreviewsAddUp)
{
    float alone[2] {};

    for (int which : { 0, 1 })
    {
        Previews p;
        ASSERT_NE (p.preview, nullptr);
        EXPECT_GT (p.preview->getSampleRate(), 0.0);
        p.preview->startPreview (p.pad (which));
        alone[which] = p.levelAfterStart (1);
        EXPECT_GT (std::abs (alone[which]), 0.05f) << which;
    }

    Previews p;
    p.preview->startPreview (p.pad (0));
    p.preview->startPreview (p.pad (1));
    const float both = p.levelAfterStart (2);
    EXPECT_NEAR (both, alone[0] + alone[1], 1.0e-4f);

    // Stopped, they fall silent and end; the main instrument played nothing of its own.
    p.preview->stopAllPreviews();
    EXPECT_TRUE (waitFor ([&p] { p.record (256, 256, {}); return p.preview->getNumListeningJobs() == 0; }));
    EXPECT_TRUE (vrom::test::silentBetween (p.record (512, 256, {}), 0, 512));
    EXPECT_FALSE (p.product->isAnyVoiceGroupActive());
}

TEST (SlaveInstance, AFreezeEndsWithTheSoundOrAtItsCapAndSaysWhenTheFileIsComplete)
{
    struct Case { const char* name; bool sustained; };

    for (auto c : { Case { "one shot", false }, Case { "sustained loop", true } })
    {
        SCOPED_TRACE (c.name);
        Previews p;
        p.preview->setLongestRender (3.0);

        if (c.sustained)
            p.product->getSoundList().getTypedItem (0)->getModeParameter().setValue ((double) sampler::TobbelSound::PlayMode::loop);

        const auto target = tarq::test::getTestUserFolder().getChildFile ("freeze.wav");
        const auto [calls, completed] = p.freezeFirstPad (target);
        ASSERT_GT (calls, 0);
        EXPECT_EQ (calls, 1);
        EXPECT_TRUE (completed);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (target), true));
        ASSERT_NE (reader, nullptr);
        const double seconds = (double) reader->lengthInSamples / reader->sampleRate;

        // The one shot ends soon after its second of sound, long before the cap; the loop,
        // released after a second, would sound for ever and stops at the cap.
        juce::AudioBuffer<float> data (2, (int) reader->lengthInSamples);
        reader->read (&data, 0, (int) reader->lengthInSamples, 0, true, true);
        ASSERT_GT (data.getNumSamples(), 4096);
        EXPECT_GT (data.getMagnitude (0, 0, 4096), 0.1f);

        if (c.sustained)
        {
            EXPECT_NEAR (seconds, 3.0, 0.02);
            EXPECT_GT (data.getMagnitude (0, data.getNumSamples() - 512, 512), 0.1f);
        }
        else
        {
            EXPECT_GE (seconds, 1.0);
            EXPECT_LT (seconds, 2.0);
            EXPECT_EQ (data.getMagnitude (0, data.getNumSamples() - 512, 512), 0.0f);
        }
    }
}

TEST (SlaveInstanceThreads, AFreezeFollowsTheMainInstrumentsTempoWhileItPlaysOnItsOwnThread)
{
    Previews p;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    // The main instrument plays on its audio thread while the freeze renders on a pool thread
    // and asks the main instrument where it stands.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running.load())
        {
            buffer.clear();
            p.render (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    const auto [calls, completed] = p.freezeFirstPad (tarq::test::getTestUserFolder().getChildFile ("freeze while playing.wav"));
    running.store (false);
    audio.join();

    EXPECT_EQ (calls, 1);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (completed);
    EXPECT_DOUBLE_EQ (p.product->getPublishedBpm(), 120.0);
    EXPECT_NEAR (p.product->getPublishedPpqPosition(), blocks.load() * 256 / 22050.0, 1.0e-6);
}

TEST (SlaveInstanceThreads, PreviewsStartedTogetherJoinAndLeaveTheListFromTheirPoolThreadsAtOnce)
{
    // Each preview's job puts itself in the list of listening jobs from its own pool thread,
    // at the same moment as the other's.
    Previews p;
    ASSERT_NE (p.preview, nullptr);

    for (int round = 0; round < 3; ++round)
    {
        p.preview->startPreview (p.pad (0));
        p.preview->startPreview (p.pad (1));
        EXPECT_GT (std::abs (p.levelAfterStart (2)), 0.05f) << round;
        p.preview->stopAllPreviews();
        EXPECT_TRUE (waitFor ([&p] { p.record (256, 256, {}); return p.preview->getNumListeningJobs() == 0; })) << round;
    }
}
