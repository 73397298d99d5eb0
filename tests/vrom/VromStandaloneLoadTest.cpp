// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a kit while it plays, as a host restores a project or a player picks a kit from the
// preset bar: the sample files are read while the old kit sounds on, what rings fades out instead
// of stopping dead, at most one block is silent, every note-off reaches the instrument and the
// audio thread never waits or allocates.

#include "InstrumentTestRig.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/core/ItemRetirement.h"
#include "Tarqlib/core/LockRankQueries.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/frame/PresetListBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace tarq;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 256;
    constexpr int numPads = 16;
    constexpr int kitFileFrames = 8 * 44100;   // 16 of these take well over 200 ms to decode
    constexpr float level = 0.25f;

    /** A mono 25 Hz sine that starts at zero: a voice that starts rises without a jump, and one
        that stops without a fade jumps (unless it happens to stop at a zero crossing). */
    juce::File writeSineWav (const juce::String& name, int lengthFrames)
    {
        const auto file = test::getTestUserFolder().getChildFile (name);
        file.deleteFile();
        juce::AudioBuffer<float> data (1, lengthFrames);

        for (int i = 0; i < lengthFrames; ++i)
            data.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * 25.0 * i / rate));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                              1, 24, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (data, 0, lengthFrames);

        return file;
    }

    /** A kit of sixteen pads with a long file each, kept as a host state and as a preset file;
        the decoded data is let go of, so that loading the kit reads its files again. */
    struct StoredKit
    {
        explicit StoredKit (const juce::String& name)
        {
            {
                vrom::test::Instrument builder (rate, block);

                for (int i = 0; i < numPads; ++i)
                {
                    builder.pad (i).setKey (36 + i);
                    builder.addLayer (builder.pad (i), writeSineWav (name + juce::String (i) + ".wav", kitFileFrames), false);
                }

                builder.prepare (rate, block);
                state = builder.frame.createStateXml();
                presetFile = test::getTestUserFolder().getChildFile (name + ".xml");
                builder.product->createPreset (&builder.product->getPresets(), 1)->writeTo (presetFile);
            }

            core::ResourceManager::getInstance()->purge();
        }

        juce::MemoryBlock stateBytes() const
        {
            juce::MemoryBlock bytes;
            juce::AudioProcessor::copyXmlToBinary (*state, bytes);
            return bytes;
        }

        std::unique_ptr<juce::XmlElement> state;
        juce::File presetFile;
    };

    /** What the audio thread saw. */
    struct Record
    {
        std::atomic<long> blocks { 0 }, silentBlocks { 0 }, waits { 0 }, allocations { 0 };
        std::atomic<long> noteOns { 0 }, noteOffs { 0 };
        std::vector<float> output;      // the left channel, every block
        std::vector<long> silentAt;     // the block numbers of silent blocks
    };

    /** Plays notes on the pads' keys at the pace of real time, as a host's audio thread does: a
        note starts every few blocks and ends some blocks later, each block's output is kept.
        A block the wrapper would not process (the frame suspended) is silent and its MIDI lost,
        as the framework's wrappers do. Ends every note it started before it stops. */
    void playPaced (vrom::test::Instrument& instrument, Record& record, const std::atomic<bool>& running,
                    const std::vector<int>& keys)
    {
        const auto period = std::chrono::microseconds (block * 1000000 / (int) rate);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        record.output.reserve (1 << 22);
        record.silentAt.reserve (4096);
        std::vector<int> heldSince (keys.size(), -1);
        auto next = std::chrono::steady_clock::now();
        auto& frame = instrument.frame;

        const auto playBlock = [&] (long n)
        {
            buffer.clear();
            const auto skippedBefore = frame.getSkippedBlockCount() + instrument.product->getSkippedBlockCount()
                                     + instrument.product->getSkippedOversampledBlockCount();
            bool silent = false;

            {
                const test::ScopedAllocationCounter allocations;
                const test::ScopedLockWaitCounter waits;

                if (frame.isSuspended())
                {
                    midi.clear();
                    silent = true;
                }
                else
                {
                    instrument.render (buffer, midi);
                }

                record.allocations += allocations.getCount();
                record.waits += waits.getCount();
            }

            silent = silent || frame.getSkippedBlockCount() + instrument.product->getSkippedBlockCount()
                                   + instrument.product->getSkippedOversampledBlockCount() != skippedBefore;

            if (silent)
            {
                ++record.silentBlocks;

                if (record.silentAt.size() < record.silentAt.capacity())
                    record.silentAt.push_back (n);
            }

            if (record.output.size() + block <= record.output.capacity())
                record.output.insert (record.output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);

            ++record.blocks;
            next += period;
            std::this_thread::sleep_until (next);
        };

        long n = 0;

        for (; running.load(); ++n)
        {
            midi.clear();

            // A note on one pad every third block, held for 40 blocks.
            const auto k = (size_t) ((n / 3) % (long) keys.size());

            for (size_t i = 0; i < keys.size(); ++i)
            {
                if (heldSince[i] >= 0 && n - heldSince[i] >= 40)
                {
                    midi.addEvent (juce::MidiMessage::noteOff (1, keys[i]), (int) (n * 53 % block));
                    heldSince[i] = -1;
                    ++record.noteOffs;
                }
            }

            if (n % 3 == 0 && heldSince[k] < 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, keys[k], (juce::uint8) 100), (int) (n * 37 % block));
                heldSince[k] = (int) n;
                ++record.noteOns;
            }

            playBlock (n);
        }

        midi.clear();

        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (heldSince[i] >= 0)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, keys[i]), 0);
                ++record.noteOffs;
            }
        }

        playBlock (n++);

        // Whatever is kept from skipped blocks arrives now.
        for (int i = 0; i < 4; ++i, ++n)
        {
            midi.clear();
            playBlock (n);
        }
    }

    /** The largest step from one sample to the next: a sine of the level at 25 Hz steps by at
        most 0.0009 per voice and its fade by 0.0006 more, a voice cut off steps by its value. */
    float largestStep (const std::vector<float>& samples, size_t from, size_t to)
    {
        float step = 0.0f;

        for (size_t i = juce::jmax ((size_t) 1, from); i < juce::jmin (to, samples.size()); ++i)
            step = std::max (step, std::abs (samples[i] - samples[i - 1]));

        return step;
    }

    /** Gives every pad its key and one layer that plays a short sine file of its own. */
    void addShortSinePads (vrom::test::Instrument& instrument, const juce::String& name)
    {
        for (int i = 0; i < numPads; ++i)
        {
            instrument.pad (i).setKey (36 + i);
            instrument.addLayer (instrument.pad (i), writeSineWav (name + juce::String (i) + ".wav", 4410), false);
        }

        instrument.prepare (rate, block);
    }

    /** The paced player on a thread of its own, on the pads' keys, until stopped. */
    struct PacedPlayer
    {
        explicit PacedPlayer (vrom::test::Instrument& instrument)
        {
            for (int i = 0; i < numPads; ++i)
                keys.push_back (instrument.pad (i).getKey());

            audio = std::thread ([this, &instrument] { playPaced (instrument, record, running, keys); });
        }

        ~PacedPlayer()      { stop(); }

        void waitForBlocks (long count) const
        {
            const auto until = record.blocks.load() + count;

            while (record.blocks.load() < until)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        void stop()
        {
            running.store (false);

            if (audio.joinable())
                audio.join();
        }

        Record record;
        std::atomic<bool> running { true };
        std::vector<int> keys;
        std::thread audio;
    };
}

TEST (VromStandaloneLoadThreads, AKitLoadedWhilePlayingFadesWhatRingsAndLosesNoNote)
{
    ASSERT_TRUE (test::ScopedLockWaitCounter::isAvailable());

    const StoredKit asState ("state kit "), asPreset ("preset kit ");
    vrom::test::Instrument instrument (rate, block);

    for (int i = 0; i < numPads; ++i)
    {
        instrument.pad (i).setKey (36 + i);
        instrument.addLayer (instrument.pad (i), writeSineWav ("first kit " + juce::String (i) + ".wav", kitFileFrames), false);
    }

    instrument.prepare (rate, block);
    std::vector<int> keys;

    for (int i = 0; i < numPads; ++i)
        keys.push_back (instrument.pad (i).getKey());

    ASSERT_EQ (std::count (keys.begin(), keys.end(), -1), 0);

    auto& product = *instrument.product;
    auto& presets = product.getPresets();
    const auto droppedBefore = instrument.frame.getDroppedMidiEventCount();

    Record record;
    std::atomic<bool> running { true };
    std::thread audio ([&] { playPaced (instrument, record, running, keys); });

    const auto waitForBlocks = [&record] (long count)
    {
        const auto until = record.blocks.load() + count;

        while (record.blocks.load() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    struct Load
    {
        const char* name;
        long firstBlock = 0, lastBlock = 0;
        long frameLockTakes = 0;        // by the message thread, re-entries not counted
        int deletedUnderFrameLock = 0;  // model items deleted while the frame's lock was held
    };
    Load loads[] = { { "host state" }, { "preset" } };

    const auto measure = [] (Load& load, auto&& loadTheKit)
    {
        const auto takesBefore = core::lockranks::getNumTakes (core::LockRank::frame);
        const auto deletedBefore = core::modelwatch::getItemsDeletedUnderFrameLock();
        loadTheKit();
        load.frameLockTakes = core::lockranks::getNumTakes (core::LockRank::frame) - takesBefore;
        load.deletedUnderFrameLock = core::modelwatch::getItemsDeletedUnderFrameLock() - deletedBefore;
    };

    waitForBlocks (60);

    // The host restores a project: the state arrives on the message thread.
    {
        const auto bytes = asState.stateBytes();
        loads[0].firstBlock = record.blocks.load();
        measure (loads[0], [&] { instrument.frame.setStateInformation (bytes.getData(), (int) bytes.getSize()); });
        loads[0].lastBlock = record.blocks.load();
    }

    test::pumpMessages (10);
    waitForBlocks (60);

    // The player picks the kit from the preset bar, which applies it under the view's lock and
    // deletes what it replaced after that lock, as the bar does.
    {
        loads[1].firstBlock = record.blocks.load();
        auto preset = presets.readPresetFile (asPreset.presetFile);
        EXPECT_NE (preset, nullptr);

        measure (loads[1], [&]
        {
            const core::ScopedItemRetirement replaced;
            const core::ScopedRankedLock lock (instrument.frame.getLock(), core::LockRank::frame);
            presets.setCurrentPreset (std::move (preset), nullptr, 1);
        });
        loads[1].lastBlock = record.blocks.load();
    }

    test::pumpMessages (10);
    waitForBlocks (60);
    running.store (false);
    audio.join();

    for (const auto& load : loads)
    {
        SCOPED_TRACE (load.name);
        const auto silentDuringLoad = std::count_if (record.silentAt.begin(), record.silentAt.end(), [&] (long n)
        {
            return n >= load.firstBlock && n <= load.lastBlock + 1;
        });

        // The swap is done when the load returns; what the message loop does after it is not
        // part of the load.
        const auto from = (size_t) juce::jmax (0L, load.firstBlock - 2) * block;
        const auto to = (size_t) (load.lastBlock + 1) * block;
        const auto step = largestStep (record.output, from, to);

        ::testing::Test::RecordProperty (juce::String (load.name).replace (" ", "_").toStdString() + "_silent_blocks",
                                         (int) silentDuringLoad);
        ::testing::Test::RecordProperty (juce::String (load.name).replace (" ", "_").toStdString() + "_blocks",
                                         (int) (load.lastBlock - load.firstBlock));
        ::testing::Test::RecordProperty (juce::String (load.name).replace (" ", "_").toStdString() + "_frame_lock_takes",
                                         (int) load.frameLockTakes);

        // What the load replaced (layers, sounds, voice groups, buses, curve nodes) is deleted
        // after the exchange, not while the block is kept away: the message thread takes the
        // frame's lock for the model and for the frame's own attributes, no more.
        if (core::lockranks::isChecking())
        {
            EXPECT_EQ (load.deletedUnderFrameLock, 0);
            EXPECT_LE (load.frameLockTakes, 2);
        }

        // No block of the load was kept away while something rang, but for the exchange itself:
        // a silent block follows one in which what rang had faded out for the change.
        long cutWhileRinging = 0;
        juce::String cuts;

        for (const auto n : record.silentAt)
        {
            if (n > 0 && n >= load.firstBlock && n < load.lastBlock && (size_t) n * block <= record.output.size())
            {
                const auto before = vrom::test::largest ({ record.output.begin() + (n - 1) * block, record.output.begin() + n * block });

                if (before > 0.05f)
                {
                    ++cutWhileRinging;
                    cuts << " block " << (int) (n - load.firstBlock) << " after " << before;
                }
            }
        }

        EXPECT_LE (cutWhileRinging, 1) << cuts << " (of " << (int) (load.lastBlock - load.firstBlock) << ")";

        // The old kit played while the files were read: only the model's exchange is silent.
        EXPECT_GT (load.lastBlock - load.firstBlock, 4);
        EXPECT_LT (silentDuringLoad, (load.lastBlock - load.firstBlock) / 2);

        // What rang faded: no step in the output beyond what the ringing sines and a fade take.
        EXPECT_GT (vrom::test::largest ({ record.output.begin() + (long) from, record.output.begin() + (long) from + 20 * block }), 0.1f);
        EXPECT_LT (step, 0.1f);
    }

    // The new kit plays: the pads hold the preset's sounds.
    EXPECT_EQ (product.getSoundList().getNumItems(), numPads);

    EXPECT_EQ (record.waits.load(), 0);
    EXPECT_EQ (record.allocations.load(), 0);
    EXPECT_EQ (record.silentBlocks.load(), (long) record.silentAt.size());
    EXPECT_EQ (instrument.frame.getDroppedMidiEventCount(), droppedBefore);

    // Every note-off reached the instrument: none of its notes is held.
    EXPECT_GT (record.noteOns.load(), 20);
    EXPECT_EQ (record.noteOns.load(), record.noteOffs.load());
    EXPECT_EQ (product.getHub().getStats().getHeldCount(), 0);
}

TEST (VromStandaloneLoadThreads, TheLayersOfALoadedKitRenewTheirVoicesWhileTheKitPlaysOn)
{
    // Short files: what is measured here is what follows the load, not the reading.
    std::unique_ptr<juce::XmlElement> state;

    {
        vrom::test::Instrument builder (rate, block);
        addShortSinePads (builder, "renewed kit ");
        state = builder.frame.createStateXml();
    }

    vrom::test::Instrument instrument (rate, block);
    instrument.restore (*state);
    PacedPlayer player (instrument);
    ASSERT_EQ (std::count (player.keys.begin(), player.keys.end(), -1), 0);
    player.waitForBlocks (30);

    // The kit comes again as a host state; its layers' change messages are queued meanwhile.
    {
        juce::MemoryBlock binary;
        juce::AudioProcessor::copyXmlToBinary (*state, binary);
        instrument.frame.setStateInformation (binary.getData(), (int) binary.getSize());
    }

    // Each layer that renews its voices exchanges its pool under the pool's lock alone; the pads'
    // own voices are still renewed under the frame's lock, a short hold each. (The block that was
    // under way when the load returned may still be the load's.)
    const auto& record = player.record;
    const auto firstBlock = record.blocks.load() + 1;
    long holds = 0, allocationsUnderLock = 0;
    player.waitForBlocks (2);
    const auto frameSkipsBefore = instrument.frame.getSkippedBlockCount();

    {
        const test::ScopedAllocationsUnderLock underFrameLock (&instrument.frame.getLock());
        test::pumpMessages (10);
        holds = underFrameLock.getHoldCount();
        allocationsUnderLock = underFrameLock.getCount();
    }

    const auto lastBlock = record.blocks.load();
    player.waitForBlocks (30);
    const auto frameSkipsAfter = instrument.frame.getSkippedBlockCount();
    player.stop();

    // A block stopped at most for each of the pads' holds; a note that met a pool's exchange
    // played in the next block, and what rang went on without a click.
    juce::ignoreUnused (allocationsUnderLock);
    EXPECT_LE (frameSkipsAfter - frameSkipsBefore, holds);
    EXPECT_LT (largestStep (record.output, (size_t) firstBlock * block, (size_t) (lastBlock + 1) * block), 0.1f);

    EXPECT_EQ (record.waits.load(), 0);
    EXPECT_EQ (record.allocations.load(), 0);
    EXPECT_EQ (record.noteOns.load(), record.noteOffs.load());
    EXPECT_EQ (instrument.product->getHub().getStats().getHeldCount(), 0);
}

TEST (VromStandaloneLoadThreads, UndoAndRedoOfLayersPlayThroughWithoutTheFramesLock)
{
    vrom::test::Instrument instrument (rate, block);
    addShortSinePads (instrument, "undone kit ");
    auto& product = *instrument.product;
    auto& history = instrument.frame.getHistory();

    // One step adds a layer to the first pad, the next removes the second pad's layer.
    auto* sound = new sampler::TobbelSound();
    sound->moveToList (&product.getSoundList(), -1, nullptr);
    sound->setFile (writeSineWav ("undone layer.wav", 4410), nullptr);
    auto* added = new sampler::SoundSetup (product);
    added->getProvider().setSound (sound, nullptr);
    added->getVoiceGroupClient().setItemDirect (product.getVoiceGroups().getTypedItems().getFirst());

    history.beginNewTransaction ("add layer");
    added->moveToList (&instrument.pad (0).getSoundSetups(), -1, &history);
    test::pumpMessages (1);
    history.beginNewTransaction ("remove layer");
    instrument.pad (1).getSoundSetups().getTypedItem (0)->moveToTrash (&history);
    test::pumpMessages (1);
    ASSERT_EQ (instrument.pad (0).getSoundSetups().getNumItems(), 2);
    ASSERT_EQ (instrument.pad (1).getSoundSetups().getNumItems(), 0);

    PacedPlayer player (instrument);
    const auto& record = player.record;
    player.waitForBlocks (20);
    long holds = 0, allocationsUnderLock = 0, renewalHolds = 0;
    bool stepsWorked = true;
    const auto firstBlock = record.blocks.load();

    for (int round = 0; round < 4; ++round)
    {
        for (auto undo : { true, true, false, false })
        {
            {
                const test::ScopedAllocationsUnderLock underFrameLock (&instrument.frame.getLock());
                stepsWorked = (undo ? history.undo() : history.redo()) && stepsWorked;
                holds += underFrameLock.getHoldCount();
                allocationsUnderLock += underFrameLock.getCount();
            }

            // The layers' change messages renew the pads' voices, as after any edit (the pads'
            // own voices under the frame's lock, a short hold each).
            {
                const test::ScopedAllocationsUnderLock underFrameLock (&instrument.frame.getLock());
                test::pumpMessages (1);
                renewalHolds += underFrameLock.getHoldCount();
            }

            player.waitForBlocks (3);
        }
    }

    const auto lastBlock = record.blocks.load();
    player.waitForBlocks (20);
    player.stop();

    EXPECT_TRUE (stepsWorked);
    EXPECT_EQ (instrument.pad (0).getSoundSetups().getNumItems(), 2);
    EXPECT_EQ (instrument.pad (1).getSoundSetups().getNumItems(), 0);

    // Nothing of the steps ran under the frame's lock. A step's exchange under the lists' and the
    // sampler node's own short locks may meet a block, and so may the pads' renewals that follow
    // it: each is counted and faded.
    EXPECT_EQ (holds, 0);
    EXPECT_EQ (allocationsUnderLock, 0);
    EXPECT_LE (instrument.frame.getSkippedBlockCount(), 4 * 4 + renewalHolds);

    // What rang went on without a click; every note ended.
    const auto from = (size_t) firstBlock * block, to = (size_t) (lastBlock + 1) * block;
    EXPECT_GT (vrom::test::largest ({ record.output.begin() + (long) from, record.output.begin() + (long) to }), 0.1f);
    EXPECT_LT (largestStep (record.output, from, to), 0.1f);
    EXPECT_EQ (record.waits.load(), 0);
    EXPECT_EQ (record.allocations.load(), 0);
    EXPECT_EQ (record.noteOns.load(), record.noteOffs.load());
    EXPECT_EQ (product.getHub().getStats().getHeldCount(), 0);
}
