// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's block while other threads hold what it needs: it never waits.

#include "StudioTestProduct.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/routing/RoutingConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace tarq;
using test::LockHeldElsewhere;

// Holds a lock on another thread while the test thread calls processBlock, and checks that the
// block returns silent and counted as skipped instead of waiting. Two locks are tried: the
// processor's and the node's own. The hold lasts as long as the LockHeldElsewhere object, so
// leaving its scope releases it, and the following call shows the recovery: kept MIDI arrives at
// frame 0 and the sound returns. The last test looks at the waveform itself across such a gap.
TEST (TarqStudioFrameThreads, ABlockThatFindsTheProcessorLockTakenIsSilentCountedAndItsMidiComesNext)
{
    test::Studio s (2);
    s.prepare (44100.0, 64);
    s.product->node.channelsToWrite.addArray ({ 0, 1 });

    auto buffer = test::makeStereoHostBlock (64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 5);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 40);

    {
        const LockHeldElsewhere edit (s.frame.getLock());
        // Created after the lock is taken, so taking it is not counted as a wait.
        const test::ScopedLockWaitCounter waits;
        s.frame.processBlock (buffer, midi);
        // Still held after the call, which shows that the block came back without ever getting the
        // lock.
        EXPECT_TRUE (edit.isHeld());
        EXPECT_EQ (waits.getCount(), 0);
    }

    EXPECT_EQ (s.product->node.processCount, 0);
    // The host sent 1 and 2 in; a skipped block must not pass them on.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (s.frame.getSkippedBlockCount(), 1);

    // The held events open the next block, note-off included, so no note hangs.
    auto next = test::makeStereoHostBlock (64);
    juce::MidiBuffer none;
    s.frame.processBlock (next, none);
    EXPECT_EQ (s.product->node.midiSeen, 2);
    // The events were at frames 5 and 40 of the skipped block; both move to frame 0 of the first
    // pass rendered.
    EXPECT_EQ (s.product->node.midiPositions, (juce::Array<juce::Point<int>> { juce::Point<int> (1, 0), juce::Point<int> (1, 0) }));
    EXPECT_EQ (next.getSample (0, 0), 0.5f);
}

TEST (TarqStudioFrameThreads, ANodeThatAnEditHoldsSilencesTheBlockInsteadOfStallingIt)
{
    test::Studio s (2);
    s.prepare (44100.0, 64);
    s.product->node.channelsToWrite.addArray ({ 0, 1 });

    auto buffer = test::makeStereoHostBlock (64);
    juce::MidiBuffer midi;

    {
        // Only the node is held here, so the processor lock is free.
        const LockHeldElsewhere edit (s.product->node.getLock());
        s.frame.processBlock (buffer, midi);
        EXPECT_TRUE (edit.isHeld());
    }

    EXPECT_EQ (s.product->node.processCount, 0);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);   // not the host's input either
    EXPECT_EQ (s.frame.getSkippedBlockCount(), 1);

    // The buffer came back silent from the skipped block, so the 1.5 checked below can only come
    // from the node.
    s.frame.processBlock (buffer, midi);
    EXPECT_EQ (s.product->node.processCount, 1);
    EXPECT_EQ (buffer.getSample (1, 63), 1.5f);
}

TEST (TarqStudioFrameThreads, MidiOfPassesWhoseNodeAnEditHoldsArrivesAfterItIsLetGoInOrder)
{
    test::Studio s (2);
    s.prepare (44100.0, 64);

    // Two passes of the prepared size, a note-on in the first and its note-off in the second.
    auto buffer = test::makeStereoHostBlock (128);
    juce::MidiBuffer midi;
    // With passes of 64 frames, position 5 falls into the first pass and 100 into the second.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 5);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);

    {
        const LockHeldElsewhere edit (s.product->node.getLock());
        const test::ScopedLockWaitCounter waits;
        s.frame.processBlock (buffer, midi);
        EXPECT_TRUE (edit.isHeld());
        EXPECT_EQ (waits.getCount(), 0);
    }

    EXPECT_EQ (s.product->node.processCount, 0);
    // Passes are counted, not host calls: one block of 128 frames adds 2.
    EXPECT_EQ (s.frame.getSkippedBlockCount(), 2);

    auto next = test::makeStereoHostBlock (64);
    juce::MidiBuffer none;
    s.frame.processBlock (next, none);
    EXPECT_EQ (s.product->node.processCount, 1);
    // Both events end up at frame 0, so the status bytes, note-on 0x90 before note-off 0x80, are
    // what shows that the order was kept.
    EXPECT_EQ (s.product->node.midiStatus, (juce::Array<juce::uint8> { 0x90, 0x80 }));
    EXPECT_EQ (s.product->node.midiPositions, (juce::Array<juce::Point<int>> { juce::Point<int> (1, 0), juce::Point<int> (1, 0) }));
    EXPECT_EQ (s.frame.getDroppedMidiEventCount(), 0);

    // Taken once: the block after that has none.
    s.frame.processBlock (next, none);
    EXPECT_EQ (s.product->node.midiSeen, 0);
}

TEST (TarqStudioFrameThreads, ASkippedBlockFadesTheRingingSoundOutAndInInsteadOfCuttingIt)
{
    // A function rather than a reference, because each case builds its own Studio and the lock
    // exists only then.
    struct Case { const char* held; std::function<juce::CriticalSection& (test::Studio&)> lockOf; };

    const Case cases[] {
        { "the processor lock", [] (test::Studio& s) -> juce::CriticalSection& { return s.frame.getLock(); } },
        { "the node's lock",    [] (test::Studio& s) -> juce::CriticalSection& { return s.product->node.getLock(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.held);
        test::Studio s (2);
        s.prepare (44100.0, 64);
        s.product->node.channelsToWrite.addArray ({ 0, 1 });
        // The phase step of 440 Hz at 44100 Hz, about 0.0627 radians per frame.
        s.product->node.sineStep = 2.0 * juce::MathConstants<double>::pi * 440.0 / 44100.0;
        // A sine of amplitude 0.9 changes by at most 0.9 times its phase step between neighbouring
        // frames, here about 0.056.
        const auto own = 0.9f * (float) s.product->node.sineStep;

        std::vector<float> heard;
        juce::MidiBuffer none;

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = test::makeStereoHostBlock (64);
            // Filled for block 2 only and destroyed at the end of the iteration, so exactly one
            // block meets a held lock.
            std::optional<LockHeldElsewhere> edit;

            if (block == 2)
                edit.emplace (c.lockOf (s));

            s.frame.processBlock (buffer, none);
            heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
        }

        EXPECT_EQ (s.frame.getSkippedBlockCount(), 1);

        // The limit is the sine's own steepest step with 5 % to spare, plus an allowance for the
        // slope of the fades. Cutting straight to silence near a peak would jump by far more.
        EXPECT_LT (test::largestStep (heard), own * 1.05f + 2.0f / (float) routing::config::gapFadeSamples);

        // The sound was heard before the gap and after it.
        EXPECT_GT (std::abs (heard[127]), 0.0f);
        // The gap covers frames 128 to 191, so frame 320 is well past it. One period is about 100
        // frames, so 128 frames are sure to include a peak.
        const auto range = juce::FloatVectorOperations::findMinAndMax (heard.data() + 320, 128);
        EXPECT_GT (juce::jmax (range.getEnd(), -range.getStart()), 0.8f);
    }
}
