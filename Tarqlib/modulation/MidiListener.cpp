// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiListener.h"

namespace tarq::modulation
{

// Passes MIDI blocks from the audio thread to listeners that the message thread adds and removes.
// An edit copies an array, changes the copy and swaps it in under a lock held for the swap alone,
// while dispatch holds that lock for its whole pass. Listeners split a buffer into messages and
// sort out note-ons and note-offs, unless a subclass overrides those steps. Sender and listener
// hold plain pointers to each other, so the destructors on both sides undo the link.
MidiSender::~MidiSender()
{
    for (auto* listener : registered)
        listener->sender = nullptr;

    juce::Array<MidiListener*> none;
    publish (receiving, none);
    masterReference.clear();
}

void MidiSender::publish (juce::Array<MidiListener*>& target, juce::Array<MidiListener*>& fresh)
{
    const juce::ScopedLock sl (dispatchLock);
    // The old array leaves through fresh and is freed by the caller after the lock is released.
    target.swapWith (fresh);
}

void MidiSender::registerListener (MidiListener* listener)
{
    if (listener == nullptr || registered.contains (listener))
        return;

    auto fresh = registered;
    fresh.add (listener);
    publish (registered, fresh);
    listener->sender = this;
}

void MidiSender::unregisterListener (MidiListener* listener)
{
    setReceiving (listener, false);

    if (! registered.contains (listener))
        return;

    auto fresh = registered;
    fresh.removeAllInstancesOf (listener);
    publish (registered, fresh);
}

void MidiSender::setReceiving (MidiListener* listener, bool shouldReceive)
{
    if (listener == nullptr || receiving.contains (listener) == shouldReceive)
        return;

    auto fresh = receiving;

    if (shouldReceive)
        fresh.add (listener);
    else
        fresh.removeAllInstancesOf (listener);

    publish (receiving, fresh);
}

bool MidiSender::isReceiving (const MidiListener* listener) const
{
    return receiving.contains (const_cast<MidiListener*> (listener));
}

bool MidiSender::isRegistered (const MidiListener* listener) const
{
    return registered.contains (const_cast<MidiListener*> (listener));
}

void MidiSender::handleMidiBuffer (const juce::MidiBuffer& buffer) noexcept
{
    // Returns before the lock attempt, so empty blocks never raise the skipped count.
    if (buffer.getNumEvents() == 0)
        return;

    const juce::ScopedTryLock sl (dispatchLock);

    if (! sl.isLocked())
    {
        skippedBuffers.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    for (int i = receiving.size(); --i >= 0;)
        receiving.getUnchecked (i)->handleBuffer (buffer);
}

//==============================================================================
MidiListener::MidiListener (MidiSender* senderToUse)
{
    // Only registers; receiving is switched on separately, so this step exposes no half-built
    // object to the audio thread.
    if (senderToUse != nullptr)
        senderToUse->registerListener (this);
}

// The derived part is already gone here, so a subclass that receives MIDI must stop receiving in
// its own destructor, as MidiLearner does.
MidiListener::~MidiListener()
{
    if (sender != nullptr)
        sender->unregisterListener (this);
}

void MidiListener::handleMessage (const juce::MidiMessage& message)
{
    if (message.isNoteOn (false))
        noteOn (message);
    else if (message.isNoteOff (true))
        noteOff (message);
}

void MidiListener::handleBuffer (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        handleMessage (metadata.getMessage());
}

void MidiListener::setReceiving (bool shouldReceive)
{
    if (sender != nullptr)
        sender->setReceiving (this, shouldReceive);
}

} // namespace tarq::modulation
