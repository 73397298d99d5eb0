// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerTestRig.h"
#include "SoundTestRig.h"

#include "Tarqlib/sampler/PlayParameters.h"

#include "support/StressRun.h"

#include <atomic>
#include <thread>

using namespace tarq::sampler;
using namespace tarq::test;

namespace
{
    using VoiceGroupThreads = SampleFileTest;
}

TEST_F (VoiceGroupThreads, EditsWhileNotesPlayNeverLoseOrBreakAVoice)
{
    TestInstrument instrument;
    SoundSetups layers { instrument };
    PlayParameters pad;

    const auto file = writeFrames (fileNamed ("tone.wav"), 2400, [] (int i) { return (float) std::sin (0.01 * i); },
                                   [] (int i) { return (float) std::cos (0.01 * i); }, 2, 48000.0);
    auto& a = instrument.addLayer (layers, instrument.addSound (file, TobbelSound::PlayMode::loop));
    auto& b = instrument.addLayer (layers, instrument.addSound (file, TobbelSound::PlayMode::shot));
    auto& group = instrument.firstGroup();
    group.setVoiceLimit (4);
    instrument.prepare (&layers);
    instrument.recordedLeft.reserve (1 << 12);
    instrument.recordedRight.reserve (1 << 12);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    bool brokenOutput = false;
    float loudest = 0.0f;
    std::vector<std::pair<int, std::uint32_t>> noteOffs;      // the audio side's until it ends
    noteOffs.reserve (64);
    std::uint32_t lastNote = 0;

    // The audio side: every block starts a note on both layers, renders in sub-blocks and ends
    // the note of two blocks before, holding the frame's lock as the block does. A note event
    // that meets an edit is given again in the next block, as the sampler's block does; the
    // looped layer sounds until its note-off.
    std::thread audio ([&]
    {
        for (std::uint32_t note = 1; running; ++note)
        {
            lastNote = note;
            const juce::ScopedLock sl (instrument.frameLock);
            const int key = 36 + (int) (note % 5);

            for (auto* layer : { &a, &b })
            {
                const auto misses = dsp::busyNotes::get();
                group.noteOn (key, pad, *layer, note);

                if (dsp::busyNotes::get() != misses)
                    group.noteOn (key, pad, *layer, note);      // a second try, within the block
            }

            instrument.renderFrames (256, 64);

            if (note > 2)
                noteOffs.emplace_back (36 + (int) ((note - 2) % 5), note - 2);

            // Kept until they are played: none may be lost.
            for (auto it = noteOffs.begin(); it != noteOffs.end();)
            {
                const auto misses = dsp::busyNotes::get();
                group.noteOff (it->first, it->second);
                it = dsp::busyNotes::get() == misses ? noteOffs.erase (it) : it + 1;
            }

            // Up to six voices at full level sound together, with the stolen ones still fading
            // out beside them: sums past 8 are music; a broken voice gives NaNs or far more.
            for (auto value : instrument.recordedLeft)
            {
                brokenOutput = brokenOutput || ! std::isfinite (value) || std::abs (value) > 16.0f;
                loudest = std::max (loudest, std::abs (value));
            }

            instrument.recordedLeft.clear();
            instrument.recordedRight.clear();
            ++blocks;
        }
    });

    // The editing side: limits, fade times and predelays change, and the pools are emptied,
    // renewed and refilled, as the editor and the setups' change handling do.
    // A view reads the counts meanwhile.
    std::thread reader ([&]
    {
        for (long n = 0; running; ++n)
            if (group.getNumActiveVoices() < 0 || group.getActiveVoiceCount() < 0)
                break;
    });

    juce::Random random (17);
    const tarq::test::StressRun run (1500, [&] { return blocks.load() > 20; });

    while (run.goesOn())
    {
        group.setVoiceLimit (1 + random.nextInt (6));
        group.getChokeTimeParameter().setValue (random.nextDouble() * 0.01);
        b.getPredelayParameter().setValue (random.nextDouble() * 0.05);
        a.ensureVoiceCount();
        b.ensureVoiceCount();

        if (random.nextInt (4) == 0)
        {
            const juce::ScopedLock sl (instrument.frameLock);
            (random.nextBool() ? a : b).releaseAllVoices();
        }

        // A setup's change renews its pool while the block plays on: voices finish and hand
        // themselves back beside the exchange.
        if (random.nextInt (3) == 0)
            (random.nextBool() ? a : b).renewAllVoices (random.nextBool());

        if (random.nextInt (8) == 0)
            (random.nextBool() ? a : b).releaseAllVoices();

        std::this_thread::yield();
    }

    running = false;
    audio.join();
    reader.join();

    EXPECT_GT (blocks.load(), 20);
    EXPECT_FALSE (brokenOutput) << "loudest sample " << loudest;

    // The note-offs still waiting and those of the last two notes: then every note was
    // released, and the looped voices that still sound all took their note-off.
    for (auto note : { lastNote - 1, lastNote })
        noteOffs.emplace_back (36 + (int) (note % 5), note);

    for (auto [key, note] : noteOffs)
    {
        const auto misses = dsp::busyNotes::get();
        group.noteOff (key, note);
        EXPECT_EQ (dsp::busyNotes::get(), misses);
    }

    for (auto* voice : group.getActiveVoices())
        EXPECT_TRUE (voice->released || voice->isStopping());

    // Every voice ends, and each pool has every one of its voices back.
    group.releaseResources();
    EXPECT_EQ (group.getNumActiveVoices(), 0);

    for (auto* setup : { &a, &b })
    {
        setup->ensureVoiceCount();
        EXPECT_EQ (setup->getNumFreeVoices(), setup->getNumVoices());
    }
}
