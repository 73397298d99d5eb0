// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/modulation/ModulationBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

using tarq::modulation::ModulationBuffer;

TEST (ModulationBuffer, StorageOnlyGrows)
{
    ModulationBuffer buffer;
    EXPECT_EQ (buffer.getNumSamples(), 0);
    EXPECT_EQ (buffer.getLastIndex(), -1.0f);

    struct Case { int size; int expectSamples; int expectCapacity; };

    // The cases run in order on one buffer, so capacity carries over: 256 and 0 keep the 512 of
    // the first case, 1000 grows it, and -3 counts as 0 samples.
    for (auto c : { Case { 512, 512, 512 }, Case { 256, 256, 512 }, Case { 0, 0, 512 },
                    Case { 1000, 1000, 1000 }, Case { -3, 0, 1000 } })
    {
        SCOPED_TRACE (c.size);
        buffer.setSize (c.size);
        EXPECT_EQ (buffer.getNumSamples(), c.expectSamples);
        EXPECT_EQ (buffer.getCapacity(), c.expectCapacity);
        EXPECT_EQ (buffer.getLastIndex(), (float) (c.expectSamples - 1));
    }
}

TEST (ModulationBuffer, ShrinkingKeepsTheSameStorage)
{
    ModulationBuffer buffer;
    buffer.setSize (512);
    auto* storage = buffer.getData();
    // Filled before shrinking, so sample 99 shows that the smaller size kept the contents as well
    // as the address.
    buffer.fill (0.25);

    buffer.setSize (100);
    EXPECT_EQ (buffer.getData(), storage);
    EXPECT_EQ (buffer.getData()[99], 0.25);

    // Releasing drops the size to 0 but keeps the storage, so the capacity stays at 512.
    buffer.release();
    EXPECT_TRUE (buffer.isEmpty());
    EXPECT_EQ (buffer.getLastIndex(), -1.0f);
    EXPECT_EQ (buffer.getCapacity(), 512);
}

TEST (ModulationBuffer, PiecesWrittenFromTheirStartsShowAsTheWholeBlock)
{
    ModulationBuffer buffer;
    buffer.setSize (64);
    auto* storage = buffer.getData();

    // Three pieces of a block of 64, each writing its own index from 0.
    struct Piece { int start, length; };

    for (auto p : { Piece { 0, 10 }, Piece { 10, 30 }, Piece { 40, 24 } })
    {
        // Moving the window empties it until setSize, and capacity counts from its start: a start
        // of 40 leaves 24 of the 64.
        buffer.setWindowStart (p.start);
        EXPECT_TRUE (buffer.isEmpty());
        EXPECT_EQ (buffer.getCapacity(), 64 - p.start);
        buffer.setSize (p.length);
        ASSERT_EQ (buffer.getData(), storage + p.start);

        for (int i = 0; i < p.length; ++i)
            buffer.getData()[i] = p.start + i;
    }

    // The pieces join without a gap, 10 + 30 + 24 = 64, so the view goes back to the start of the
    // storage with the full length.
    buffer.showWholeBlock (64);
    ASSERT_EQ (buffer.getData(), storage);
    ASSERT_EQ (buffer.getNumSamples(), 64);

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getData()[i], (double) i) << i;

    // A piece left out (its source was busy) shows only what came before it in a row.
    buffer.setWindowStart (0);
    // Samples 0 to 9 and 20 to 63 are written; the gap at 10 ends the run, so 10 samples show
    // although 64 are asked for.
    buffer.setSize (10);
    buffer.setWindowStart (20);
    buffer.setSize (44);
    buffer.showWholeBlock (64);
    EXPECT_EQ (buffer.getNumSamples(), 10);

    // A piece longer than the storage grows it and keeps the block's earlier pieces.
    buffer.setWindowStart (0);
    buffer.setSize (8);
    std::fill (buffer.getData(), buffer.getData() + 8, 0.5);
    buffer.setWindowStart (8);
    // The window starts at 8 and needs 108 samples in total, more than the 64 there are. Sample 7,
    // before the window, must survive the growth.
    buffer.setSize (100);
    buffer.showWholeBlock (108);
    EXPECT_EQ (buffer.getNumSamples(), 108);
    EXPECT_EQ (buffer.getData()[7], 0.5);
}
