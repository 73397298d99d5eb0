// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTestProduct.h"

#include "Tarqlib/frame/TarqStudioFrame.h"

#include <gtest/gtest.h>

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
