// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/fx/Meter.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemClientTyped.h"
#include "Tarqlib/routing/MultiClientAudioSampleBuffer.h"
#include "Tarqlib/routing/SSE2TransportBuffer.h"
#include "Tarqlib/routing/dsp/LatencyDelayLine.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::core
{
class SimpleParameter;
}

namespace tarq::routing
{

class Bus;
class BusList;
class Sends;

/** Mixes the first n frames into a pair of float channels of a port: a channel that nothing
    wrote in this block takes the frames, a written one adds them (in double precision); both
    count the write. The first frame double (right) goes to the second channel. [audio thread] */
void mixFramesIntoChannels (const SSE2Buffer& frames, int numFrames, MultiClientAudioSampleBuffer<float>& outputs,
                            int leftChannel, int rightChannel) noexcept;

class BusTargetClient;

/** An effect chain with routing: the mixer buses of the instrument (items of its BusList) and
    the strips of pads ("padFX") and sound setups ("layerFX"), which are made with the bus list
    as owner but are not its items.

    In a block, writers deliver stereo frames into the bus's input; processBlock() runs them
    through the latency delay, the chain (also when its power is off: then it passes the block),
    the amp stage (volume, up to +24 dB, and pan, both ramped across the block from the block
    before) and the meter, mixes the sends into
    their targets and delivers the result to exactly one place: the target bus, else the
    caller's fallback receiver, else the output pair ("out" n is channels 2n - 2 and 2n - 1).
    A bus that received nothing in a block and has neither effects nor a latency delay skips
    its stages: its amp and meter move on as over silence, and it delivers nothing (into an
    output pair it delivers the silence).

    Threading: processBlock() [audio thread], inside the bus list's block; everything else
    [message thread]. The audio thread reads the target, the output pair and the listed flag
    through atomics that the message thread keeps.
*/
class Bus : public fx::MonoPhonicMultiFXChain,
            public core::ParamaterRecalculator
{
    TARQ_XMLABLE (Bus)

public:
    /** The most output pairs "out" can name; larger stored values are read as this. */
    static constexpr int maxOutputPairs = 64;

    /** A bus choosing its target and its sends among the buses of the owner list. */
    explicit Bus (BusList& ownerList);
    ~Bus() override;

    /** Leaves the owner list's render order and every bus's target, and its clients let go. */
    bool detachForLaterDeletion() override;

    //==============================================================================
    /** Renders the block of n frames into the target bus, else fallback, else out (both may be
        null). An output pair beyond out's channels is skipped. [audio thread] */
    void processBlock (int numSamples, SSE2TransportBuffer* fallback,
                       MultiClientAudioSampleBuffer<float>* out) noexcept;

    /** Whether a block would leave the bus unchanged for the caller's fallback receiver: no
        latency delay, no effect, the amp at unity and centre with no ramp pending, the meter
        not measuring, no send and no target bus. Writers may then write into the fallback
        themselves. [audio thread] */
    bool passesBlocksUnchanged() const noexcept;

    /** Where writers deliver into the bus. [audio thread, during a block] */
    SSE2TransportBuffer& getInput() noexcept                      { return input; }

    /** Whether writers may deliver into this bus in the running block: it is an item of its
        list, and that list has reset its buses for the block. [audio thread] */
    bool acceptsWrites() const noexcept;

    //==============================================================================
    /** Prepares the chain, sets the meter's fall to full scale per second, sizes the input for
        blocks of up to blockSize frames and forgets any earlier block.
        [message thread, the bus not rendered meanwhile] */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Releases the chain. */
    void releaseResources() override;

    /** Recalculator of "out": the output pair follows the value. */
    void recalculate (core::Parameter* parameter) override;

    /** Trashes every registered send that targets this bus, then detaches the bus's clients;
        all with the history. */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** Moves every send of the bus's own list to the trash, last first. */
    void trashAllSends (core::TarqHistory* history);

    //==============================================================================
    /** The bus this one delivers into, or null. */
    Bus* getTargetBus() const noexcept;

    /** Points the bus at the target (undoably with a history). A target that canTarget() refuses
        is not taken; answers whether the bus now points at the target. */
    bool setTargetBus (Bus* target, core::TarqHistory* history);

    /** Whether the bus may deliver into the candidate: not itself, and no loop of buses
        feeding each other would arise. Null (no target) is always allowed. */
    bool canTarget (const Bus* candidate) const;

    /** Shows the target menu ("none" and every bus of the owner list this bus may deliver into,
        the current one ticked) and sets the choice with the history when it arrives. */
    void chooseTarget (core::TarqHistory* history);

    /** Whether the bus feeds the other directly: through its target or one of its sends. */
    bool feeds (const Bus& other) const;

    BusTargetClient& getTargetClient() noexcept                    { return *targetBus; }
    fx::StereoAmp& getAmp() noexcept                               { return *amp; }
    fx::Meter& getMeter() noexcept                                 { return *meter; }
    Sends& getSends() noexcept                                     { return *sends; }
    core::SimpleParameter& getOutParameter() noexcept              { return *out; }
    BusList* getOwnerList() const;

    /** Makes a view of a bus; the editors install one per hook. */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (Bus&)>;

    /** The bus's row (the mixer strip) from the installed maker, else the audio item's row. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** The bus's context editor from the installed maker, else the audio item's. */
    std::unique_ptr<juce::Component> createContextEditor() override;

    static void setRowMaker (ViewMaker maker);
    static void setContextEditorMaker (ViewMaker maker);

    /** Tells the receive views that sends pointing at this bus changed. */
    juce::ChangeBroadcaster& getReceiveBroadcaster() noexcept      { return receiveBroadcaster; }

    int getFirstOutputChannel() const noexcept                     { return firstOutputChannel.load (std::memory_order_relaxed); }
    int getSecondOutputChannel() const noexcept                    { return secondOutputChannel.load (std::memory_order_relaxed); }

    /** The latency of the bus's effect chain: the sum over its active elements. */
    int getChainLatencySamples() const;

    /** The length of the delay that lines the bus up with the slowest bus. */
    int getLatencyCompensation() const noexcept                    { return delay.getLength(); }

    //==============================================================================
    /** See the XML notes in Bus.cpp. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    friend class BusList;
    friend class BusTargetClient;

    void targetChanged();
    void readTargetFrom (const juce::XmlElement& busElement, int restoreMode, core::TarqHistory* history);
    void readPendingTarget (core::TarqHistory* history);
    void rebuildOutputOptions (int numPairs);

    void mixSends (const SSE2Buffer& block, int numFrames) noexcept;
    void deliver (SSE2Buffer& block, int numFrames, SSE2TransportBuffer* fallback,
                  MultiClientAudioSampleBuffer<float>* outputs) noexcept;

    std::unique_ptr<Sends> sends;
    std::unique_ptr<core::SimpleParameter> out;
    std::unique_ptr<BusTargetClient> targetBus;
    std::unique_ptr<fx::StereoAmp> amp;
    juce::ChangeBroadcaster receiveBroadcaster;
    juce::WeakReference<BusList> owner;
    std::unique_ptr<fx::Meter> meter;
    BusList* const ownerForAudio;           // read by audio only while the bus is listed, so alive

    SSE2TransportBuffer input;
    LatencyDelayLine delay;                 // swapped by the owner list under its lock

    // Written on the message thread, read by the audio thread.
    std::atomic<Bus*> audioTarget { nullptr };
    std::atomic<int> firstOutputChannel { 0 };
    std::atomic<int> secondOutputChannel { 1 };
    std::atomic<bool> listed { false };     // an item of the owner list (written by the list)

    // The target element kept while the owner list reads all its buses, so that a target that
    // comes later in the list is found by id once every bus exists.
    std::unique_ptr<juce::XmlElement> pendingTarget;
    int pendingTargetMode = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Bus)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bus)
};

/** A bus's reference to the bus it delivers into. A target that is the bus itself or that
    would close a loop of buses feeding each other is never taken (reading, undo and choosing
    alike): the reference then points at none. */
class BusTargetClient : public AudioItemClientTyped<Bus>
{
public:
    BusTargetClient (BusList* busListToChooseFrom, Bus& owningBus);

    void setItemDirect (AudioItem* newItem) override;
    void itemChanged() override;

private:
    Bus& bus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusTargetClient)
};

} // namespace tarq::routing
