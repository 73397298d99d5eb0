// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarq::modulation
{

class MidiListener;

/** Hands each block's MIDI to the listeners that are learning (pads and key ranges learning
    their keys, the MIDI learn panels). Listeners bound to the sender are its registered ones;
    those that are given MIDI now are its receiving ones.

    Threading: registration and the receiving switch run on the message thread; they build the
    new array aside and swap it in under the dispatch lock. handleMidiBuffer() runs on the audio
    thread and only tries that lock: a block that meets an edit reaches no listener and is
    counted. When the sender goes, every registered listener forgets it.
*/
class MidiSender
{
public:
    MidiSender() = default;
    virtual ~MidiSender();

    /** Binds a listener to the sender, once. [message thread] */
    void registerListener (MidiListener* listener);

    /** Unbinds a listener; it stops receiving too. [message thread] */
    void unregisterListener (MidiListener* listener);

    /** Starts or stops giving MIDI to a registered listener. [message thread] */
    void setReceiving (MidiListener* listener, bool shouldReceive);
    bool isReceiving (const MidiListener* listener) const;
    bool isRegistered (const MidiListener* listener) const;

    /** Calls handleBuffer() of every receiving listener, last first, for a buffer with at least
        one event. Allocates nothing. [audio thread] */
    void handleMidiBuffer (const juce::MidiBuffer& buffer) noexcept;

    /** Buffers that met an edit of the listener arrays and reached no listener. [any thread] */
    int getNumSkippedBuffers() const noexcept       { return skippedBuffers.load (std::memory_order_relaxed); }

private:
    void publish (juce::Array<MidiListener*>& target, juce::Array<MidiListener*>& fresh);

    juce::CriticalSection dispatchLock;
    juce::Array<MidiListener*> registered;   // swapped in under dispatchLock
    juce::Array<MidiListener*> receiving;    // swapped in under dispatchLock; read by the audio thread
    std::atomic<int> skippedBuffers { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiSender)
    JUCE_DECLARE_NON_COPYABLE (MidiSender)
};

/** Receives the instrument's incoming MIDI from a sender while it is receiving: handleBuffer()
    splits the buffer into messages, handleMessage() sends note-ons (velocity above 0) to noteOn()
    and note-offs (a note-on with velocity 0 too) to noteOff().

    Threading: the handlers run on the audio thread: subclasses store what they need and leave
    the rest to the message thread.
*/
class MidiListener
{
public:
    /** Binds to the sender when one is given. [message thread] */
    explicit MidiListener (MidiSender* sender = nullptr);

    /** Leaves the sender's arrays. */
    virtual ~MidiListener();

    virtual void noteOn (const juce::MidiMessage& /*message*/) {}
    virtual void noteOff (const juce::MidiMessage& /*message*/) {}

    /** Dispatches note-ons and note-offs; other messages are ignored. [audio thread] */
    virtual void handleMessage (const juce::MidiMessage& message);

    /** Calls handleMessage() for each event, in buffer order. [audio thread] */
    virtual void handleBuffer (const juce::MidiBuffer& buffer);

    /** The sender, or null when there was none or it has gone. */
    MidiSender* getSender() const noexcept          { return sender; }

    /** Joins or leaves the sender's receiving listeners. [message thread] */
    void setReceiving (bool shouldReceive);

private:
    friend class MidiSender;

    MidiSender* sender = nullptr;   // cleared by the sender when it goes

    JUCE_DECLARE_NON_COPYABLE (MidiListener)
};

} // namespace tarq::modulation
