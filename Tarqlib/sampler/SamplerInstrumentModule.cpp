// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerInstrumentModule.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/FrameConfig.h"
#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/routing/RoutingConfig.h"

#include <algorithm>
#include <cmath>

namespace tarq::sampler
{

namespace
{
    /** Bytes that one event takes in a framework MIDI buffer: its position, length and data. */
    constexpr int storedSize (int numBytes) noexcept
    {
        return (int) sizeof (juce::int32) + (int) sizeof (juce::uint16) + numBytes;
    }

    /** Adds an event when it fits the room the buffer has; answers whether it did. */
    bool addWithinRoom (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int position) noexcept
    {
        // Every buffer of the block was given this room when it was prepared.
        if (buffer.data.size() + storedSize (numBytes) > frame::config::midiBufferBytes)
            return false;

        buffer.addEvent (data, numBytes, position);
        return true;
    }

    /** The events that end something: lost, they would leave a note hanging. */
    bool isRelease (const juce::uint8* data, int numBytes) noexcept
    {
        if (numBytes < 2)
            return false;

        const int status = data[0] & 0xf0;
        const int second = numBytes > 2 ? data[2] : 0;

        if (status == 0x80 || (status == 0x90 && second == 0))
            return true;

        return status == 0xb0 && (data[1] == 120 || data[1] == 123
                                  || ((data[1] == 64 || data[1] == 66) && second < 64));
    }
}

detail::SamplerResourcesHolder::SamplerResourcesHolder (frame::TarqFrame* frame)
    : ownedResources (std::make_unique<modulation::SamplerResources> (frame, [] { return std::make_unique<InstrumentLists>(); }))
{
}

//==============================================================================
SamplerInstrumentModule::SamplerInstrumentModule (frame::TarqFrame* frameToUse, PadGridMaker makeGrid)
    : SamplerResourcesHolder (frameToUse),
      SamplerInstrument (*ownedResources, frameToUse, std::move (makeGrid))
{
    keptEvents.ensureSize ((size_t) frame::config::midiBufferBytes);
    pendingEvents.ensureSize ((size_t) frame::config::midiBufferBytes);
    retryEvents.ensureSize ((size_t) frame::config::midiBufferBytes);
    eventScratch.ensureSize ((size_t) frame::config::midiBufferBytes);
}

SamplerInstrumentModule::~SamplerInstrumentModule()
{
    leaveRenderOrder();

    // The pads refer to the voice groups, the sounds and the sources: they go first.
    deletePadGrid();
    ownedResources.reset();
}

//==============================================================================
void SamplerInstrumentModule::prepareToPlay (double sampleRate, int blockSize)
{
    SamplerInstrument::prepareToPlay (sampleRate, blockSize);
    ownedResources->prepareToPlay (sampleRate, blockSize);
    preparedBlockSize = blockSize;
    keptEvents.ensureSize ((size_t) frame::config::midiBufferBytes);
    pendingEvents.ensureSize ((size_t) frame::config::midiBufferBytes);
    retryEvents.ensureSize ((size_t) frame::config::midiBufferBytes);
    eventScratch.ensureSize ((size_t) frame::config::midiBufferBytes);
    gapFader.prepare (std::max (2, getAudioOutputPort().getChannels().getNumChannelRecords()), routing::config::gapFadeSamples);
    updateLatency();
}

void SamplerInstrumentModule::releaseResources()
{
    SamplerInstrument::releaseResources();
    getHub().getClassicSources().releaseResources();
    getVoiceGroups().releaseResources();
    getSoundList().releaseResources();
}

void SamplerInstrumentModule::instrumentChanged (juce::ChangeBroadcaster*)
{
    updateLatency();
}

int SamplerInstrumentModule::updatePadLatencyCompensation()
{
    auto& grid = getPadGrid();
    const int slowest = grid.getSlowestPadPath();
    grid.setPadPathLatency (slowest);
    return slowest;
}

//==============================================================================
bool SamplerInstrumentModule::beginModelChange()
{
    const double rate = getSampleRate();
    const auto& groups = getVoiceGroups().getTypedItems();
    int longestFade = 0;

    // Notes that come now would start voices that the change cuts off: they wait for the new
    // model. The bound keeps a change that never comes from silencing the instrument.
    holdEventsForModelChange();

    for (auto* group : groups)
    {
        group->requestStopAllVoices();
        longestFade = std::max (longestFade, group->getCrossfadeLength());
    }

    const auto anySounds = [&groups]
    {
        for (auto* group : groups)
            if (group->getActiveVoiceCount() > 0)
                return true;

        return false;
    };

    if (rate <= 0.0)
        return ! anySounds();

    // The fades take their length in rendered samples; the bounds leave room for a few blocks
    // and for a busy machine (whose audio thread may pause for tens of milliseconds between
    // blocks while voices still ring), and a stalled audio side (the host stopped processing,
    // every block skipped) ends the wait early: nothing would fade then however long the wait.
    const double fadeMs = 1000.0 * longestFade / rate;
    const double stallMs = 250.0;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    const double deadlineMs = startMs + fadeMs + 4.0 * stallMs;
    auto lastBlocks = getRenderedBlockCount();
    double lastProgressMs = startMs;

    while (anySounds())
    {
        const double nowMs = juce::Time::getMillisecondCounterHiRes();

        if (const auto blocks = getRenderedBlockCount(); blocks != lastBlocks)
        {
            lastBlocks = blocks;
            lastProgressMs = nowMs;
        }

        if (nowMs > deadlineMs || nowMs - lastProgressMs > stallMs)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

void SamplerInstrumentModule::holdEventsForModelChange() noexcept
{
    const int blockSize = juce::jmax (1, preparedBlockSize);
    const auto maxHoldBlocks = (juce::uint32) juce::jmax (1.0, 0.5 * getSampleRate() / blockSize);
    holdEventsUntilBlock.store (juce::jmax ((juce::uint32) 1, getRenderedBlockCount() + maxHoldBlocks));
}

void SamplerInstrumentModule::renewModelChangeHold() noexcept
{
    if (holdEventsUntilBlock.load() != 0)
        holdEventsForModelChange();
}

void SamplerInstrumentModule::endModelChange() noexcept
{
    holdEventsUntilBlock.store (0);
}

void SamplerInstrumentModule::keepEventsForNextBlock (const juce::MidiBuffer& events) noexcept
{
    // The releases always get their room; the rest only while three quarters are free.
    const int roomForAll = frame::config::midiBufferBytes * 3 / 4;

    for (const auto event : events)
    {
        const bool release = isRelease (event.data, event.numBytes);
        const bool fits = release || keptEvents.data.size() + storedSize (event.numBytes) <= roomForAll;

        if (! fits || ! addWithinRoom (keptEvents, event.data, event.numBytes, 0))
            droppedEvents.fetch_add (1, std::memory_order_relaxed);
    }
}

void SamplerInstrumentModule::mergeWaitingEvents (juce::MidiBuffer& events, int numSamples) noexcept
{
    // The kept events are older than all of this block's, also than those the frame kept at
    // its start: they come first (a note-off must not overtake its note-on).
    if (! keptEvents.isEmpty())
    {
        eventScratch.clear();

        for (const auto event : events)
            if (! addWithinRoom (eventScratch, event.data, event.numBytes, event.samplePosition))
                droppedEvents.fetch_add (1, std::memory_order_relaxed);

        events.clear();

        for (const auto* source : { &keptEvents, &eventScratch })
            for (const auto event : *source)
                if (! addWithinRoom (events, event.data, event.numBytes, event.samplePosition))
                    droppedEvents.fetch_add (1, std::memory_order_relaxed);

        keptEvents.clear();
        eventScratch.clear();
    }

    // The pad views' notes (queued on the message thread) join at their positions.
    getHub().getStats().takePendingEvents (pendingEvents);

    for (const auto event : pendingEvents)
        if (event.samplePosition >= 0 && event.samplePosition < juce::jmax (1, numSamples))
            if (! addWithinRoom (events, event.data, event.numBytes, event.samplePosition))
                droppedEvents.fetch_add (1, std::memory_order_relaxed);

    pendingEvents.clear();
}

void SamplerInstrumentModule::readPlayHead() noexcept
{
    auto* f = getFrame();
    auto* head = f != nullptr ? f->getPlayHead() : nullptr;

    if (head == nullptr)
        return;

    if (const auto position = head->getPosition())
    {
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            transport.bpm = *bpm;

        if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            transport.ppqPosition = *ppq;

        isPlaying = position->getIsPlaying();
    }
}

//==============================================================================
void SamplerInstrumentModule::processBlock()
{
    auto& output = getAudioOutputPort().getChannels();
    auto& events = getMidiInputPort().getEvents();
    const int numSamples = std::max (0, output.getNumSamples());
    auto& grid = getPadGrid();

    // The pads, their keys and the audible ones stay as they are for the whole block.
    const core::ScopedRankedTryLock gridLock (grid.getLock(), grid.getLockRank());

    // The voice pools matter only to notes: a block without any leaves them to the voices, which
    // meet an edit without harm (and a note that comes in late and meets one plays next block).
    const bool notesToPlace = ! events.isEmpty() || ! keptEvents.isEmpty() || ! retryEvents.isEmpty()
                               || getHub().getStats().getNumPendingEvents() > 0;

    if (! gridLock.isLocked() || ! isEveryLockFree (notesToPlace))
    {
        keepEventsForNextBlock (events);
        output.silenceUnwrittenChannels();
        fadeOverGap (numSamples);
        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    voicesMissedPiece = false;

    output.silenceUnwrittenChannels();
    setBlockOutput (&output);
    renderedBlocks.fetch_add (1, std::memory_order_relaxed);

    auto& buses = getBusList();
    buses.prepareBlock (numSamples);
    grid.prepareBlock (numSamples);
    mixIntoBuses (numSamples);

    // While the model is about to change the events wait for the new one; the voices fade.
    if (const auto holdUntil = holdEventsUntilBlock.load(); holdUntil != 0 && renderedBlocks.load() < holdUntil)
    {
        keepEventsForNextBlock (events);
        events.clear();
    }
    else
    {
        mergeWaitingEvents (events, numSamples);
    }

    getHub().handleMidiBuffer (events);
    readPlayHead();
    blockStartPosition = transport.ppqPosition;

    replayRetriedNotes();

    int samplesDone = 0;
    int samplesLeft = numSamples;
    auto next = events.cbegin();

    // A block without samples still plays its events: a note-off lost here would hang.
    if (numSamples == 0)
        for (; next != events.cend(); ++next)
            dispatch ((*next).data, (*next).numBytes);

    while (samplesLeft > 0)
    {
        int length = samplesLeft;
        const juce::uint8* eventData = nullptr;
        int eventBytes = 0;

        if (next != events.cend())
        {
            const auto event = *next;
            ++next;

            // Events are in time order; one before the block's done part plays where it is.
            const int position = std::max (event.samplePosition, samplesDone);

            if (position < samplesDone + samplesLeft)
            {
                length = position - samplesDone;
                eventData = event.data;
                eventBytes = event.numBytes;
            }
        }

        if (length > 0)
            renderPiece (samplesDone, length, length == samplesLeft);

        samplesDone += length;
        samplesLeft -= length;

        if (eventData != nullptr)
            dispatch (eventData, eventBytes);
    }

    // The strips and buses render the whole block at once, so they read every piece's values.
    getResources().showWholeBlock (numSamples);
    grid.renderPadBuses (numSamples, buses.getUnroutedMix());
    const bool busesRender = buses.isBlockOpen();      // not while an edit held the bus list (counted there)
    buses.processBlock (numSamples, &output);
    setBlockOutput (nullptr);

    // Voices that an edit held missed pieces of the block: rather than a gap in them, the block
    // fades out what sounded and the next one fades it in again (counted as skipped). A block
    // whose buses did not render is faded the same way.
    if (voicesMissedPiece)
    {
        fadeOverGap (numSamples);
        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
    }
    else if (! busesRender)
    {
        fadeOverGap (numSamples);
    }
    else
    {
        gapFader.passed (output.getArrayOfWritePointers(), output.getNumChannels(), 0, numSamples);
    }

    publishedBpm.store (transport.bpm, std::memory_order_relaxed);
    // Where the instrument stands once the block has played: the end of its last piece.
    publishedPpq.store (ownPosition, std::memory_order_relaxed);
}

void SamplerInstrumentModule::fadeOverGap (int numSamples) noexcept
{
    auto& output = getAudioOutputPort().getChannels();
    const int numChannels = std::min (output.getNumChannels(), gapFader.getNumChannels());

    if (gapFader.skipped (output.getArrayOfWritePointers(), numChannels, 0, numSamples))
        for (int c = 0; c < numChannels; ++c)
            if (output.getWriteCount (c) == 0)
                output.countWrite (c);
}

bool SamplerInstrumentModule::isEveryLockFree (bool notesToPlace) noexcept
{
    // Tried and let go one at a time, as the block takes them later; the block holds the grid's
    // lock, and edits that delete what the block walks hold the frame's, so what is found here
    // is still there when the block takes it.
    if (! getVoiceGroups().isFree() || ! getSoundList().isFree())
        return false;

    const auto& pads = getPadGrid().getTypedItems();

    for (int i = pads.size(); --i >= 0;)
        if (! pads.getUnchecked (i)->isFree (notesToPlace))
            return false;

    return true;
}

void SamplerInstrumentModule::replayRetriedNotes() noexcept
{
    if (retryEvents.isEmpty())
        return;

    eventScratch.swapWith (retryEvents);

    for (const auto event : eventScratch)
        playOnPad (event.data, event.numBytes);

    eventScratch.clear();
}

void SamplerInstrumentModule::playOnPad (const juce::uint8* data, int numBytes) noexcept
{
    const bool isOn = (data[0] & 0xf0) == 0x90 && numBytes > 2 && (data[2] & 0x7f) != 0;
    const int key = data[1] & 0x7f;
    auto& grid = getPadGrid();
    auto* pad = grid.getPadForKey (key);

    if (pad == nullptr || ! (isOn ? grid.isPlayable (*pad) : grid.holdsPad (*pad)))
        return;

    // A note that meets an edit holding a lock below the grid is played again at the start of
    // the next block (its sources were told already): a lost note-off would hang its voices.
    // While one waits, the notes after it wait behind it, so that none overtakes it.
    if (! retryEvents.isEmpty())
    {
        keepForRetry (data, numBytes);
        return;
    }

    const auto missesBefore = dsp::busyNotes::get();

    if (isOn)
        pad->trigger (data[2] & 0x7f, (data[0] & 0x0f) + 1);
    else
        pad->stop();

    if (dsp::busyNotes::get() != missesBefore)
        keepForRetry (data, numBytes);
}

void SamplerInstrumentModule::keepForRetry (const juce::uint8* data, int numBytes) noexcept
{
    retriedNotes.fetch_add (1, std::memory_order_relaxed);

    if (! addWithinRoom (retryEvents, data, numBytes, 0))
        droppedEvents.fetch_add (1, std::memory_order_relaxed);
}

void SamplerInstrumentModule::renderPiece (int start, int numSamples, bool last) noexcept
{
    const double rate = getSampleRate();
    beatsPerSample = rate > 0.0 ? transport.bpm / (rate * 60.0) : 0.0;
    transport.subBlockBeats = numSamples * beatsPerSample;

    // Every piece at its own start: the host's block position moved on by the samples before
    // the piece while the host plays, otherwise the node's own clock, which runs on from there.
    transport.ppqPosition = isPlaying ? blockStartPosition + start * beatsPerSample : ownPosition;
    ownPosition = transport.ppqPosition + transport.subBlockBeats;

    getResources().renderModulationSources (numSamples, modulation::PlayPosition { transport.bpm, transport.ppqPosition }, start);
    getSoundList().renderVinylSounds (numSamples);
    if (! getVoiceGroups().render (start, numSamples, transport, last))
        voicesMissedPiece = true;

    if (beatsPerSample > 0.0)
        transport.positionInSamples = (juce::int64) (transport.ppqPosition / beatsPerSample);
}

void SamplerInstrumentModule::dispatch (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 2 || numBytes > 3)
        return;

    const int status = data[0] & 0xf0;
    const int first = data[1] & 0x7f;
    const int second = numBytes > 2 ? data[2] & 0x7f : 0;
    auto& grid = getPadGrid();

    // Three bytes at most: the message lives in its own storage, nothing is allocated.
    const juce::MidiMessage message (data[0], numBytes > 1 ? data[1] : 0, numBytes > 2 ? data[2] : 0);

    if (status == 0x80 || status == 0x90)
    {
        getResources().handleMidiEvent (message);
        playOnPad (data, numBytes);
        return;
    }

    if (status == 0xe0)
    {
        getResources().handleMidiEvent (message);
        return;
    }

    if (status != 0xb0)
        return;

    if (first == 123 || first == 120)
    {
        getResources().handleMidiEvent (message);
        getResources().getEnvelopes().noteOff();

        // Hosts send these when their transport stops, and the previews stop with all sound
        // off: nothing may keep sounding for want of a note-off. Every pad's note is released
        // as its note-off would; all sound off also fades every voice out at once.
        const auto& pads = grid.getTypedItems();

        for (int i = pads.size(); --i >= 0;)
        {
            auto* pad = pads.getUnchecked (i);
            const auto missesBefore = dsp::busyNotes::get();
            const bool waits = ! retryEvents.isEmpty();

            if (! waits)
                pad->stop();

            // One that met an edit, or that would overtake a note waiting, gets its note-off
            // in the next block.
            if (const int key = pad->getKey(); key >= 0 && (waits || dsp::busyNotes::get() != missesBefore))
            {
                const juce::uint8 noteOff[] = { 0x80, (juce::uint8) (key & 0x7f), 0 };
                keepForRetry (noteOff, 3);
            }
        }

        if (first == 120)
            getVoiceGroups().stopAllVoices();

        return;
    }

    if (first == 1)
        getSoundList().setVinylPositions ((double) second / 127.0);

    getResources().handleMidiEvent (message);
}

//==============================================================================
void SamplerInstrumentModule::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    ownedResources->addToXml (element, restoreMode);
    SamplerInstrument::writeXmlAttributes (element, restoreMode);
}

void SamplerInstrumentModule::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    ownedResources->restoreFromXml (element, restoreMode, history);

    // Older files keep the voice groups and the sounds beside the resources.
    const auto version = element.hasAttribute ("version") ? core::readNumber (element.getStringAttribute ("version")) : 0.0;

    if (! (version > 1.7))
    {
        getVoiceGroups().restoreFromXml (element, restoreMode, history);
        getSoundList().restoreFromXml (element, restoreMode, history);
    }

    SamplerInstrument::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::sampler
