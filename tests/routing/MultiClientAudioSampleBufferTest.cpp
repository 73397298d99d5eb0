// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/MultiClientAudioSampleBuffer.h"
#include "Tarqlib/routing/OverSampledBuffer.h"

#include "RoutingTestHelpers.h"

#include <gtest/gtest.h>

using tarq::routing::MultiClientAudioSampleBuffer;
using tarq::routing::OverSampledBuffer;

// Checks the channel buffer that several writers share, and the oversampling buffer built around
// it. A channel record keeps its own storage with a capacity, next to the length and pointer in
// use, so a block can shrink, grow back or point at foreign memory without losing the storage.
// Write counts tell which channels hold sound in the current block. Sizes are reserved up front,
// after which changes within them must not allocate.
TEST (MultiClientAudioSampleBuffer, StartsWithOneEmptyChannel)
{
    MultiClientAudioSampleBuffer<float> b;
    EXPECT_EQ (b.getNumChannels(), 1);
    EXPECT_EQ (b.getNumSamples(), 0);
    ASSERT_EQ (b.getNumChannelRecords(), 1);
    EXPECT_EQ (b.getChannel (0).capacity, 0);
    EXPECT_EQ (b.getChannel (0).length, 0);
    // The last index is the length minus 1 held as a float, so an empty channel has -1.
    EXPECT_EQ (b.getChannel (0).lastIndex, -1.0f);
    EXPECT_EQ (b.getChannel (0).storage, nullptr);
}

TEST (MultiClientAudioSampleBuffer, RecordsAndStorageOnlyGrow)
{
    MultiClientAudioSampleBuffer<float> b;
    b.setSize (2, 512);
    ASSERT_EQ (b.getNumChannelRecords(), 2);
    // Kept to show later that shrinking to one channel leaves the second one's storage in place.
    const float* second = b.getChannel (1).storage.get();

    b.setSize (1, 256);
    EXPECT_EQ (b.getNumChannels(), 1);
    EXPECT_EQ (b.getNumSamples(), 256);
    ASSERT_EQ (b.getNumChannelRecords(), 2);

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        EXPECT_EQ (b.getChannel (ch).capacity, 512);
        EXPECT_NE (b.getChannel (ch).storage, nullptr);
    }

    EXPECT_EQ (b.getChannel (0).length, 256);
    EXPECT_EQ (b.getChannel (0).lastIndex, 255.0f);
    EXPECT_EQ (b.getChannel (1).storage.get(), second);     // untouched beyond the channels in use
    // The second channel is out of use after the shrink, so it keeps the length of 512 from the
    // first size.
    EXPECT_EQ (b.getChannel (1).length, 512);

    b.setSize (2, 1024);                                    // a larger block replaces the storage
    EXPECT_EQ (b.getChannel (1).capacity, 1024);
    EXPECT_EQ (b.getWritePointer (1), b.getChannel (1).storage.get());
}

// Pointing a channel at foreign memory changes its pointer and length only; the capacity still
// describes the channel's own storage. The next setSize binds that storage again, even when the
// size asked for is the same as before.
TEST (MultiClientAudioSampleBuffer, ForeignChannelKeepsItsStorageUntilTheNextSize)
{
    MultiClientAudioSampleBuffer<float> b;
    b.setSize (2, 64);
    const float* own = b.getChannel (0).storage.get();
    float host[32] = {};

    b.pointChannelAt (0, host, 32);
    EXPECT_EQ (b.getWritePointer (0), host);
    // The pointer array has to follow as well, or code that takes all channels at once would write
    // to the old place.
    EXPECT_EQ (b.getArrayOfWritePointers()[0], host);
    EXPECT_EQ (b.getChannel (0).length, 32);
    EXPECT_EQ (b.getChannel (0).capacity, 64);
    EXPECT_EQ (b.getChannel (0).storage.get(), own);

    b.setSize (2, 64);
    EXPECT_EQ (b.getWritePointer (0), own);
    EXPECT_EQ (b.getArrayOfWritePointers()[0], own);
    EXPECT_EQ (b.getChannel (0).length, 64);
}

TEST (MultiClientAudioSampleBuffer, UnwrittenChannelsReadAsSilence)
{
    MultiClientAudioSampleBuffer<float> b;
    b.setSize (3, 16);

    for (int ch = 0; ch < 3; ++ch)
        std::fill (b.getWritePointer (ch), b.getWritePointer (ch) + 16, 0.5f);

    // Writers report their writes themselves: filling the samples above left the counts at zero.
    // Channels 0 and 2 are therefore silenced although they hold 0.5, and channel 1 keeps its
    // samples.
    b.countWrite (1);
    b.countWrite (1);
    EXPECT_EQ (b.getWriteCount (1), 2);

    b.silenceUnwrittenChannels();
    EXPECT_EQ (b.getReadPointer (0)[15], 0.0f);
    EXPECT_EQ (b.getReadPointer (1)[15], 0.5f);
    EXPECT_EQ (b.getReadPointer (2)[0], 0.0f);

    b.clearWriteCounts();
    EXPECT_EQ (b.getWriteCount (1), 0);
}

TEST (MultiClientAudioSampleBuffer, ReservedSizesFitWithoutAllocating)
{
    MultiClientAudioSampleBuffer<float> b;
    b.setSize (1, 8);
    b.getWritePointer (0)[7] = 3.0f;
    b.reserve (2, 512);
    EXPECT_EQ (b.getReadPointer (0)[7], 3.0f);      // the block in use survives a reserve
    EXPECT_EQ (b.getNumSamples(), 8);

    // Counting starts after reserve, which is the call that may allocate.
    tarq::test::ScopedAllocationCounter allocations;
    EXPECT_TRUE (b.setSizeWithinCapacity (2, 512));
    b.setSize (2, 300);
    // Three channels of 600 don't fit, so the call answers false, yet it still sets the largest
    // size that does. That is why the checks below find 2 channels of 512 and not the 300 set just
    // before.
    EXPECT_FALSE (b.setSizeWithinCapacity (3, 600));
    EXPECT_EQ (allocations.getCount(), 0);

    EXPECT_EQ (b.getNumChannels(), 2);
    EXPECT_EQ (b.getNumSamples(), 512);
    EXPECT_EQ (b.getChannel (1).length, 512);
}

TEST (OverSampledBuffer, PrepareSizesEveryPart)
{
    OverSampledBuffer b;
    EXPECT_EQ (b.getFactor(), 1);
    EXPECT_EQ (b.getScratch (0).getNumChannels(), 1);
    EXPECT_EQ (b.getScratch (1).getNumSamples(), 0);
    EXPECT_EQ (b.getNumPairBlocks(), 0);

    // Four channels make two stereo pairs. The oversampled parts hold 128 * 8 = 1024 samples, the
    // base blocks the plain 128.
    b.prepare (4, 128, 8);
    EXPECT_EQ (b.getFactor(), 8);
    EXPECT_EQ (b.getNumChannelRecords(), 4);
    EXPECT_EQ (b.getChannel (3).capacity, 1024);
    EXPECT_EQ (b.getScratch (1).getNumSamples(), 1024);
    ASSERT_EQ (b.getNumPairBlocks(), 2);
    EXPECT_EQ (b.getOversampledBlock (1).getCapacity(), 1024);
    EXPECT_EQ (b.getBaseBlock (1).getCapacity(), 128);

    // This size needs only 64 * 2 = 128 samples and one pair, but the larger parts stay, so going
    // back up needs no new memory.
    b.prepare (2, 64, 2);                           // smaller: nothing shrinks
    EXPECT_EQ (b.getFactor(), 2);
    EXPECT_EQ (b.getChannel (3).capacity, 1024);
    EXPECT_EQ (b.getNumPairBlocks(), 2);
}
