// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/OverSampledBuffer.h"
#include "Tarqlib/routing/RoutingNode.h"

namespace tarq::routing
{

/** A routing node that renders audio and MIDI. Before its own processing it silences what nobody
    wrote in the block: an input audio channel with no counted write reads as zeros, an input MIDI
    port with no counted write as no events. So processBlock() never reads a stale block.

    A subclass makes its ports in its own lists and enters the ones its processing uses in the
    typed arrays (addInputAudioPort() ...); only those are sized, reset and silenced per block.

    Threading: ports are entered on the message thread under the node's lock. prepareBlock(),
    renderBlock() and processBlock() run on the audio thread under the node's lock and never
    allocate; a block longer than reserveBlockSize() covered is cut (the frame never sends one:
    it renders longer host blocks in passes of the prepared size).
*/
class AudioNode : public RoutingNode
{
    TARQ_XMLABLE (AudioNode)

public:
    explicit AudioNode (const juce::Uuid& nodeId = juce::Uuid());
    ~AudioNode() override;

    /** The node's own processing of the block: reads its input ports, writes its output ports
        and counts its writes. getCurrentBlockSize() samples. [audio thread, under the node's lock] */
    virtual void processBlock() = 0;

    /** Sizes every output audio port to its own channel count and the block length (at most what
        reserveBlockSize() made room for), forgets the writes of every audio channel and MIDI port
        in the typed arrays, and sets the pending count. Never allocates. [audio thread] */
    void prepareBlock (int numSamples) override;

    /** Silences unwritten inputs (ports and channels from the last to the first), empties MIDI
        inputs that nobody wrote, processes, then counts itself and its successors down.
        [audio thread, under the node's lock] */
    void renderBlock() override;

    /** Grows the channel storage of every audio port in the typed arrays, at its current channel
        count, to the number of samples. [message thread] */
    void reserveBlockSize (int maxNumSamples) override;

    /** The block length given to the last prepareBlock(). */
    int getCurrentBlockSize() const noexcept                       { return currentBlockSize; }

    /** What a subclass that renders at a raised sample rate keeps for it. */
    OverSampledBuffer& getOverSampledBuffer() noexcept             { return overSampledBuffer; }

    //==============================================================================
    /** Enter a port of this node among the ports the block processing walks; a port already
        entered is not entered again. [message thread; takes the node's lock] */
    void addInputAudioPort (AudioPort& port);
    void addOutputAudioPort (AudioPort& port);
    void addInputMidiPort (MidiPort& port);
    void addOutputMidiPort (MidiPort& port);

    const juce::Array<AudioPort*>& getInputAudioPorts() const noexcept   { return inputAudioPorts; }
    const juce::Array<AudioPort*>& getOutputAudioPorts() const noexcept  { return outputAudioPorts; }
    const juce::Array<MidiPort*>& getInputMidiPorts() const noexcept     { return inputMidiPorts; }
    const juce::Array<MidiPort*>& getOutputMidiPorts() const noexcept    { return outputMidiPorts; }

    /** Takes a port out of every typed array; a port that is destroyed calls it, so the block
        processing never reaches a port that is gone. [message thread; takes the node's lock] */
    void forgetPort (const AudioPort& port);
    void forgetPort (const MidiPort& port);

private:
    OverSampledBuffer overSampledBuffer;
    juce::Array<AudioPort*> inputAudioPorts, outputAudioPorts;   // not owned
    juce::Array<MidiPort*> inputMidiPorts, outputMidiPorts;      // not owned
    int currentBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioNode)
};

} // namespace tarq::routing
