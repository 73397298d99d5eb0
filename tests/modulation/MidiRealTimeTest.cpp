// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI audio path allocates nothing and never waits: blocks are rendered on a thread of
// their own while the message thread learns, connects, edits maps and forgets.

#include "MidiTestRig.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/modulation/MidiLearner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using modulation::ClassicMidiModulationSources;
using modulation::ControllerModulationSource;
using modulation::VeloMap;

namespace
{
    // The events of performance() reach position 255, so a block must hold at least 256 samples:
    // renderBlock below takes event positions as they come, without limiting them, and the value
    // vectors have exactly this length.
    constexpr int blockSize = 256;

    /** The block MIDI of a busy performance, built once. */
    juce::MidiBuffer performance()
    {
        // The positions 0, 16, 32, 48, 100, 101, 200 and 255 cut a block of 256 into pieces of 16,
        // 16, 16, 52, 1, 99, 55 and 1 samples, so long pieces and single samples both occur.
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (cc (7, 30), 16);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 32);
        midi.addEvent (cc (8, 70), 48);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 3000), 101);
        // Controller 123 is MIDI's "all notes off". The velocity expected at sample 250 must
        // outlast it as well as the note-off at 100.
        midi.addEvent (cc (123, 0), 200);
        midi.addEvent (cc (7, 127), 255);
        return midi;
    }

    /** What the instrument does for one block; allocates nothing itself. */
    void renderBlock (MidiRig& rig, const juce::MidiBuffer& midi, double* cutoffValues, double* panValues)
    {
        rig.hub.handleMidiBuffer (midi);
        int position = 0;

        // A plain lambda that captures by reference: each call moves the shared position on, and
        // no std::function is involved that might allocate.
        auto piece = [&] (int end)
        {
            // An event at sample 0, or a second one at the same position, asks for an empty piece
            // and renders nothing.
            if (end <= position)
                return;

            rig.hub.renderSources (end - position);
            modulation::ModulationFill::fillValues (rig.cutoff, cutoffValues + position, end - position);
            modulation::ModulationFill::fillValues (rig.pan, panValues + position, end - position);
            position = end;
        };

        for (const auto metadata : midi)
        {
            // The samples before the event are rendered first, so the event takes effect from its
            // own position on.
            piece (metadata.samplePosition);
            rig.hub.applyMidiEvent (metadata.getMessage());
        }

        // The rest after the last event, here one sample; without events this is the whole block.
        piece (blockSize);
    }
}

TEST (MidiRealTime, TheBlockPathAllocatesNothing)
{
    MidiRig rig (blockSize);
    auto& sources = rig.sources();
    rig.connect (rig.cutoff, sources.getVelocity());
    rig.connect (rig.cutoff, sources.getBendUp());
    rig.connect (rig.pan, sources.getBendDown());
    // The speed above 0 brings smoothing into the counted blocks.
    rig.connect (rig.pan, *sources.getOrCreateController (7))->getSpeedParameter().setValue (0.2);
    auto* encoder = sources.getOrCreateController (8);
    encoder->setEncoderMode (ControllerModulationSource::encoder);
    rig.connect (rig.pan, *encoder);
    modulation::MidiLearner learner (&rig.hub);

    const auto midi = performance();
    std::vector<double> cutoff (blockSize), pan (blockSize);
    // One block runs before the counter exists, so the count covers repeated blocks and not the
    // first use.
    renderBlock (rig, midi, cutoff.data(), pan.data());

    {
        // The MIDI buffer and both vectors are built above this scope; inside it, nothing but the
        // block path runs until the count is read.
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 50; ++i)
            renderBlock (rig, midi, cutoff.data(), pan.data());

        EXPECT_EQ (allocations.getCount(), 0);
    }

    // Controllers 7, 8, 123 and 7 pass in each block. As 7 is both the first and the last, this
    // doesn't tell which of the two the learner keeps.
    EXPECT_EQ (learner.getLearnedController(), 7);

    // Velocity from the note-on, and bendUp from the wheel at 12000, which later wheel moves
    // below the centre leave where it is. The bend tables run across the whole wheel.
    const double expected = 100 / 127.0 + (12000 - 8192) / 8191.0;
    // The expected sum is about 0.787 + 0.465 = 1.252. Sample 20 lies before the wheel event at
    // 32, so it shows the bend carried over from the block before.
    EXPECT_NEAR (cutoff[20], expected, 1e-6);
    EXPECT_NEAR (cutoff[40], expected, 1e-6);
    EXPECT_NEAR (cutoff[250], expected, 1e-6);
}

TEST (MidiThreads, ValuesThatMeetAnEditArriveAtTheNextBlockStep)
{
    MidiRig rig;
    auto& velocity = rig.sources().getVelocity();
    auto* connection = rig.connect (rig.cutoff, velocity);
    auto* controller = rig.sources().getOrCreateController (1);
    auto* wheel = rig.connect (rig.pan, *controller);

    {
        // An edit holds the node locks: the values wait instead of the audio thread.
        const juce::ScopedLock editing (velocity.getLock());
        const juce::ScopedLock editingController (controller->getLock());

        // The events must come from a second thread: juce::CriticalSection is re-entrant, so this
        // thread would pass its own locks.
        std::thread audio ([&]
        {
            rig.hub.applyMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64));
            rig.hub.applyMidiEvent (cc (1, 96));
        });
        // Joined while the locks are still held, so both events surely meet them. An audio thread
        // that waited for a lock would hang the test here.
        audio.join();
    }

    // The source takes the new value at once; its connection still has the old input until a block
    // step passes it on.
    EXPECT_EQ (velocity.getValue(), 64);
    EXPECT_EQ (connection->getMidiInput(), 0);
    EXPECT_GE (velocity.getNumDeferredUpdates(), 1);
    EXPECT_GE (controller->getNumDeferredUpdates(), 1);

    // The block holds no events, so what arrives now can come from nothing but the deferred
    // values.
    rig.renderBlock (rig.cutoff, {}, 16);
    EXPECT_EQ (connection->getMidiInput(), 64);
    EXPECT_EQ (wheel->getMidiInput(), 96);

    {
        // An edit of the list holds its lock: controller messages are dropped and counted.
        const juce::ScopedLock editingList (rig.sources().getLock());
        std::thread audio ([&] { rig.hub.applyMidiEvent (cc (1, 3)); });
        audio.join();
    }

    // Unlike a value held up by a node lock, the 3 isn't delivered later: the connection keeps 96.
    EXPECT_EQ (wheel->getMidiInput(), 96);
    EXPECT_GE (rig.sources().getNumSkippedControllerUpdates(), 1);
}

TEST (MidiThreads, EditsWhileRenderingNeitherCrashNorCorruptValuesNorWait)
{
    MidiRig rig (blockSize);
    TestEditor editor;
    auto& sources = rig.sources();
    rig.connect (rig.pan, sources.getKey());

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::atomic<long> waits { 0 };

    std::thread audio ([&]
    {
        // The counter is made and read on the audio thread; the atomic hands its result to the
        // test after the loop.
        const ScopedLockWaitCounter lockWaits;
        const auto midi = performance();
        std::vector<double> cutoff (blockSize), pan (blockSize);

        while (running.load())
        {
            renderBlock (rig, midi, cutoff.data(), pan.data());

            for (int j = 0; j < blockSize; ++j)
                if (! std::isfinite (cutoff[(size_t) j]) || ! std::isfinite (pan[(size_t) j]))
                    finite = false;

            ++blocks;
        }

        waits = lockWaits.getCount();
    });

    const auto end = juce::Time::getMillisecondCounter() + 1500;
    int round = 0;

    // Runs for at least 1.5 seconds and until 20 blocks are done, so a slow machine still gets
    // enough overlap.
    while (juce::Time::getMillisecondCounter() < end || blocks.load() < 20)
    {
        auto& history = editor.history;
        // Rounds cycle through controllers 7, 8 and 9; the performance sends 7 and 8 but never 9.
        const int number = 7 + (round % 3);

        history.beginNewTransaction ("learn controller");
        history.perform (new ClassicMidiModulationSources::UndoableControllerLearn (sources, -1, number));

        if (auto* source = sources.findController (number))
        {
            source->setEncoderMode (round % 2);

            if (auto* c = dynamic_cast<modulation::MidiModulationConnection*> (rig.cutoff.connectTo (source, 0, &history)))
            {
                c->getOwnMap().setMode (round % 3);
                c->getSpeedParameter().setValue ((round % 4) * 0.1);
                // A transaction of its own lets one undo take back the removal without the learn
                // step.
                history.beginNewTransaction ("remove modulation");
                c->moveToTrash (&history);
            }
        }

        sources.getVelocity().getVelocityMap().setMode (round % 2);
        rig.connect (rig.cutoff, sources.getVelocity());

        {
            modulation::MidiLearner learner (&rig.hub);
        }

        if (round % 5 == 4)
        {
            // When the round made and removed a connection, the first undo brings it back, the
            // second takes back the learn transaction, and the redo repeats that one.
            history.undo();
            history.undo();
            history.redo();
        }

        if (round % 20 == 19)
        {
            rig.cutoff.removeAllConnections (&history);
        }

        rig.hub.deliverPendingChanges();
        ++round;
    }

    // The flag must fall before the join, or the audio loop would never end; the join must come
    // before its results are read.
    running = false;
    audio.join();
    // Clearing deletes the recorded actions, which happens here with no block being rendered any
    // more.
    editor.history.clearUndoHistory();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (round, 10);

    if (ScopedLockWaitCounter::isAvailable())
        EXPECT_EQ (waits.load(), 0);
    EXPECT_GE (blocks.load(), 20);
}
