// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/BufferQue.h"
#include "Tarqlib/routing/SSE2Buffer.h"
#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using tarq::routing::BufferQue;
using tarq::routing::SSE2Buffer;

TEST (SSE2Buffer, FramesAreAlignedAndCarryTheRightChannelFirst)
{
    for (int n : { 1, 3, 16, 1000 })
    {
        SCOPED_TRACE (n);
        SSE2Buffer b (n);
        // Two doubles fill one 16-byte SSE2 register, and aligned loads and stores need addresses
        // that are multiples of 16.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (b.getFrames()) % 16, 0u);
        EXPECT_EQ (b[n - 1].left, 0.0);             // made zeroed
    }

    // These samples are exact in binary, so they survive the trip from float to double and back,
    // and the checks can ask for equality.
    const float left[] = { 0.25f, -1.0f };
    const float right[] = { 0.75f, 0.5f };
    SSE2Buffer b;
    b.copyFromChannels (left, right, 2);
    ASSERT_EQ (b.getSize(), 2);

    // Reading the storage as plain doubles checks the order in memory itself, independent of the
    // frame's member names.
    const auto* raw = reinterpret_cast<const double*> (b.getFrames());
    EXPECT_EQ (raw[0], 0.75);                       // frame 0 is (R, L)
    EXPECT_EQ (raw[1], 0.25);
    EXPECT_EQ (raw[2], 0.5);
    EXPECT_EQ (raw[3], -1.0);

    // The right array starts at 1, so a copy that added instead of overwriting would give 1.75 for
    // its first sample.
    float l[2] = {}, r[2] = { 1.0f, 1.0f };
    b.copyToChannels (l, r, 2);
    EXPECT_EQ (l[1], -1.0f);
    EXPECT_EQ (r[0], 0.75f);

    // The channels still hold the copied samples, so adding doubles them: 0.25 becomes 0.5 on the
    // left, 0.5 becomes 1.0 on the right.
    b.addToChannels (l, r, 2);
    EXPECT_EQ (l[0], 0.5f);
    EXPECT_EQ (r[1], 1.0f);
}

TEST (SSE2Buffer, SmallerSizesKeepTheStorageLargerOnesReplaceIt)
{
    SSE2Buffer b (64);
    const auto* storage = b.getFrames();

    b.setSize (10);
    EXPECT_EQ (b.getSize(), 10);
    EXPECT_EQ (b.getCapacity(), 64);
    EXPECT_EQ (b.getFrames(), storage);
    // Frames up to the capacity can be taken back without new storage. One frame more is refused,
    // and the refused call leaves the size at 64.
    EXPECT_TRUE (b.setSizeWithinCapacity (64));
    EXPECT_FALSE (b.setSizeWithinCapacity (65));
    EXPECT_EQ (b.getSize(), 64);

    b.setSize (65);
    EXPECT_EQ (b.getCapacity(), 65);

    // The frame is written after the growth to 65, since growing by setSize() replaces the
    // storage. With the size then cut to 4, it is the last frame in use that reserve() has to
    // carry over.
    b[3] = { 1.0, 2.0 };
    b.setSize (4);
    b.reserve (500);                                // a reserve keeps the frames in use
    EXPECT_EQ (b.getSize(), 4);
    EXPECT_EQ (b[3].left, 2.0);
}

TEST (SSE2Buffer, SwappingExchangesStorageWithoutCopying)
{
    // Different sizes make it visible that size and capacity travel with the storage.
    SSE2Buffer a (8), b (32);
    a[0] = { 1.0, 1.0 };
    const auto* storageA = a.getFrames();
    const auto* storageB = b.getFrames();

    a.swapWith (b);
    EXPECT_EQ (a.getFrames(), storageB);
    EXPECT_EQ (b.getFrames(), storageA);
    EXPECT_EQ (a.getSize(), 32);
    EXPECT_EQ (b.getCapacity(), 8);
    EXPECT_EQ (b[0].right, 1.0);
}

TEST (BufferQue, QueuesInArrivalOrderWithinItsPool)
{
    BufferQue<SSE2Buffer> que;
    EXPECT_FALSE (que.hasBuffers());
    EXPECT_EQ (que.getFirst(), nullptr);
    EXPECT_EQ (que.pop(), nullptr);

    // Adding a buffer puts it in the pool without queuing it, which is why both can still be
    // pushed below. The first reference stays in use after the second buffer is added, so growing
    // the pool must not move its buffers.
    auto& first = que.addBuffer (128);
    auto& second = que.addBuffer (128);
    EXPECT_EQ (first.getSize(), 128);
    EXPECT_EQ (que.getNumPooledBuffers(), 2);

    // The buffers are pushed against their pool order, so that arrival order and pool order cannot
    // be confused.
    EXPECT_TRUE (que.push (second));
    EXPECT_TRUE (que.push (first));
    EXPECT_FALSE (que.push (first));                // more than the pool holds
    EXPECT_TRUE (que.hasBuffers());

    EXPECT_EQ (que.getFirst(), &second);            // stays queued
    EXPECT_EQ (que.getNumQueued(), 2);
    EXPECT_EQ (que.pop(), &second);
    EXPECT_EQ (que.pop(), &first);
    EXPECT_FALSE (que.hasBuffers());

    que.push (first);
    {
        // A juce::CriticalSection is re-entrant, so the thread holding it can call queue methods
        // that take the same lock.
        const juce::ScopedLock sl (que.getLock());  // held across several accesses
        que.clear();
    }
    EXPECT_EQ (que.getNumQueued(), 0);
    // Clearing empties the queue but leaves the buffers in the pool, ready to be pushed again.
    EXPECT_EQ (que.getNumPooledBuffers(), 2);
}

TEST (SSE2Math, EveryInfinityOrNaNAnywhereIsFoundAndEveryFiniteBlockPasses)
{
    using tarq::routing::sse2::isFinite;
    // 37 is nine groups of four and one single frame, so both the grouped part and the rest get a
    // bad value in the loop below.
    constexpr int n = 37;      // four frames at a time and a rest
    tarq::routing::SSE2Buffer block (n);

    // The finite values are the awkward ones: the largest double, denormals and negative zero. Two
    // of the largest doubles add up to infinity, so a check that summed the block would reject it
    // wrongly.
    const auto fillFinite = [&block]
    {
        for (int i = 0; i < n; ++i)
            block[i] = { i % 3 == 0 ? std::numeric_limits<double>::max() : -1.0e-310 * i,
                         i % 2 == 0 ? -0.0 : std::numeric_limits<double>::denorm_min() };
    };

    fillFinite();
    EXPECT_TRUE (isFinite (block.getFrames(), n));
    EXPECT_TRUE (isFinite (block.getFrames(), 0));

    for (const double bad : { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN() })
    {
        for (int i = 0; i < n; ++i)
        {
            // Lane 0 is the right channel, the first double of the frame.
            for (int lane = 0; lane < 2; ++lane)
            {
                SCOPED_TRACE (juce::String (bad) + " at frame " + juce::String (i) + " lane " + juce::String (lane));
                // Refilling removes the bad value of the previous round, so exactly one lane of
                // one frame is not finite.
                fillFinite();
                (lane == 0 ? block[i].right : block[i].left) = bad;
                EXPECT_FALSE (isFinite (block.getFrames(), n));
                // A length of i ends just before the bad frame and i + 1 ends on it. The pair
                // shows that neither a frame past the length is judged nor the last one missed.
                EXPECT_TRUE (isFinite (block.getFrames(), i));
                EXPECT_FALSE (isFinite (block.getFrames(), i + 1));
            }
        }
    }
}
