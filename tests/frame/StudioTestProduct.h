// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/routing/AudioNode.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace tarq::test
{

/** The instrument's shape: one audio port that the frame fills from the host and reads back, a
    MIDI input port and an optional MIDI output port. It records what it saw; when it renders, it
    points its channels back at their own storage, writes the chosen channels (or the first two
    channels of its input delayed by delayFrames) and counts those writes, as the instrument
    does. Its logs are reserved, so that recording allocates nothing. */
class StudioNode : public routing::AudioNode
{
public:
    StudioNode()
    {
        addOutputAudioPort (audioPort);
        addInputMidiPort (midiIn);
        addOutputMidiPort (midiOut);
        seen.ensureStorageAllocated (64);
        blockSizes.ensureStorageAllocated (4096);
        midiPositions.ensureStorageAllocated (4096);
        midiStatus.ensureStorageAllocated (4096);
    }

    ~StudioNode() override      { leaveRenderOrder(); }

    /** Makes the delay line for delayFrames. [message thread] */
    void setDelay (int frames)
    {
        delayFrames = frames;

        for (auto& ring : rings)
            ring.assign ((size_t) std::max (1, frames), 0.0f);
    }

    void processBlock() override
    {
        ++processCount;
        denormalsWereOff = juce::FloatVectorOperations::areDenormalsDisabled();
        midiSeen = midiIn.getEvents().getNumEvents();
        blockSizes.add (getCurrentBlockSize());

        for (const auto event : midiIn.getEvents())
        {
            midiPositions.add ({ processCount, event.samplePosition });
            midiStatus.add (event.data[0]);
        }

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

        if (delayFrames > 0)
        {
            delayInput (channels);
            return;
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

        // A sine running on from block to block instead, on every chosen channel.
        if (sineStep > 0.0)
        {
            for (int i = 0; i < getCurrentBlockSize(); ++i, sinePhase += sineStep)
                for (auto c : channelsToWrite)
                    if (i < channels.getChannel (c).length)
                        channels.getWritePointer (c)[i] = 0.9f * (float) std::sin (sinePhase);
        }
    }

    routing::AudioPort audioPort { getOutputPorts(), routing::NodePort::output };
    routing::MidiPort midiIn { getInputPorts() };
    routing::MidiPort midiOut { getOutputPorts() };
    juce::Array<int> channelsToWrite;
    juce::Array<float> seen;
    juce::Array<int> blockSizes;
    juce::Array<juce::Point<int>> midiPositions;     // (block number, sample position)
    juce::Array<juce::uint8> midiStatus;            // the status byte of each event seen, in order
    double sineStep = 0.0, sinePhase = 0.0;         // radians per sample; 0 writes levels
    juce::CriticalSection* checkLock = nullptr;
    bool lockWasFree = true, denormalsWereOff = false, echoMidi = false;
    int processCount = 0, midiSeen = 0, delayFrames = 0;

private:
    /** Channels 0 and 1 become their input of delayFrames frames before. */
    void delayInput (routing::MultiClientAudioSampleBuffer<float>& channels)
    {
        const int n = getCurrentBlockSize();

        for (int c = 0; c < 2 && c < channels.getNumChannels(); ++c)
        {
            auto* data = channels.getWritePointer (c);
            auto& ring = rings[(size_t) c];

            for (int i = 0; i < n && i < channels.getChannel (c).length; ++i)
            {
                std::swap (data[i], ring[(size_t) positions[(size_t) c]]);
                positions[(size_t) c] = (positions[(size_t) c] + 1) % delayFrames;
            }
        }
    }

    std::vector<float> rings[2];
    int positions[2] = { 0, 0 };
};

/** A product whose node is a StudioNode, bound to the frame as the instrument binds itself; its
    latency is the node's delay. */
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
    int getLatencySamples() const override                  { return node.delayFrames; }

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

/** A stereo host block of 1 on the left and 2 on the right. */
inline juce::AudioBuffer<float> makeStereoHostBlock (int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 2.0f, samples);
    return buffer;
}

} // namespace tarq::test
