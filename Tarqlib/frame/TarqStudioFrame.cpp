// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqStudioFrame.h"

#include "FrameConfig.h"
#include "Product.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/routing/RoutingConfig.h"

namespace tarq::frame
{

using core::LockRank;

namespace
{
    /** Bytes that one event takes in a framework MIDI buffer: its position, its length and its data. */
    constexpr size_t storedSize (int numBytes) noexcept
    {
        return sizeof (juce::int32) + sizeof (juce::uint16) + (size_t) numBytes;
    }

    /** The events that end something: a lost one would leave a note hanging. */
    bool isRelease (const juce::MidiMessage& m) noexcept
    {
        return m.isNoteOff() || m.isAllNotesOff() || m.isAllSoundOff()
            || (m.isController() && (m.getControllerNumber() == 64 || m.getControllerNumber() == 66)
                && m.getControllerValue() < 64);
    }
}

TarqStudioFrame::TarqStudioFrame() = default;

TarqStudioFrame::~TarqStudioFrame()
{
    lockForDestruction();

    const core::ScopedRankedLock sl (getLock(), LockRank::frame);
    audioInputPort = nullptr;
    audioOutputPort = nullptr;
    midiInputPort = nullptr;
    midiOutputPort = nullptr;
    web.setRootNode (nullptr);
}

void TarqStudioFrame::setAudioInputPort (routing::AudioPort* port)
{
    const core::ScopedRankedLock sl (getLock(), LockRank::frame);
    audioInputPort = port;
}

void TarqStudioFrame::setAudioOutputPort (routing::AudioPort* port)
{
    // The frame fills the root's ports under its lock: the root is prepared under it too. A
    // frame that already runs renders the new root from its next block on.
    const core::ScopedRankedLock sl (getLock(), LockRank::frame);
    audioOutputPort = port;
    web.setRootNode (port != nullptr ? port->getNode() : nullptr);

    if (port != nullptr && preparedBlockSize > 0)
        web.prepare (preparedBlockSize);
}

void TarqStudioFrame::setMidiInputPort (routing::MidiPort* port)
{
    const core::ScopedRankedLock sl (getLock(), LockRank::frame);
    midiInputPort = port;
}

void TarqStudioFrame::setMidiOutputPort (routing::MidiPort* port)
{
    const core::ScopedRankedLock sl (getLock(), LockRank::frame);
    midiOutputPort = port;
}

void TarqStudioFrame::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (0, maximumBlockSize);

    if (auto* p = getProduct())
        p->prepareToPlay (sampleRate, maximumBlockSize);

    web.prepare (preparedBlockSize);

    // The input port's channel records are made here, not in the first block, and every MIDI
    // buffer the block fills gets its room.
    if (auto* port = audioInputPort.get())
        port->getChannels().reserve (getInputChannelCount(), preparedBlockSize);

    for (auto* port : { midiInputPort.get(), midiOutputPort.get() })
        if (port != nullptr)
            port->getEvents().ensureSize ((size_t) config::midiBufferBytes);

    heldMidi.ensureSize ((size_t) config::midiBufferBytes);
    collectedMidi.ensureSize ((size_t) config::midiBufferBytes);
    bypassFrames.reserve (preparedBlockSize);
    gapFader.prepare (juce::jmax (2, getTotalNumOutputChannels()), routing::config::gapFadeSamples);

    updateLatency();
}

void TarqStudioFrame::latencyChanged (int newLatencySamples)
{
    // Made before the lock, freed after it.
    routing::LatencyDelayLine fresh (newLatencySamples);

    const core::ScopedRankedLock sl (getLock(), LockRank::frame);
    bypassDelay.swapWith (fresh);
    bypassLatency.store (newLatencySamples, std::memory_order_relaxed);
}

void TarqStudioFrame::clearOutputOnlyChannels (juce::AudioBuffer<float>& buffer, int firstChannel) const noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = juce::jmax (firstChannel, getTotalNumInputChannels()); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

//==============================================================================
void TarqStudioFrame::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const bool powered = getPower().getAudioValue() != 0.0f;

    // Ignored blocks keep the host's input where it is; channels that carry none hold whatever
    // the host left there and would reach the speakers. A bypass without latency needs nothing
    // else, so it never depends on the lock.
    if (getSampleRate() == 0.0 || preparedBlockSize <= 0 || (! powered && bypassLatency.load (std::memory_order_relaxed) == 0))
    {
        clearOutputOnlyChannels (buffer);

        // What the host hears while bypassed is what a later gap fades out from.
        if (preparedBlockSize > 0)
            gapFader.passed (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, buffer.getNumSamples());

        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const core::ScopedRankedTryLock sl (getLock(), LockRank::frame);

    if (! sl.isLocked())
    {
        skipBlock (buffer, midi);
        return;
    }

    if (! powered)
    {
        // The held events go out with this block's, as the bypassed block's MIDI does.
        for (const auto event : heldMidi)
            midi.addEvent (event.getMessage(), 0);

        heldMidi.clear();
        delayHostInput (buffer, true);
        clearOutputOnlyChannels (buffer);
        gapFader.passed (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, buffer.getNumSamples());
        return;
    }

    // Remembered even while powered, so that bypassing later continues seamlessly.
    delayHostInput (buffer, false);

    const auto numSamples = buffer.getNumSamples();
    collectedMidi.clear();

    if (numSamples == 0)
        renderPass (buffer, midi, 0, 0);

    for (int start = 0; start < numSamples; start += preparedBlockSize)
        renderPass (buffer, midi, start, juce::jmin (preparedBlockSize, numSamples - start));

    // What is held now waits for the next block: its node did not render the last pass. Without
    // a MIDI input nothing takes it.
    if (midiInputPort.get() == nullptr)
        heldMidi.clear();

    // Copied, not exchanged: the host's buffer keeps the room it reserved.
    midi.clear();

    if (midiOutputPort.get() != nullptr)
        for (const auto event : collectedMidi)
            midi.addEvent (event.data, event.numBytes, event.samplePosition);

    if (audioOutputPort.get() == nullptr)
        clearOutputOnlyChannels (buffer);
}

void TarqStudioFrame::renderPass (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi,
                                  int start, int length) noexcept
{
    web.setBlockSize (length);

    auto* midiPort = midiInputPort.get();
    auto* midiNode = midiPort != nullptr ? midiPort->getNode() : nullptr;
    const auto midiNodeRenders = midiNode != nullptr ? midiNode->getRenderedBlockCount() : 0u;

    if (midiPort != nullptr)
    {
        auto& events = midiPort->getEvents();
        events.clear();

        // What skipped blocks and passes held comes first, at the start of the pass.
        for (const auto event : heldMidi)
            if (! addWithinRoom (events, event, 0))
                droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);

        heldMidi.clear();

        for (auto it = hostMidi.findNextSamplePosition (start); it != hostMidi.cend(); ++it)
        {
            const auto event = *it;

            // The last pass also takes events the host put past the block's end.
            if (event.samplePosition >= start + length && start + length < buffer.getNumSamples())
                break;

            if (! addWithinRoom (events, event, juce::jmin (event.samplePosition - start, juce::jmax (0, length - 1))))
                droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
        }

        midiPort->countWrite();
    }

    if (auto* port = audioInputPort.get())
        mapHostInput (buffer, *port, start, length);

    web.renderBlock();
    const bool complete = web.isBlockComplete();

    // An edit held the node that takes the MIDI: nothing read this pass's events, so they wait.
    if (midiNode != nullptr && midiNode->getRenderedBlockCount() == midiNodeRenders)
        holdEvents (midiPort->getEvents());

    if (auto* port = midiOutputPort.get())
    {
        for (const auto event : port->getEvents())
            if (! addWithinRoom (collectedMidi, event, event.samplePosition + start))
                droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);

        port->getEvents().clear();     // taken: the next pass starts empty
    }

    if (! complete)
    {
        // A node that an edit held did not render: this pass plays no new sound, and counted.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, start, length);

        gapFader.skipped (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (auto* port = audioOutputPort.get())
    {
        copyToHost (buffer, *port, start, length);
        gapFader.passed (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
    }
}

void TarqStudioFrame::skipBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    gapFader.skipped (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, buffer.getNumSamples());
    skippedBlocks.fetch_add (1, std::memory_order_relaxed);
    holdEvents (midi);
}

void TarqStudioFrame::holdEvents (const juce::MidiBuffer& midi) noexcept
{
    // When the room runs short the releases come first, so that no note is left hanging for
    // want of its note-off.
    const auto roomForAll = (size_t) config::midiBufferBytes * 3 / 4;

    for (const auto event : midi)
    {
        const bool release = isRelease (event.getMessage());
        const bool fits = release || (size_t) heldMidi.data.size() + storedSize (event.numBytes) <= roomForAll;

        if (! fits || ! addWithinRoom (heldMidi, event, 0))
            droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
    }
}

void TarqStudioFrame::delayHostInput (juce::AudioBuffer<float>& buffer, bool writeBack) noexcept
{
    const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    if (bypassDelay.getLength() == 0 || inputs <= 0 || numSamples <= 0)
        return;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, numSamples - start, bypassFrames.getCapacity());

        if (length <= 0 || ! bypassFrames.setSizeWithinCapacity (length))
            return;

        auto* left = buffer.getWritePointer (0) + start;
        auto* right = buffer.getWritePointer (juce::jmin (1, inputs - 1)) + start;
        auto* frames = bypassFrames.getFrames();

        for (int i = 0; i < length; ++i)
            frames[i] = { (double) right[i], (double) left[i] };

        bypassDelay.process (bypassFrames, length);

        if (writeBack)
            bypassFrames.copyToChannels (left, right, length);
    }
}

bool TarqStudioFrame::addWithinRoom (juce::MidiBuffer& target, const juce::MidiMessageMetadata& event, int samplePosition) noexcept
{
    if ((size_t) target.data.size() + storedSize (event.numBytes) > (size_t) config::midiBufferBytes)
        return false;

    target.addEvent (event.data, event.numBytes, juce::jmax (0, samplePosition));
    return true;
}

void TarqStudioFrame::mapHostInput (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int start, int length) noexcept
{
    const auto hostInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    auto& channels = port.getChannels();

    // Without host input (the host switched it off) nothing is mapped: the port reads silence.
    if (hostInputs <= 0)
        return;

    channels.setSizeWithinCapacity (getInputChannelCount(), length);

    for (int i = channels.getNumChannels(); --i >= 0;)
    {
        channels.pointChannelAt (i, buffer.getWritePointer (juce::jmin (hostInputs - 1, i)) + start, length);
        channels.countWrite (i);
    }
}

void TarqStudioFrame::copyToHost (juce::AudioBuffer<float>& buffer, routing::AudioPort& port, int start, int length) noexcept
{
    const auto& channels = port.getChannels();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), channels.getNumChannels());

    for (int i = numChannels; --i >= 0;)
    {
        if (channels.getWriteCount (i) > 0)
        {
            if (length == 0)
                continue;

            const auto* source = channels.getReadPointer (i);
            auto* destination = buffer.getWritePointer (i) + start;

            // A port that could not take the whole pass gives what it has; the rest is silence.
            const auto available = juce::jlimit (0, length, channels.getChannel (i).length);

            if (source != destination && source != nullptr)
                juce::FloatVectorOperations::copy (destination, source, available);

            if (available < length)
                juce::FloatVectorOperations::clear (destination + available, length - available);
        }
        else if (! buffer.hasBeenCleared())
        {
            buffer.clear (i, start, length);
        }
    }

    for (int channel = juce::jmax (channels.getNumChannels(), getTotalNumInputChannels()); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, start, length);
}

} // namespace tarq::frame
