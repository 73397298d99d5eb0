// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqStudioFrame.h"

#include "Product.h"

namespace tarq::frame
{

TarqStudioFrame::TarqStudioFrame() = default;

TarqStudioFrame::~TarqStudioFrame()
{
    lockForDestruction();
    audioInputPort = nullptr;
    audioOutputPort = nullptr;
    midiInputPort = nullptr;
    midiOutputPort = nullptr;
    web.setRootNode (nullptr);
}

void TarqStudioFrame::setAudioInputPort (routing::AudioPort* port)
{
    const juce::ScopedLock sl (getLock());
    audioInputPort = port;
}

void TarqStudioFrame::setAudioOutputPort (routing::AudioPort* port)
{
    const juce::ScopedLock sl (getLock());
    audioOutputPort = port;
    web.setRootNode (port != nullptr ? port->getNode() : nullptr);
}

void TarqStudioFrame::setMidiInputPort (routing::MidiPort* port)
{
    const juce::ScopedLock sl (getLock());
    midiInputPort = port;
}

void TarqStudioFrame::setMidiOutputPort (routing::MidiPort* port)
{
    const juce::ScopedLock sl (getLock());
    midiOutputPort = port;
}

void TarqStudioFrame::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumBlockSize;

    if (auto* p = getProduct())
        p->prepareToPlay (sampleRate, maximumBlockSize);

    web.prepare (maximumBlockSize);

    // The input port's channel records are made here, not in the first block.
    if (auto* port = audioInputPort.get())
        port->getChannels().reserve (getInputChannelCount(), maximumBlockSize);
}

void TarqStudioFrame::clearOutputOnlyChannels (juce::AudioBuffer<float>& buffer, int firstChannel) const noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = juce::jmax (firstChannel, getTotalNumInputChannels()); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

void TarqStudioFrame::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Ignored blocks keep the host's input where it is; channels that carry none hold whatever
    // the host left there and would reach the speakers.
    if (getPower().getAudioValue() == 0.0f || getSampleRate() == 0.0)
    {
        clearOutputOnlyChannels (buffer);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock sl (getLock());

    const auto numSamples = buffer.getNumSamples();
    web.setBlockSize (numSamples);

    if (auto* port = midiInputPort.get())
    {
        port->getEvents().swapWith (midi);
        port->countWrite();
    }

    if (auto* port = audioInputPort.get())
        mapHostInput (buffer, *port, numSamples);

    web.renderBlock();

    if (auto* port = midiOutputPort.get())
        midi.swapWith (port->getEvents());
    else
        midi.clear();

    if (auto* port = audioOutputPort.get())
        copyToHost (buffer, *port, numSamples);
    else
        clearOutputOnlyChannels (buffer);
}

void TarqStudioFrame::mapHostInput (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int numSamples) noexcept
{
    const auto hostChannels = buffer.getNumChannels();

    // A block without channels has nothing to map: there is no last host channel.
    if (hostChannels <= 0)
        return;

    auto& channels = port.getChannels();
    channels.setSizeWithinCapacity (getInputChannelCount(), numSamples);

    for (int i = channels.getNumChannels(); --i >= 0;)
    {
        channels.pointChannelAt (i, buffer.getWritePointer (juce::jmin (hostChannels - 1, i)), numSamples);
        channels.countWrite (i);
    }
}

void TarqStudioFrame::copyToHost (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int numSamples) noexcept
{
    const auto& channels = port.getChannels();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), channels.getNumChannels());

    for (int i = numChannels; --i >= 0;)
    {
        if (channels.getWriteCount (i) > 0)
        {
            if (numSamples == 0)
                continue;

            const auto* source = channels.getReadPointer (i);
            auto* destination = buffer.getWritePointer (i);

            // A port that could not take the whole block (a host block beyond the prepared
            // size) gives what it has; the rest is silence.
            const auto available = juce::jlimit (0, numSamples, channels.getChannel (i).length);

            if (source != destination && source != nullptr)
                juce::FloatVectorOperations::copy (destination, source, available);

            if (available < numSamples)
                juce::FloatVectorOperations::clear (destination + available, numSamples - available);
        }
        else if (! buffer.hasBeenCleared())
        {
            buffer.clear (i, 0, numSamples);
        }
    }

    clearOutputOnlyChannels (buffer, channels.getNumChannels());
}

} // namespace tarq::frame
