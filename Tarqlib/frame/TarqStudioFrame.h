// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TarqFrame.h"

#include "Tarqlib/routing/AudioRoutingWeb.h"
#include "Tarqlib/routing/NodePort.h"
#include "Tarqlib/routing/dsp/GapFader.h"
#include "Tarqlib/routing/dsp/LatencyDelayLine.h"

#include <atomic>

namespace tarq::frame
{

/** The instrument's frame: it owns the routing web and moves each audio block and its MIDI from
    the host through the web and back.

    The product binds the frame to its node's ports: the host's input channels are pointed at the
    audio input port (port channel i reads host input channel min (i, host inputs - 1)), the
    host's MIDI is copied into the MIDI input port, the web renders, every written channel of the
    audio output port is copied back (unwritten ones are zeroed) and the MIDI output port's
    events are copied back (without that port the host's MIDI buffer is emptied). The owner of
    the audio output port is the web's root. A host block longer than the prepared size is
    rendered in passes of the prepared size, its MIDI cut to each pass.

    A block is returned at once before the framework has a sample rate: the channels that carry
    host input keep it, MIDI stays as it came, and output channels without an input channel are
    cleared (they hold whatever the host left in them). While power is off the block is the
    same, except that the input is delayed by the product's latency, so that switching power
    does not move the sound in time. Otherwise the block runs with denormals flushed and the
    processor lock held throughout; the host's MIDI buffer holds the product's MIDI output
    afterwards.

    A block that finds the processor lock taken (an edit is swapping something in) is counted
    (getSkippedBlockCount()) and plays no new sound: what the host heard last fades out, mirrored
    from its last sample, and the sound fades in again when blocks run again (routing::GapFader).
    A pass in which an edit held a node of the web is the same. The MIDI events of a skipped block,
    and those of a pass whose MIDI input node did not render, are kept and played at the start of
    the next pass that runs, in order, so note-offs are never lost; only when more arrive than the
    reserved room holds are events dropped (counted, releases kept while there is room).

    Threading: processBlock() [audio thread] allocates nothing, never waits for a lock (it only
    tries them) and does no I/O; prepareToPlay() and releaseResources() are called by the wrapper
    with audio stopped.
*/
class TarqStudioFrame : public TarqFrame
{
public:
    TarqStudioFrame();
    ~TarqStudioFrame() override;

    /** Stores the settings, prepares the product, then rebuilds the web's render order, grows
        the port buffers and reserves the MIDI buffers so that blocks of any size allocate
        nothing; then reports the product's latency. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The routing web's block carries MIDI in and out. */
    bool acceptsMidi() const override                       { return true; }
    bool producesMidi() const override                      { return true; }

    //==============================================================================
    /** The ports the block moves through; each is held weakly (a port that goes is skipped). The
        audio output port's owner node becomes the web's root; once the frame is prepared, the
        web orders it at once. [message thread; takes the processor lock] */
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

    /** Blocks that were silent because an edit held the processor lock or a node of the web.
        [any thread] */
    int getSkippedBlockCount() const noexcept               { return skippedBlocks.load (std::memory_order_relaxed); }

    /** MIDI events that did not fit the reserved room and were dropped. [any thread] */
    int getDroppedMidiEventCount() const noexcept           { return droppedMidiEvents.load (std::memory_order_relaxed); }

    using TarqFrame::processBlock;

protected:
    /** The bypassed signal's delay follows the latency. */
    void latencyChanged (int newLatencySamples) override;

private:
    /** Zeroes the channels of the host buffer from the first one that carries no host input,
        but not before firstChannel. */
    void clearOutputOnlyChannels (juce::AudioBuffer<float>& buffer, int firstChannel = 0) const noexcept;

    void renderPass (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi, int start, int length) noexcept;
    void mapHostInput (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int start, int length) noexcept;
    void copyToHost (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int start, int length) noexcept;

    /** The block could not run: the last sound fades out, its MIDI kept for the next one. */
    void skipBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    /** Keeps events for the next pass, at its start; releases first when room runs short. */
    void holdEvents (const juce::MidiBuffer& midi) noexcept;

    /** The host input through the bypass delay: out again (bypassed) or only remembered. */
    void delayHostInput (juce::AudioBuffer<float>& buffer, bool writeBack) noexcept;

    /** Copies an event into a buffer when it fits the room reserved there; answers whether it did. */
    static bool addWithinRoom (juce::MidiBuffer& target, const juce::MidiMessageMetadata& event, int samplePosition) noexcept;

    routing::AudioRoutingWeb web;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    // Set on the message thread under the processor lock, read by the block under the same lock.
    juce::WeakReference<routing::AudioPort> audioInputPort, audioOutputPort;
    juce::WeakReference<routing::MidiPort> midiInputPort, midiOutputPort;

    // Audio thread only, reserved in prepareToPlay().
    juce::MidiBuffer heldMidi;          // events of skipped blocks, played at the next block
    juce::MidiBuffer collectedMidi;     // the product's MIDI output over the passes of a block
    routing::SSE2Buffer bypassFrames;
    routing::GapFader gapFader;         // the host's output channels

    // Swapped in under the processor lock when the latency changes.
    routing::LatencyDelayLine bypassDelay;
    std::atomic<int> bypassLatency { 0 };

    std::atomic<int> skippedBlocks { 0 };
    std::atomic<int> droppedMidiEvents { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqStudioFrame)
};

} // namespace tarq::frame
