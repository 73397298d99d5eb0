// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTestProduct.h"
#include "StudioTestProduct.h"

#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/routing/AudioNode.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarq;

namespace
{
    // Sends whole host blocks through TarqStudioFrame::processBlock and checks what comes back in
    // the same audio and MIDI buffers. StudioFrame pairs a frame with a plain test product for the
    // first test; the later tests use test::Studio, whose product has a node that records what it
    // is given. A test sets the node up, prepares, processes, then reads the node's records.
    // Because the buffer carries input in and output out, the numbers tell the cases apart: 1 and
    // 2 are the host's own left and right input, 0.5 and 1.5 are what the node writes, and 0 is
    // silence.
    struct StudioFrame
    {
        // Members are built before this body runs, so the product receives a finished frame.
        StudioFrame()   { product = new test::FrameTestProduct (frame); }

        /** Enables output buses until the frame has the given number of output channels. */
        void useOutputChannels (int numOutputs)
        {
            // The layout is edited as a copy and handed over in one call, so the frame judges the
            // complete set of buses at once.
            auto layout = frame.getBusesLayout();

            // Works for even channel counts only. With 8, buses 0 to 3 become stereo (0, 2, 4 and
            // 6 are below 8) and later ones are disabled; with 3, two stereo buses would give 4
            // channels and the count check would fail.
            for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
                layout.outputBuses.getReference (bus) = bus * 2 < numOutputs ? juce::AudioChannelSet::stereo()
                                                                            : juce::AudioChannelSet::disabled();
            // A failed ASSERT leaves this helper only; the calling test is marked as failed but
            // runs on.
            ASSERT_TRUE (frame.setBusesLayout (layout));
            ASSERT_EQ (frame.getTotalNumOutputChannels(), numOutputs);
        }

        void prepare (double rate, int block)
        {
            // Calling prepareToPlay directly does not store the rate and block size in the
            // juce::AudioProcessor, so they are set first for code that asks the processor for
            // them while preparing.
            frame.setRateAndBufferSizeDetails (rate, block);
            frame.prepareToPlay (rate, block);
        }

        frame::TarqStudioFrame frame;
        test::FrameTestProduct* product;
    };

    /** A host buffer whose every sample says which channel and frame it is. */
    juce::AudioBuffer<float> makeTaggedBuffer (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);

        // Channel 2, frame 5 holds 3.005. Tags stay distinct below 1000 samples, where frame 1000
        // would reach the next channel's first value. No tag is zero, so a cleared channel cannot
        // be mistaken for a kept one.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (float) (c + 1) + (float) i / 1000.0f);

        return buffer;
    }

    juce::MidiBuffer makeMidi()
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 40);
        return midi;
    }

    bool sameMidi (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
    {
        if (a.getNumEvents() != b.getNumEvents())
            return false;

        // The equal counts checked above let ib advance once per event of a without passing the
        // end of b.
        auto ib = b.begin();

        for (const auto metadata : a)
        {
            const auto other = *ib++;

            // Messages are compared by their description text, so a match means the same position
            // and the same readable content.
            if (metadata.samplePosition != other.samplePosition
                || metadata.getMessage().getDescription() != other.getMessage().getDescription())
                return false;
        }

        return true;
    }
}

TEST (TarqStudioFrame, IgnoredBlocksKeepHostInputAndMidiAndClearOutputOnlyChannels)
{
    // Three of the four combinations; prepared with power on is the one that renders, so it is not
    // listed.
    struct Case { const char* name; bool prepared; bool powerOn; };

    for (auto c : { Case { "power off", true, false }, Case { "not prepared", false, true },
                    Case { "neither", false, false } })
    {
        SCOPED_TRACE (c.name);
        StudioFrame f;
        f.useOutputChannels (8);

        if (c.prepared)
            f.prepare (44100.0, 64);

        f.frame.setBypassed (! c.powerOn);

        auto buffer = makeTaggedBuffer (8, 64);
        // Processing happens in place, so the expected audio and MIDI have to be copied before the
        // call.
        const auto original = buffer;
        auto midi = makeMidi();
        const auto originalMidi = midi;

        f.frame.processBlock (buffer, midi);

        // Exact equality, because an ignored block must do no arithmetic on the input. Only the
        // first two channels count as input here, although the buffer has eight.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));

        // These channels went in with tags from 3 upwards, so a magnitude of zero proves they were
        // cleared.
        for (int channel = 2; channel < 8; ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, 64), 0.0f) << "channel " << channel;

        EXPECT_TRUE (sameMidi (midi, originalMidi));
    }
}

//==============================================================================
using test::Studio;
using test::makeStereoHostBlock;

TEST (TarqStudioFrame, AStereoHostFeedsThirtyTwoInputChannels)
{
    Studio s (32);
    s.prepare (44100.0, 128);
    EXPECT_EQ (s.frame.getRoutingWeb().getRootNode(), &s.product->node);

    auto buffer = makeStereoHostBlock (128);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    // Fatal checks, since the lines below index 32 entries of seen.
    ASSERT_EQ (s.product->node.processCount, 1);
    ASSERT_EQ (s.product->node.seen.size(), 32);
    EXPECT_EQ (s.product->node.seen[0], 1.0f);

    // Host left reaches port channel 0 alone; host right fills the remaining 31.
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ (s.product->node.seen[i], 2.0f) << "port channel " << i;

    // Nothing rendered: the host's input went out as it came.
    EXPECT_EQ (buffer.getSample (0, 127), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 0), 2.0f);
}

TEST (TarqStudioFrame, APortChannelNobodyWroteIsSilentOnItsHostChannel)
{
    Studio s (32);
    s.prepare (48000.0, 64);
    // Only port channel 0 gets written. That is enough to make host channel 1 silent instead of
    // returning its input of 2.0, unlike the test above, where the node wrote nothing and the
    // input passed through.
    s.product->node.channelsToWrite.add (0);

    // One preparation for 64 frames serves all three sizes, so shorter blocks must not bring back
    // samples of the longer one before.
    for (int n : { 64, 17, 1 })
    {
        SCOPED_TRACE (n);
        auto buffer = makeStereoHostBlock (n);
        juce::MidiBuffer midi;
        s.frame.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getMagnitude (0, 0, n), 0.5f);
        // A lowest value of 0.5 together with a largest magnitude of 0.5 means that the whole
        // block is 0.5.
        EXPECT_EQ (buffer.findMinMax (0, 0, n).getStart(), 0.5f);
        EXPECT_EQ (buffer.getMagnitude (1, 0, n), 0.0f);
    }
}

TEST (TarqStudioFrame, TheHostMidiIsSwappedThroughTheWebAndEmptyAfterwards)
{
    for (bool withMidiOut : { false, true })
    {
        SCOPED_TRACE (withMidiOut ? "with a MIDI output port" : "without a MIDI output port");
        Studio s (2, withMidiOut);
        s.product->node.echoMidi = withMidiOut;
        s.prepare (44100.0, 64);

        auto buffer = makeStereoHostBlock (64);
        auto midi = makeMidi();
        s.frame.processBlock (buffer, midi);

        EXPECT_EQ (s.product->node.midiSeen, 2);

        if (withMidiOut)
        {
            // Two notes went in and one controller comes out, so this is the node's echo and not
            // the host's own events returned.
            ASSERT_EQ (midi.getNumEvents(), 1);
            EXPECT_TRUE ((*midi.begin()).getMessage().isControllerOfType (7));
        }
        else
        {
            // Without an output port the host still must not get its input notes back.
            EXPECT_TRUE (midi.isEmpty());
        }

        // The next block's input port holds only that block's events.
        juce::MidiBuffer empty;
        s.frame.processBlock (buffer, empty);
        EXPECT_EQ (s.product->node.midiSeen, 0);
    }
}

TEST (TarqStudioFrameThreads, TheBlockRunsUnderTheProcessorLockWithDenormalsOff)
{
    Studio s (2);
    s.prepare (44100.0, 32);
    // Set before the block, because the node looks at the lock while it is being processed.
    s.product->node.checkLock = &s.frame.getLock();

    auto buffer = makeStereoHostBlock (32);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    // The two flags below are recorded by the node as it runs, so they say something only if it
    // ran.
    EXPECT_EQ (s.product->node.processCount, 1);
    EXPECT_FALSE (s.product->node.lockWasFree);
    EXPECT_TRUE (s.product->node.denormalsWereOff);
}

TEST (TarqStudioFrame, PowerOffAndUnpreparedBlocksDoNotTouchTheWeb)
{
    Studio s (2);
    auto buffer = makeStereoHostBlock (32);
    auto midi = makeMidi();

    // Not prepared yet. The same buffers are used again for the bypassed block, so the two MIDI
    // events have to survive both calls.
    s.frame.processBlock (buffer, midi);
    EXPECT_EQ (s.product->node.processCount, 0);
    EXPECT_EQ (midi.getNumEvents(), 2);

    s.prepare (44100.0, 32);
    s.frame.setBypassed (true);
    s.frame.processBlock (buffer, midi);
    EXPECT_EQ (s.product->node.processCount, 0);
    EXPECT_EQ (midi.getNumEvents(), 2);
    EXPECT_EQ (buffer.getSample (1, 5), 2.0f);
}

TEST (TarqStudioFrame, OddHostBuffersNeitherCrashNorLeaveGarbage)
{
    Studio s (32);
    s.prepare (44100.0, 64);

    // No channels at all: nothing to map.
    juce::AudioBuffer<float> none (0, 64);
    juce::MidiBuffer midi;
    // The node still runs when the host has no channels, hence a count of 1.
    s.frame.processBlock (none, midi);
    EXPECT_EQ (s.product->node.processCount, 1);

    // No samples.
    auto empty = makeStereoHostBlock (0);
    s.frame.processBlock (empty, midi);
    EXPECT_EQ (s.product->node.processCount, 2);

    // More samples than prepared: the whole block still comes back, nothing stale in it.
    s.product->node.channelsToWrite.add (0);
    // 100 frames against 64 prepared: a pass of 64 and one of 36.
    auto large = makeStereoHostBlock (100);
    s.frame.processBlock (large, midi);
    EXPECT_EQ (large.findMinMax (0, 0, 100), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (large.getMagnitude (1, 0, 100), 0.0f);
}

TEST (TarqStudioFrame, HostBlocksOfOneToFourThousandFramesAllocateNothingAndWaitForNoLock)
{
    // Prepared for 512: longer blocks are rendered in passes, MIDI is copied into and out of the
    // buffers reserved when preparing, and the host's MIDI buffer keeps its own room.
    Studio s (32, true);
    s.prepare (44100.0, 512);
    s.product->node.channelsToWrite.addArray ({ 0, 1 });
    s.product->node.echoMidi = true;

    // Room for the longest block is taken here, before the allocation counters exist.
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (bool withMidi : { false, true })
    {
        // The sizes sit on and around 256, 512 and their multiples, where the number of passes
        // changes.
        for (int n : { 1, 2, 3, 17, 64, 255, 256, 257, 511, 512, 513, 1000, 2047, 2048, 4095, 4096 })
        {
            SCOPED_TRACE (testing::Message() << n << " frames" << (withMidi ? " with MIDI" : ""));
            // The last argument tells setSize to keep the existing memory when it is large enough,
            // so the buffer shrinks and grows within its 4096 frames.
            buffer.setSize (2, n, false, false, true);
            midi.clear();

            // Tiny blocks give duplicates: with n = 1 all four events land on frame 0, with n = 2
            // they land on 0, 0, 1 and 1.
            if (withMidi)
                for (int position : { 0, n / 3, n / 2, n - 1 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, 40 + position % 12, 0.5f), position);

            // One Studio serves all sizes and its count keeps growing, so the difference is what
            // matters.
            const auto blocksBefore = s.product->node.processCount;
            // The counters start after the buffers are set up, so that work is not charged to
            // processBlock.
            const test::ScopedAllocationCounter allocations;
            const test::ScopedLockWaitCounter waits;
            s.frame.processBlock (buffer, midi);

            EXPECT_EQ (allocations.getCount(), 0);
            EXPECT_EQ (waits.getCount(), 0);
            // Division rounded up: 512 frames give 1 pass, 513 give 2 and 4096 give 8.
            EXPECT_EQ (s.product->node.processCount - blocksBefore, (n + 511) / 512);
            EXPECT_EQ (buffer.findMinMax (0, 0, n), juce::Range<float> (0.5f, 0.5f));
            EXPECT_EQ (midi.getNumEvents(), (n + 511) / 512);     // one echo per pass
        }
    }

    EXPECT_EQ (s.frame.getDroppedMidiEventCount(), 0);
    // A counter unable to see waits would also report zero, so its availability is checked too.
    EXPECT_TRUE (test::ScopedLockWaitCounter::isAvailable());
}

TEST (TarqStudioFrame, LongHostBlocksRenderInPassesOfThePreparedSizeEachWithItsMidi)
{
    Studio s (2);
    s.prepare (48000.0, 256);
    s.product->node.channelsToWrite.addArray ({ 0, 1 });

    auto buffer = makeStereoHostBlock (1000);
    juce::MidiBuffer midi;

    // Chosen around the pass borders at 256, 512 and 768: 767 is the last frame of the third pass
    // and 768 the first of the fourth.
    for (int position : { 10, 300, 767, 768, 999 })
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), position);

    s.frame.processBlock (buffer, midi);

    EXPECT_EQ (s.product->node.blockSizes, (juce::Array<int> { 256, 256, 256, 232 }));
    // Each point is the pass, counted from 1, and the position within it: 300 - 256 = 44 in pass
    // 2, 767 - 512 = 255 in pass 3, 999 - 768 = 231 in pass 4.
    EXPECT_EQ (s.product->node.midiPositions, (juce::Array<juce::Point<int>> { juce::Point<int> (1, 10), juce::Point<int> (2, 44),
                                                                              juce::Point<int> (3, 255), juce::Point<int> (4, 0),
                                                                              juce::Point<int> (4, 231) }));
    EXPECT_EQ (buffer.findMinMax (0, 0, 1000), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (buffer.findMinMax (1, 0, 1000), juce::Range<float> (1.5f, 1.5f));
}

TEST (TarqStudioFrame, TheProductsLatencyIsReportedAndBypassKeepsTheSoundWhereItWas)
{
    Studio s (2);
    s.product->node.setDelay (32);
    s.prepare (44100.0, 64);
    EXPECT_EQ (s.frame.getLatencySamples(), 32);

    // An impulse comes out 32 frames late, powered or not, and the switch loses nothing.
    auto impulseAt = [&s] (int position)
    {
        // With 128 frames, an impulse at 10 delayed by 32 has left before the block ends, so
        // nothing of it spills into the next call.
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        buffer.setSample (0, position, 1.0f);
        buffer.setSample (1, position, 1.0f);
        juce::MidiBuffer midi;
        s.frame.processBlock (buffer, midi);
        return buffer;
    };

    // Alternating states on one frame covers switching in both directions with the delay already
    // running.
    for (bool bypassed : { false, true, false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "powered");
        s.frame.setBypassed (bypassed);
        const auto out = impulseAt (10);

        for (int channel = 0; channel < 2; ++channel)
        {
            // 10 + 32 = 42; the two checks below require silence on both sides of that frame.
            EXPECT_EQ (out.getSample (channel, 42), 1.0f);
            EXPECT_EQ (out.getMagnitude (channel, 0, 42), 0.0f);
            EXPECT_EQ (out.getMagnitude (channel, 43, 128 - 43), 0.0f);
        }
    }

    // A product whose latency changes says so, and the host is told.
    s.frame.setBypassed (false);
    s.product->node.setDelay (16);
    // The new delay is announced by this call, without preparing again.
    s.product->latencyChanged();
    EXPECT_EQ (s.frame.getLatencySamples(), 16);
}

TEST (TarqStudioFrame, AHostThatSwitchesTheMainInputOffGetsSilenceNotWhatItsBufferHeld)
{
    Studio s (2);
    auto layout = s.frame.getBusesLayout();
    // Only the main input is disabled; the host's buffer keeps its two output channels.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (s.frame.setBusesLayout (layout));
    ASSERT_EQ (s.frame.getTotalNumInputChannels(), 0);
    s.prepare (44100.0, 64);

    // The host's output channels hold what it left there; nothing of that is input.
    auto buffer = makeStereoHostBlock (64);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    EXPECT_EQ (s.product->node.processCount, 1);
    // The node writes nothing here. With an input bus that would let the host's 1 and 2 pass
    // through, but without one the result has to be silence.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST (TarqStudioFrame, HostChannelsBeyondThePortAreClearedWhenTheyCarryNoInput)
{
    Studio s (2);
    auto layout = s.frame.getBusesLayout();
    // Starts at bus 1, leaving the main output as it is.
    for (int bus = 1; bus < 4; ++bus)
        layout.outputBuses.getReference (bus) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (s.frame.setBusesLayout (layout));
    s.prepare (44100.0, 32);

    auto buffer = makeTaggedBuffer (8, 32);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    // The node wrote nothing, so the first two channels keep their frame 0 tags. The six beyond
    // the two-channel port held 3 to 8 and must come back cleared.
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 0), 2.0f);

    for (int channel = 2; channel < 8; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 32), 0.0f) << "channel " << channel;
}
