// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's block while other threads hold what it needs: it never waits.

#include "StudioTestProduct.h"

#include "support/RealTimeCounters.h"

#include <gtest/gtest.h>

using namespace tarq;
using test::LockHeldElsewhere;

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
        const test::ScopedLockWaitCounter waits;
        s.frame.processBlock (buffer, midi);
        EXPECT_TRUE (edit.isHeld());
        EXPECT_EQ (waits.getCount(), 0);
    }

    EXPECT_EQ (s.product->node.processCount, 0);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (s.frame.getSkippedBlockCount(), 1);

    // The held events open the next block, note-off included, so no note hangs.
    auto next = test::makeStereoHostBlock (64);
    juce::MidiBuffer none;
    s.frame.processBlock (next, none);
    EXPECT_EQ (s.product->node.midiSeen, 2);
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
        const LockHeldElsewhere edit (s.product->node.getLock());
        s.frame.processBlock (buffer, midi);
        EXPECT_TRUE (edit.isHeld());
    }

    EXPECT_EQ (s.product->node.processCount, 0);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);   // not the host's input either
    EXPECT_EQ (s.frame.getSkippedBlockCount(), 1);

    s.frame.processBlock (buffer, midi);
    EXPECT_EQ (s.product->node.processCount, 1);
    EXPECT_EQ (buffer.getSample (1, 63), 1.5f);
}
