// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/SSE2TransportBuffer.h"
#include "Tarqlib/routing/dsp/LatencyDelayLine.h"

#include "routing/RoutingTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tarq::routing::LatencyDelayLine;
using tarq::routing::SSE2Buffer;
using tarq::routing::SSE2Frame;
using tarq::routing::SSE2TransportBuffer;

namespace
{
    // The arguments come left first while the frame stores right first, hence the swapped order in
    // the initializer.
    SSE2Buffer constantFrames (int n, double left, double right)
    {
        SSE2Buffer b (n);

        for (int i = 0; i < n; ++i)
            b[i] = { right, left };

        return b;
    }
}

TEST (SSE2TransportBuffer, TheFirstWriterLendsItsBufferAndLaterWritersAddIntoIt)
{
    // The capacity is set once by reserve(), and reset() then opens each block within it.
    SSE2TransportBuffer receiver;
    receiver.reserve (64);
    ASSERT_TRUE (receiver.reset (32));

    auto first = constantFrames (32, 1.0, 0.5);
    auto second = constantFrames (32, 0.25, -0.5);

    receiver.receive (first, 32);
    EXPECT_TRUE (receiver.isForwarded());
    EXPECT_EQ (&receiver.current(), &first);        // borrowed, not copied
    EXPECT_EQ (receiver.getWriteCount(), 32);

    // The sum lands in the first writer's own buffer: 1.0 + 0.25 on the left, 0.5 - 0.5 on the
    // right. A lender must therefore accept changes to its frames and stay alive until the
    // receiver's next reset().
    receiver.receive (second, 32);
    EXPECT_EQ (&receiver.current(), &first);        // added into the borrowed buffer
    EXPECT_DOUBLE_EQ (first[31].left, 1.25);
    EXPECT_DOUBLE_EQ (first[0].right, 0.0);

    receiver.reset (32);                            // the next block forgets the lender
    EXPECT_FALSE (receiver.isForwarded());
    EXPECT_EQ (receiver.getWriteCount(), 0);
}

TEST (SSE2TransportBuffer, ScaledWritesNeverBorrowAndPaddingFillsSilence)
{
    SSE2TransportBuffer receiver;
    receiver.reserve (16);
    receiver.reset (16);
    auto source = constantFrames (16, 1.0, -1.0);

    // A scaled first write goes into the receiver's own storage, as scaling in a borrowed buffer
    // would change the source that is used again below.
    receiver.receiveScaled (source, 16, 0.5);
    EXPECT_FALSE (receiver.isForwarded());
    EXPECT_DOUBLE_EQ (receiver.current()[7].left, 0.5);
    EXPECT_DOUBLE_EQ (receiver.current()[7].right, -0.5);

    // The second write adds to the first: 0.5 + 1.0 * 2.0 = 2.5.
    receiver.receiveScaled (source, 16, 2.0);
    EXPECT_DOUBLE_EQ (receiver.current()[15].left, 2.5);

    SSE2TransportBuffer silent;
    silent.reserve (16);
    silent.reset (16);
    // The value is placed directly, without raising the write count. Padding clears from that
    // count, still 0, up to 16 and so covers this frame.
    silent.current()[3] = { 9.0, 9.0 };             // left over from an earlier block
    silent.padTo (16);
    EXPECT_EQ (silent.getWriteCount(), 16);
    EXPECT_EQ (silent.current()[3].left, 0.0);
}

TEST (SSE2TransportBuffer, BlocksLongerThanTheCapacityAreCutAndNothingWritesPastIt)
{
    SSE2TransportBuffer receiver;
    receiver.reserve (8);
    // The false result reports the cut, yet the block is open and usable with 8 frames.
    EXPECT_FALSE (receiver.reset (20));
    EXPECT_EQ (receiver.current().getSize(), 8);

    auto longSource = constantFrames (20, 1.0, 1.0);
    receiver.receiveScaled (longSource, 20, 1.0);   // first writer: cut to the receiver
    EXPECT_EQ (receiver.getWriteCount(), 8);
    receiver.receiveScaled (longSource, 20, 1.0);
    // The 8 frames already written reach the end of the cut block, so padding has no frame left to
    // clear and the sum 1.0 + 1.0 survives.
    receiver.padTo (20);
    EXPECT_EQ (receiver.getWriteCount(), 8);
    EXPECT_DOUBLE_EQ (receiver.current()[7].left, 2.0);

    SSE2TransportBuffer unprepared;                 // never reserved: takes nothing, allocates nothing
    // The counter starts after the buffers above have been made, so their own allocations stay out
    // of it.
    tarq::test::ScopedAllocationCounter allocations;
    unprepared.reset (128);
    unprepared.receiveScaled (longSource, 20, 1.0);
    unprepared.padTo (128);
    EXPECT_EQ (unprepared.getWriteCount(), 0);
    EXPECT_EQ (allocations.getCount(), 0);
}

// A writer that mixes itself into the frames it is given, writing or adding as told, ends with
// the numbers addAt gives: in a fresh block, after a lender, over frames written before and past
// them.
TEST (SSE2TransportBuffer, FramesToMixIntoGiveTheNumbersOfAddAt)
{
    struct Step
    {
        int start, length;
        double left, right;
    };

    // The steps cover frames 4 to 9, then 2 to 5, then 12 to 15, then the whole block. That gives
    // a start past what was written, an overlap, a gap at 10 and 11, and a full pass over
    // everything. The values are exact in binary, so the results can be compared for equality.
    const Step steps[] = { { 4, 6, 0.5, -0.25 }, { 2, 4, 1.0, 2.0 }, { 12, 4, -3.0, 0.125 }, { 0, 16, 0.75, 0.5 } };
    auto lender = constantFrames (16, 0.0625, -0.0625);

    for (const bool lent : { false, true })
    {
        SCOPED_TRACE (lent ? "after a lender" : "fresh block");
        SSE2TransportBuffer added, direct;

        for (auto* r : { &added, &direct })
        {
            r->reserve (16);
            r->reset (16);

            // Both receivers borrow the same three frames. This works only because neither writes
            // into the lender, which the check after the steps confirms.
            if (lent)
                r->receive (lender, 3);
        }

        for (const auto& step : steps)
        {
            const auto frames = constantFrames (step.length, step.left, step.right);
            added.addAt (frames.getFrames(), step.start, step.length);

            // The count is read first because asking for the frames already counts them as
            // written.
            const int before = direct.getWriteCount();
            bool adding = false;
            auto* to = direct.framesToMixAt (step.start, step.length, adding);
            ASSERT_NE (to, nullptr);
            EXPECT_FALSE (direct.isForwarded());        // a lender's frames are never written
            EXPECT_EQ (adding, before > step.start);    // frames no writer reached are written

            // When not adding, the frames may hold anything from before, so they are overwritten
            // rather than summed.
            for (int i = 0; i < step.length; ++i)
                to[i] = adding ? SSE2Frame { to[i].right + frames[i].right, to[i].left + frames[i].left } : frames[i];

            // The loop below reads both buffers up to this count, so a difference has to end the
            // test here.
            ASSERT_EQ (direct.getWriteCount(), added.getWriteCount());

            for (int i = 0; i < added.getWriteCount(); ++i)
            {
                EXPECT_EQ (direct.current()[i].left, added.current()[i].left) << "frame " << i;
                EXPECT_EQ (direct.current()[i].right, added.current()[i].right) << "frame " << i;
            }
        }

        EXPECT_EQ (lender[0].left, 0.0625);                 // the lender kept its frames
        bool adding = false;
        // Frames 10 to 16 would need a seventeenth frame in a block of 16. A start before the
        // block is turned down in the same way.
        EXPECT_EQ (direct.framesToMixAt (10, 7, adding), nullptr);  // beyond the block: no frames
        EXPECT_EQ (direct.framesToMixAt (-1, 2, adding), nullptr);
    }
}

TEST (LatencyDelayLine, DelaysByItsLengthAcrossBlocksOfAnySize)
{
    // Length 0 has to pass the signal straight through, and 100 is longer than any block fed in,
    // so the impulse must wait across several calls.
    for (int length : { 0, 1, 7, 100 })
    {
        SCOPED_TRACE (length);
        LatencyDelayLine line (length);
        SSE2Buffer impulse (300);
        impulse[0] = { 0.5, 1.0 };

        // One round of the lengths is 107 frames. After two rounds, 13, 1 and 64 bring the
        // position to 292, the empty block leaves it there, and the last block is cut from 29 to
        // 8.
        const auto output = tarq::test::renderInBlocks (impulse, { 13, 1, 64, 0, 29 },
            [&line] (SSE2Buffer& in, SSE2Buffer& out)
            {
                // The line works in place, so its result is copied on to the output buffer that
                // the helper collects.
                line.process (in, in.getSize());
                out.setSize (in.getSize());
                std::copy (in.getFrames(), in.getFrames() + in.getSize(), out.getFrames());
            });

        for (int i = 0; i < output.getSize(); ++i)
        {
            EXPECT_EQ (output[i].left, i == length ? 1.0 : 0.0) << i;
            EXPECT_EQ (output[i].right, i == length ? 0.5 : 0.0) << i;
        }
    }
}

TEST (LatencyDelayLine, ANonFiniteNumberThatGoesInNeverComesOut)
{
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        // The bad frame goes in at index 3 and would come out 16 frames later, at index 3 of the
        // second block read below. Four blocks of 8 cover the whole delay twice, so a value fed
        // back into the ring would show as well.
        LatencyDelayLine line (16);
        SSE2Buffer block (8);
        block[3] = { bad, 1.0 };
        line.process (block, 8);

        for (int b = 0; b < 4; ++b)
        {
            SSE2Buffer next (8);
            line.process (next, 8);

            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE (std::isfinite (next[i].right) && std::isfinite (next[i].left)) << b << ", " << i;
        }
    }
}

TEST (LatencyDelayLine, ASwappedInLineStartsSilentAndTheOldOneLeavesWithItsContents)
{
    LatencyDelayLine inUse (4);
    SSE2Buffer block (4);
    block[0] = { 1.0, 1.0 };
    inUse.process (block, 4);                        // the impulse now waits in the ring

    LatencyDelayLine prepared (2);
    // The exchange hands the old ring, impulse included, to the local variable, which frees it
    // only at the end of the test, outside the processing whose allocations are counted.
    inUse.swapWith (prepared);
    EXPECT_EQ (inUse.getLength(), 2);
    EXPECT_EQ (prepared.getLength(), 4);

    // Six frames outlast both delays. Had the old contents stayed, the impulse would come out at
    // the first of them.
    SSE2Buffer silence (6);
    tarq::test::ScopedAllocationCounter allocations;
    inUse.process (silence, 6);
    EXPECT_EQ (allocations.getCount(), 0);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (silence[i].left, 0.0);
}
