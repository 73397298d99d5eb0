// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SamplerInstrument.h"

#include "Tarqlib/routing/dsp/GapFader.h"
#include "Tarqlib/sampler/dsp/SamplerTransport.h"

#include <atomic>
#include <memory>

namespace tarq::sampler
{

namespace detail
{
    /** Builds the sampler resources before the instrument that uses them. */
    struct SamplerResourcesHolder
    {
        explicit SamplerResourcesHolder (frame::TarqFrame* frame);
        std::unique_ptr<modulation::SamplerResources> ownedResources;
    };
}

/** The sampler node of the routing web: the instrument with its block processing, which turns
    the block's MIDI into voices and audio. The block is cut at every MIDI event: each piece
    renders the modulation sources, the scratch sounds and the voice groups, then the event is
    dispatched (notes to the MIDI sources and the pads of the key map, pitch bend and
    controllers to their sources, the modulation wheel to the scratch sounds). After the pieces
    the audible pads' strips and then the mixer buses render into the output port.

    Controllers 123 (all notes off) and 120 (all sound off), which hosts send when their
    transport stops, end what sounds: every pad's note is released as its note-off would be, the
    instrument-wide envelopes are released and the note statistics are reset; all sound off also
    fades every voice out over its group's fade-out.

    Threading: processBlock() [audio thread] holds the pad grid's lock (tried) for the whole
    block, allocates nothing and waits for no lock. A block plays only when no edit holds any
    lock that its notes and voices take (the grid, the voice group list and every group, every
    pad's layer list, every voice pool, the sound list: each tried and let go at its start);
    otherwise it is silent and counted, and its MIDI events wait for the next block. A note that
    still meets an edit within the block (one that began after that check) is handed to its pad
    again at the start of the next block, and counted. Everything else [message thread].
*/
class SamplerInstrumentModule : private detail::SamplerResourcesHolder,
                                public SamplerInstrument
{
    TARQ_XMLABLE (SamplerInstrumentModule)

public:
    /** The resources for the frame (may be null), then the instrument; the transport starts at
        120 bpm, stopped. */
    explicit SamplerInstrumentModule (frame::TarqFrame* frame, PadGridMaker makeGrid = {});
    ~SamplerInstrumentModule() override;

    //==============================================================================
    /** Renders the output port's block (its sample count) with the MIDI input port's events.
        [audio thread] */
    void processBlock() override;

    /** The instrument, then the resources (modulation sources, voice groups, sounds); reserves
        what the block uses. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** The pad grid, the bus list, the MIDI sources, the voice groups and the sounds. */
    void releaseResources() override;

    /** Keeps the events of a block that could not run, for the start of the next one (releases
        first when the room runs short). [audio thread] */
    void keepEventsForNextBlock (const juce::MidiBuffer& events) noexcept;

    //==============================================================================
    /** Where the node stands in musical time. [audio thread] */
    const dsp::SamplerTransport& getTransport() const noexcept  { return transport; }

    /** The tempo and position in beats at the end of the last block. [any thread] */
    double getPublishedBpm() const noexcept                     { return publishedBpm.load (std::memory_order_relaxed); }
    double getPublishedPpqPosition() const noexcept             { return publishedPpq.load (std::memory_order_relaxed); }
    double getOwnPosition() const noexcept                      { return ownPosition; }

    /** Blocks that were silent because an edit held the pad grid or a lock below it. [any thread] */
    int getSkippedBlockCount() const noexcept                   { return skippedBlocks.load (std::memory_order_relaxed); }

    /** Notes that met an edit inside a block and were played again in the next. [any thread] */
    int getRetriedNoteCount() const noexcept                    { return retriedNotes.load (std::memory_order_relaxed); }

    /** Events kept for the next block (a skipped block's, a model change's, notes to retry).
        [audio thread] */
    bool hasKeptEvents() const noexcept                         { return ! keptEvents.isEmpty() || ! retryEvents.isEmpty(); }

    /** Events dropped because the room for kept events ran short. [any thread] */
    int getDroppedEventCount() const noexcept                   { return droppedEvents.load (std::memory_order_relaxed); }

    /** Blocks that rendered (skipped ones not counted). [any thread] */
    juce::uint32 getRenderedBlockCount() const noexcept         { return renderedBlocks.load (std::memory_order_relaxed); }

    /** Before the model is replaced: the blocks' events wait for the new model (they are
        kept, as a skipped block's are, until endModelChange() or for half a second at most),
        every voice fades out over its group's fade-out ("chktime"), and this waits, holding no
        lock, until the audio thread has played the fades, or until no block has rendered for a
        while (no audio runs, or every block meets an edit), or until the longest fade and a few
        blocks have passed. Answers whether every voice had ended.
        [message thread, no lock held that the audio thread takes] */
    bool beginModelChange();

    /** The new model is in place: the kept events play from the next block on. [message thread] */
    void endModelChange() noexcept;

    /** During a model change (between beginModelChange() and endModelChange()): the blocks'
        events wait for half a second more from now, while what the new model replaced is
        deleted (its destructors take locks that the block tries, and a block that meets one
        while new notes ring would be cut). Outside a change nothing happens. [message thread] */
    void renewModelChangeHold() noexcept;

    //==============================================================================
    /** The resources' element, then the instrument's. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The resources, then (for an element without "version" or one of 1.7 or below) the voice
        groups and sounds from their own children as older files keep them, then the instrument. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Called once the buses are open for the block, before the pieces: what else the node
        delivers into its buses (the product's file previews). [audio thread] */
    virtual void mixIntoBuses (int /*numSamples*/) noexcept {}

    /** A change of the pad selection or the buses: the pads' latency compensation follows. */
    void instrumentChanged (juce::ChangeBroadcaster* source) override;

    /** The play head's position for the block (the frame's), or nothing. [audio thread] */
    virtual void readPlayHead() noexcept;

    /** Lines the pads' layers up with the slowest path; answers that path's latency (the
        pads' strips and their layers', in the instrument's samples). */
    virtual int updatePadLatencyCompensation();

private:
    void renderPiece (int start, int numSamples, bool last) noexcept;
    void dispatch (const juce::uint8* data, int numBytes) noexcept;
    void playOnPad (const juce::uint8* data, int numBytes) noexcept;
    void replayRetriedNotes() noexcept;
    void keepForRetry (const juce::uint8* data, int numBytes) noexcept;
    bool isEveryLockFree (bool notesToPlace) noexcept;
    void fadeOverGap (int numSamples) noexcept;
    void mergeWaitingEvents (juce::MidiBuffer& events, int numSamples) noexcept;
    void holdEventsForModelChange() noexcept;

    dsp::SamplerTransport transport;
    double beatsPerSample = 0.0;
    double ownPosition = 0.0;           // where the node's own clock starts the next piece
    double blockStartPosition = 0.0;    // the block's first position, in quarter notes
    bool isPlaying = false;
    bool voicesMissedPiece = false;     // an edit took a voice group inside the block
    routing::GapFader gapFader;         // the output port's channels; prepared with the instrument

    // Audio thread only; room reserved in prepareToPlay().
    juce::MidiBuffer keptEvents;
    juce::MidiBuffer pendingEvents;
    juce::MidiBuffer retryEvents;       // pad notes that met an edit: their sources were told
    juce::MidiBuffer eventScratch;      // the block's events while kept ones go first; retries being played

    std::atomic<double> publishedBpm { 120.0 };
    std::atomic<double> publishedPpq { 0.0 };
    std::atomic<int> skippedBlocks { 0 };
    std::atomic<int> retriedNotes { 0 };
    std::atomic<int> droppedEvents { 0 };
    std::atomic<juce::uint32> renderedBlocks { 0 };
    std::atomic<juce::uint32> holdEventsUntilBlock { 0 };   // set by the message thread; 0 holds none
    int preparedBlockSize = 0;                              // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerInstrumentModule)
};

} // namespace tarq::sampler
