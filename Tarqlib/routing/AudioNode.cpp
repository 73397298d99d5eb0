// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioNode.h"

#include <algorithm>

namespace tarq::routing
{

AudioNode::AudioNode (const juce::Uuid& nodeId)
    : RoutingNode (nodeId)
{
}

AudioNode::~AudioNode()
{
    const juce::ScopedLock sl (getLock());
    inputAudioPorts.clear();
    outputAudioPorts.clear();
    inputMidiPorts.clear();
    outputMidiPorts.clear();
}

//==============================================================================
void AudioNode::prepareBlock (int numSamples)
{
    currentBlockSize = std::max (0, numSamples);

    for (auto* port : outputAudioPorts)
        port->getChannels().setSize (port->getChannels().getNumChannels(), currentBlockSize);

    for (auto* ports : { &inputAudioPorts, &outputAudioPorts })
        for (auto* port : *ports)
            port->getChannels().clearWriteCounts();

    for (auto* ports : { &inputMidiPorts, &outputMidiPorts })
        for (auto* port : *ports)
            port->clearWriteCount();

    RoutingNode::prepareBlock (numSamples);
}

void AudioNode::renderBlock()
{
    for (int i = inputAudioPorts.size(); --i >= 0;)
        inputAudioPorts.getUnchecked (i)->getChannels().silenceUnwrittenChannels();

    for (int i = inputMidiPorts.size(); --i >= 0;)
    {
        auto* port = inputMidiPorts.getUnchecked (i);

        if (port->getWriteCount() == 0)
            port->getEvents().clear();  // keeps its storage
    }

    processBlock();
    countDownAfterRender();
}

void AudioNode::reserveBlockSize (int maxNumSamples)
{
    for (auto* ports : { &inputAudioPorts, &outputAudioPorts })
        for (auto* port : *ports)
            port->getChannels().reserve (port->getChannels().getNumChannels(), maxNumSamples);
}

//==============================================================================
void AudioNode::addInputAudioPort (AudioPort& port)
{
    const juce::ScopedLock sl (getLock());
    inputAudioPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::addOutputAudioPort (AudioPort& port)
{
    const juce::ScopedLock sl (getLock());
    outputAudioPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::addInputMidiPort (MidiPort& port)
{
    const juce::ScopedLock sl (getLock());
    inputMidiPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::addOutputMidiPort (MidiPort& port)
{
    const juce::ScopedLock sl (getLock());
    outputMidiPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::forgetPort (const AudioPort& port)
{
    const juce::ScopedLock sl (getLock());
    inputAudioPorts.removeAllInstancesOf (const_cast<AudioPort*> (&port));
    outputAudioPorts.removeAllInstancesOf (const_cast<AudioPort*> (&port));
}

void AudioNode::forgetPort (const MidiPort& port)
{
    const juce::ScopedLock sl (getLock());
    inputMidiPorts.removeAllInstancesOf (const_cast<MidiPort*> (&port));
    outputMidiPorts.removeAllInstancesOf (const_cast<MidiPort*> (&port));
}

} // namespace tarq::routing
