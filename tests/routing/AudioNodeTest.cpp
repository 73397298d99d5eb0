// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/AudioNode.h"

#include "routing/RoutingNodeTestTypes.h"
#include "routing/RoutingTestHelpers.h"

#include <gtest/gtest.h>

using tarq::routing::AudioPort;
using tarq::routing::NodePort;
using tarq::test::ScopedAllocationCounter;
using tarq::test::TestAudioNode;

namespace
{
    /** Fills a port channel with a ramp of stale values, as a previous block would leave it. */
    void fillStale (AudioPort& port, int channel, float start)
    {
        // Writes through the pointer without calling countWrite, so the samples are there but the
        // port does not count them as written. With start 100 and five samples the channel holds
        // 100 to 104.
        auto& channels = port.getChannels();

        for (int s = 0; s < channels.getChannel (channel).length; ++s)
            channels.getWritePointer (channel)[s] = start + (float) s;
    }
}

TEST (AudioNode, UnwrittenInputChannelsAreSilentAndWrittenOnesKeepTheirSamples)
{
    struct Case { const char* name; bool writeLeft, writeRight; };

    // The cases go through all four combinations, since silence is decided for each channel on its
    // own: a write to the left must not let stale samples on the right through.
    for (auto c : { Case { "none written", false, false }, Case { "left written", true, false },
                    Case { "right written", false, true }, Case { "both written", true, true } })
    {
        SCOPED_TRACE (c.name);
        constexpr int n = 5;
        TestAudioNode node ("node");
        auto& in = *node.audioInputs.front();
        in.getChannels().setSize (2, n);

        node.prepareBlock (n);  // forgets the writes of the block before
        fillStale (in, 0, 100.0f);
        fillStale (in, 1, 200.0f);

        if (c.writeLeft)
            in.getChannels().countWrite (0);

        if (c.writeRight)
            in.getChannels().countWrite (1);

        // The order before this matters: prepareBlock resets the write counts, so countWrite has
        // to follow it to count for this block.
        node.renderBlock();
        ASSERT_EQ (node.seenInput.size(), 2 * n);

        // seenInput holds the channels one after the other: with n = 5 the left one is at 0 to 4
        // and the right one at 5 to 9.
        for (int s = 0; s < n; ++s)
        {
            EXPECT_EQ (node.seenInput[s], c.writeLeft ? 100.0f + (float) s : 0.0f);
            EXPECT_EQ (node.seenInput[n + s], c.writeRight ? 200.0f + (float) s : 0.0f);
        }
    }
}

TEST (AudioNode, WritesOfTheBlockBeforeDoNotCount)
{
    TestAudioNode node ("node");
    auto& in = *node.audioInputs.front();
    in.getChannels().setSize (2, 4);
    // Here the writes are counted before prepareBlock, so they belong to the block before and the
    // ramps must come out as silence.
    in.getChannels().countWrite (0);
    in.getChannels().countWrite (1);
    fillStale (in, 0, 1.0f);
    fillStale (in, 1, 1.0f);

    node.prepareBlock (4);
    node.renderBlock();

    for (auto sample : node.seenInput)
        EXPECT_EQ (sample, 0.0f);
}

TEST (AudioNode, MidiInputWithoutAWriteIsEmptyAndAWrittenOneKeepsItsEvents)
{
    for (bool written : { false, true })
    {
        SCOPED_TRACE (written ? "written" : "not written");
        TestAudioNode node ("node");
        auto& midi = *node.midiInputs.front();
        // This event stays in the buffer, as prepareBlock resets the count but does not clear the
        // events. A counted write therefore gives 2, this note-on and the later note-off; without
        // one the node sees 0.
        midi.getEvents().addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        midi.countWrite();

        node.prepareBlock (32);
        EXPECT_EQ (midi.getWriteCount(), 0);
        midi.getEvents().addEvent (juce::MidiMessage::noteOff (1, 60), 3);

        if (written)
            midi.countWrite();

        node.renderBlock();
        EXPECT_EQ (node.seenMidiEvents, written ? 2 : 0);
    }
}

TEST (AudioNode, PrepareBlockSizesOutputsAndRenderCountsDown)
{
    TestAudioNode source ("source"), node ("node");
    node.feedFrom (source);
    auto& out = node.audioOutputs.front()->getChannels();
    // Only 8 samples are reserved, so a block of 100 leaves the output at 8 while the node still
    // reports a block size of 100.
    out.setSize (3, 8);
    out.countWrite (2);

    // Never past what was reserved: a longer block is cut, and nothing allocates.
    {
        const ScopedAllocationCounter allocations;
        node.prepareBlock (100);
        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_EQ (node.getCurrentBlockSize(), 100);
    EXPECT_EQ (out.getNumChannels(), 3);  // its own channel count
    EXPECT_EQ (out.getNumSamples(), 8);
    // Counts a write again, so that the next prepareBlock has something to reset.
    out.countWrite (2);

    // With room reserved first, the same block gets its full 100 samples.
    node.reserveBlockSize (100);
    node.prepareBlock (100);
    EXPECT_EQ (out.getNumSamples(), 100);
    EXPECT_EQ (out.getWriteCount (2), 0);
    EXPECT_EQ (node.getPendingCount(), 1);

    // The node waits for one source. Rendering it takes the node from 1 to 0, ready to run, and
    // the source itself from 0 to -1, which marks it as done.
    source.prepareBlock (100);
    source.renderBlock();
    EXPECT_EQ (source.getPendingCount(), -1);
    EXPECT_EQ (node.getPendingCount(), 0);

    node.renderBlock();
    // The count is still 0 during processing, so the step to -1 comes after it.
    EXPECT_EQ (node.pendingWhenProcessed, 0);
    EXPECT_EQ (node.getPendingCount(), -1);
    EXPECT_EQ (out.getWriteCount (0), 1);
}

TEST (AudioNode, BlocksWithinTheReservedSizeAllocateNothing)
{
    TestAudioNode node ("node");
    node.audioInputs.front()->getChannels().setSize (2, 0);
    // All reserving is done before the counter starts. The 1024 values for seenInput are two
    // channels of the largest block, 512.
    node.reserveBlockSize (512);
    node.midiInputs.front()->getEvents().ensureSize (256);
    node.seenInput.ensureStorageAllocated (1024);

    ScopedAllocationCounter allocations;

    // The sizes shrink, reach zero and grow back to 512, so a buffer that gave up its memory for a
    // small block would have to allocate again.
    for (int n : { 512, 1, 333, 0, 512, 64 })
    {
        node.prepareBlock (n);
        node.audioInputs.front()->getChannels().setSizeWithinCapacity (2, n);
        node.midiInputs.front()->getEvents().addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        node.renderBlock();
    }

    EXPECT_EQ (allocations.getCount(), 0);
}

TEST (AudioNode, ZeroLengthBlockRendersWithoutTouchingSamples)
{
    TestAudioNode node ("node");
    // Even an empty block has to run the processing once, though there are no samples to pass on.
    node.prepareBlock (0);
    node.renderBlock();
    EXPECT_EQ (node.processCount, 1);
    EXPECT_TRUE (node.seenInput.isEmpty());
}
