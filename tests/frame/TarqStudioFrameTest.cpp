// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTestProduct.h"

#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/routing/AudioNode.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarq;

namespace
{
    struct StudioFrame
    {
        StudioFrame()   { product = new test::FrameTestProduct (frame); }

        /** Enables output buses until the frame has the given number of output channels. */
        void useOutputChannels (int numOutputs)
        {
            auto layout = frame.getBusesLayout();

            for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
                layout.outputBuses.getReference (bus) = bus * 2 < numOutputs ? juce::AudioChannelSet::stereo()
                                                                            : juce::AudioChannelSet::disabled();
            ASSERT_TRUE (frame.setBusesLayout (layout));
            ASSERT_EQ (frame.getTotalNumOutputChannels(), numOutputs);
        }

        void prepare (double rate, int block)
        {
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

        auto ib = b.begin();

        for (const auto metadata : a)
        {
            const auto other = *ib++;

            if (metadata.samplePosition != other.samplePosition
                || metadata.getMessage().getDescription() != other.getMessage().getDescription())
                return false;
        }

        return true;
    }
}

TEST (TarqStudioFrame, IgnoredBlocksKeepHostInputAndMidiAndClearOutputOnlyChannels)
{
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
        const auto original = buffer;
        auto midi = makeMidi();
        const auto originalMidi = midi;

        f.frame.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));

        for (int channel = 2; channel < 8; ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, 64), 0.0f) << "channel " << channel;

        EXPECT_TRUE (sameMidi (midi, originalMidi));
    }
}

//==============================================================================
namespace
{
    /** The instrument's shape: one audio port that the frame fills from the host and reads
        back, a MIDI input port and an optional MIDI output port. It records what it saw; when
        it renders, it points its channels back at their own storage, writes the chosen
        channels and counts those writes, as the instrument does. */
    class StudioNode : public routing::AudioNode
    {
    public:
        StudioNode()
        {
            addOutputAudioPort (audioPort);
            addInputMidiPort (midiIn);
            addOutputMidiPort (midiOut);
            seen.ensureStorageAllocated (64);
        }

        void processBlock() override
        {
            ++processCount;
            denormalsWereOff = juce::FloatVectorOperations::areDenormalsDisabled();
            midiSeen = midiIn.getEvents().getNumEvents();

            auto& channels = audioPort.getChannels();
            seen.clearQuick();

            for (int i = 0; i < channels.getNumChannels(); ++i)
                seen.add (channels.getChannel (i).length > 0 ? channels.getReadPointer (i)[0] : -1.0f);

            if (checkLock != nullptr)
            {
                std::thread other ([this] { lockWasFree = checkLock->tryEnter(); if (lockWasFree) checkLock->exit(); });
                other.join();
            }

            if (echoMidi)
            {
                midiOut.getEvents().addEvent (juce::MidiMessage::controllerEvent (1, 7, 99), 0);
                midiOut.countWrite();
            }

            if (channelsToWrite.isEmpty())
                return;

            channels.setSizeWithinCapacity (channels.getNumChannels(), getCurrentBlockSize());
            channels.clearWriteCounts();

            for (auto c : channelsToWrite)
            {
                juce::FloatVectorOperations::fill (channels.getWritePointer (c), 0.5f + (float) c, channels.getChannel (c).length);
                channels.countWrite (c);
            }
        }

        routing::AudioPort audioPort { getOutputPorts(), routing::NodePort::output };
        routing::MidiPort midiIn { getInputPorts() };
        routing::MidiPort midiOut { getOutputPorts() };
        juce::Array<int> channelsToWrite;
        juce::Array<float> seen;
        juce::CriticalSection* checkLock = nullptr;
        bool lockWasFree = true, denormalsWereOff = false, echoMidi = false;
        int processCount = 0, midiSeen = 0;
    };

    /** A product whose node is a StudioNode, bound to the frame as the instrument binds itself. */
    class StudioProduct : public frame::SimpleProduct<frame::Preset>
    {
    public:
        StudioProduct (frame::TarqStudioFrame& studio, int inputChannels, bool withMidiOut)
            : SimpleProduct (studio, "Vrom")
        {
            studio.setInputChannelCount (inputChannels);
            studio.setAudioInputPort (&node.audioPort);
            studio.setAudioOutputPort (&node.audioPort);
            studio.setMidiInputPort (&node.midiIn);
            studio.setMidiOutputPort (withMidiOut ? &node.midiOut : nullptr);
        }

        void prepareToPlay (double, int block) override
        {
            node.audioPort.getChannels().setSize (getFrame()->getInputChannelCount(), block);
        }

        void releaseResources() override {}

        StudioNode node;
    };

    struct Studio
    {
        explicit Studio (int inputChannels = 32, bool withMidiOut = false)
        {
            product = new StudioProduct (frame, inputChannels, withMidiOut);
        }

        void prepare (double rate, int block)
        {
            frame.setRateAndBufferSizeDetails (rate, block);
            frame.prepareToPlay (rate, block);
        }

        frame::TarqStudioFrame frame;
        StudioProduct* product;
    };

    juce::AudioBuffer<float> makeStereoHostBlock (int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, samples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 2.0f, samples);
        return buffer;
    }
}

TEST (TarqStudioFrame, AStereoHostFeedsThirtyTwoInputChannels)
{
    Studio s (32);
    s.prepare (44100.0, 128);
    EXPECT_EQ (s.frame.getRoutingWeb().getRootNode(), &s.product->node);

    auto buffer = makeStereoHostBlock (128);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    ASSERT_EQ (s.product->node.processCount, 1);
    ASSERT_EQ (s.product->node.seen.size(), 32);
    EXPECT_EQ (s.product->node.seen[0], 1.0f);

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
    s.product->node.channelsToWrite.add (0);

    for (int n : { 64, 17, 1 })
    {
        SCOPED_TRACE (n);
        auto buffer = makeStereoHostBlock (n);
        juce::MidiBuffer midi;
        s.frame.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getMagnitude (0, 0, n), 0.5f);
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
            ASSERT_EQ (midi.getNumEvents(), 1);
            EXPECT_TRUE ((*midi.begin()).getMessage().isControllerOfType (7));
        }
        else
        {
            EXPECT_TRUE (midi.isEmpty());
        }

        // The next block's input port holds only that block's events.
        juce::MidiBuffer empty;
        s.frame.processBlock (buffer, empty);
        EXPECT_EQ (s.product->node.midiSeen, 0);
    }
}

TEST (TarqStudioFrame, TheBlockRunsUnderTheProcessorLockWithDenormalsOff)
{
    Studio s (2);
    s.prepare (44100.0, 32);
    s.product->node.checkLock = &s.frame.getLock();

    auto buffer = makeStereoHostBlock (32);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    EXPECT_EQ (s.product->node.processCount, 1);
    EXPECT_FALSE (s.product->node.lockWasFree);
    EXPECT_TRUE (s.product->node.denormalsWereOff);
}

TEST (TarqStudioFrame, PowerOffAndUnpreparedBlocksDoNotTouchTheWeb)
{
    Studio s (2);
    auto buffer = makeStereoHostBlock (32);
    auto midi = makeMidi();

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
    s.frame.processBlock (none, midi);
    EXPECT_EQ (s.product->node.processCount, 1);

    // No samples.
    auto empty = makeStereoHostBlock (0);
    s.frame.processBlock (empty, midi);
    EXPECT_EQ (s.product->node.processCount, 2);

    // More samples than prepared: the whole block still comes back, nothing stale in it.
    s.product->node.channelsToWrite.add (0);
    auto large = makeStereoHostBlock (100);
    s.frame.processBlock (large, midi);
    EXPECT_EQ (large.findMinMax (0, 0, 100), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (large.getMagnitude (1, 0, 100), 0.0f);
}

TEST (TarqStudioFrame, PreparedBlocksAllocateNothing)
{
    Studio s (32, true);
    s.prepare (44100.0, 256);
    s.product->node.channelsToWrite.addArray ({ 0, 1 });
    s.product->node.echoMidi = true;

    auto buffer = makeStereoHostBlock (256);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    s.product->node.midiIn.getEvents().ensureSize (1024);
    s.product->node.midiOut.getEvents().ensureSize (1024);

    // One block to let the buffers reach their working size.
    s.frame.processBlock (buffer, midi);

    long allocations = 0;

    for (int n : { 256, 64, 1, 255 })
    {
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, 0.5f), 0);
        const test::ScopedAllocationCounter counter;
        s.frame.processBlock (buffer, midi);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
}

TEST (TarqStudioFrame, HostChannelsBeyondThePortAreClearedWhenTheyCarryNoInput)
{
    Studio s (2);
    auto layout = s.frame.getBusesLayout();
    for (int bus = 1; bus < 4; ++bus)
        layout.outputBuses.getReference (bus) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (s.frame.setBusesLayout (layout));
    s.prepare (44100.0, 32);

    auto buffer = makeTaggedBuffer (8, 32);
    juce::MidiBuffer midi;
    s.frame.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 0), 2.0f);

    for (int channel = 2; channel < 8; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 32), 0.0f) << "channel " << channel;
}
