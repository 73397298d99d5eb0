// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TarqFrame.h"

#include "Tarqlib/routing/AudioRoutingWeb.h"
#include "Tarqlib/routing/NodePort.h"

namespace tarq::frame
{

/** The instrument's frame: it owns the routing web and moves each audio block and its MIDI from
    the host through the web and back.

    The product binds the frame to its node's ports: the host's input channels are pointed at the
    audio input port (port channel i reads host channel min (i, host channels - 1)), the host's MIDI
    is exchanged with the MIDI input port, the web renders, every written channel of the audio
    output port is copied back (unwritten ones are zeroed) and the MIDI output port's events are
    exchanged back (without that port the host's MIDI buffer is emptied). The owner of the audio
    output port is the web's root.

    A block is returned at once while power is off or before the framework has a sample rate: the
    channels that carry host input keep it, MIDI stays as it came, and output channels without an
    input channel are cleared (they hold whatever the host left in them). Otherwise the block runs
    with denormals flushed and the processor lock held throughout; the host's MIDI buffer is empty
    afterwards.

    Threading: processBlock() [audio thread] allocates nothing, never waits on the message thread
    and does no I/O; prepareToPlay() and releaseResources() are called by the wrapper with audio
    stopped.
*/
class TarqStudioFrame : public TarqFrame
{
public:
    TarqStudioFrame();
    ~TarqStudioFrame() override;

    /** Stores the settings, prepares the product, then rebuilds the web's render order and grows
        the port buffers so that blocks up to that size allocate nothing. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The routing web's block carries MIDI in and out. */
    bool acceptsMidi() const override                       { return true; }
    bool producesMidi() const override                      { return true; }

    //==============================================================================
    /** The ports the block moves through; each is held weakly (a port that goes is skipped). The
        audio output port's owner node becomes the web's root, rendered from the next
        prepareToPlay() on. [message thread; takes the processor lock] */
    void setAudioInputPort (routing::AudioPort* port);
    void setAudioOutputPort (routing::AudioPort* port);
    void setMidiInputPort (routing::MidiPort* port);
    void setMidiOutputPort (routing::MidiPort* port);

    routing::AudioPort* getAudioInputPort() const           { return audioInputPort.get(); }
    routing::AudioPort* getAudioOutputPort() const          { return audioOutputPort.get(); }
    routing::MidiPort* getMidiInputPort() const             { return midiInputPort.get(); }
    routing::MidiPort* getMidiOutputPort() const            { return midiOutputPort.get(); }

    routing::AudioRoutingWeb& getRoutingWeb() noexcept      { return web; }

    /** As last given to prepareToPlay(). */
    double getPreparedSampleRate() const noexcept           { return preparedSampleRate; }
    int getPreparedBlockSize() const noexcept               { return preparedBlockSize; }

    using TarqFrame::processBlock;

private:
    /** Zeroes the channels of the host buffer from the first one that carries no host input,
        but not before firstChannel. */
    void clearOutputOnlyChannels (juce::AudioBuffer<float>& buffer, int firstChannel = 0) const noexcept;

    void mapHostInput (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int numSamples) noexcept;
    void copyToHost (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int numSamples) noexcept;

    routing::AudioRoutingWeb web;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    // Set on the message thread under the processor lock, read by the block under the same lock.
    juce::WeakReference<routing::AudioPort> audioInputPort, audioOutputPort;
    juce::WeakReference<routing::MidiPort> midiInputPort, midiOutputPort;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqStudioFrame)
};

} // namespace tarq::frame
