// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioNode.h"

#include "Tarqlib/core/LockRanks.h"

#include <algorithm>

namespace tarq::routing
{

// Runs one node's share of an audio block: prepareBlock() sizes the outputs and resets the write
// counts, upstream nodes then write and count, and renderBlock() silences what stayed unwritten
// before calling the subclass. The typed port arrays drive all of this and are changed only under
// the node's lock. Storage must have been made by reserveBlockSize() beforehand, because the
// per-block calls only work within it.
AudioNode::AudioNode (const juce::Uuid& nodeId)
    : RoutingNode (nodeId)
{
}

AudioNode::~AudioNode()
{
    // Done first, while the node is still whole, and before its own lock is taken below.
    leaveRenderOrder();

    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    inputAudioPorts.clear();
    outputAudioPorts.clear();
    inputMidiPorts.clear();
    outputMidiPorts.clear();
}

//==============================================================================
void AudioNode::prepareBlock (int numSamples)
{
    // A negative length is treated as an empty block.
    currentBlockSize = std::max (0, numSamples);

    // Within what reserveBlockSize() made: a port that cannot take the block holds fewer samples
    // (its readers take what is there and count the rest as silence), and nothing allocates.
    for (auto* port : outputAudioPorts)
        port->getChannels().setSizeWithinCapacity (port->getChannels().getNumChannels(), currentBlockSize);

    // Outputs are reset together with inputs, so no count from the previous block can pass for a
    // write in this one.
    for (auto* ports : { &inputAudioPorts, &outputAudioPorts })
        for (auto* port : *ports)
            port->getChannels().clearWriteCounts();

    for (auto* ports : { &inputMidiPorts, &outputMidiPorts })
        for (auto* port : *ports)
            port->clearWriteCount();

    // Comes last, so the node's pending count is set only when its buffers and write counts are
    // ready.
    RoutingNode::prepareBlock (numSamples);
}

void AudioNode::renderBlock()
{
    // Works per channel: in a stereo input where only the left channel was written, the right one
    // alone is silenced.
    for (int i = inputAudioPorts.size(); --i >= 0;)
        inputAudioPorts.getUnchecked (i)->getChannels().silenceUnwrittenChannels();

    for (int i = inputMidiPorts.size(); --i >= 0;)
    {
        auto* port = inputMidiPorts.getUnchecked (i);

        if (port->getWriteCount() == 0)
            port->getEvents().clear();  // keeps its storage
    }

    // The order is fixed: inputs must be cleaned before this call, and the countdown must follow
    // it, since successors may read the outputs once they are counted down.
    processBlock();
    countDownAfterRender();
}

void AudioNode::reserveBlockSize (int maxNumSamples)
{
    // Covers just the ports entered so far, at their present channel counts; a port entered later
    // gets no room from an earlier call.
    for (auto* ports : { &inputAudioPorts, &outputAudioPorts })
        for (auto* port : *ports)
            port->getChannels().reserve (port->getChannels().getNumChannels(), maxNumSamples);
}

//==============================================================================
void AudioNode::addInputAudioPort (AudioPort& port)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    inputAudioPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::addOutputAudioPort (AudioPort& port)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    outputAudioPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::addInputMidiPort (MidiPort& port)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    inputMidiPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::addOutputMidiPort (MidiPort& port)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    outputMidiPorts.addIfNotAlreadyThere (&port);
}

void AudioNode::forgetPort (const AudioPort& port)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    // The cast only matches the array's element type; the port itself is not modified. Both arrays
    // are searched, as nothing stops a port from being entered in each.
    inputAudioPorts.removeAllInstancesOf (const_cast<AudioPort*> (&port));
    outputAudioPorts.removeAllInstancesOf (const_cast<AudioPort*> (&port));
}

void AudioNode::forgetPort (const MidiPort& port)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingNode);
    inputMidiPorts.removeAllInstancesOf (const_cast<MidiPort*> (&port));
    outputMidiPorts.removeAllInstancesOf (const_cast<MidiPort*> (&port));
}

} // namespace tarq::routing
