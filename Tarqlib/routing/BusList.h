// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/MultiClientAudioSampleBuffer.h"
#include "Tarqlib/routing/SSE2TransportBuffer.h"
#include "Tarqlib/routing/TypedAudioItemList.h"
#include "Tarqlib/routing/dsp/LatencyDelayLine.h"

#include <atomic>
#include <memory>

namespace tarq::core
{
class OnOffParameter;
}

namespace tarq::routing
{

class Sends;

/** The instrument's mixer buses in the user's order, the unrouted mix (pads without a target
    bus), latency alignment across the buses, the output pair count of the processor and the
    registry of the send lists that follow the buses.

    Rendering: prepareBlock() opens a block and resets every bus of the list (active or not), so
    that no writer meets an input left over from an earlier block; then the pads write; then
    processBlock() renders the active buses so that every bus runs after all buses that feed it
    (among buses that do not feed each other, the last in the list first), and adds the unrouted
    mix to channels 0 and 1 unless a bus is soloed. Targets that would make buses feed each
    other in a loop are refused, so such an order always exists.

    Threading: prepareBlock() and processBlock() [audio thread]; they try the list's lock and
    render nothing for the block when an edit holds it (counted). Everything else [message
    thread]; what the audio thread walks (the render order, the delay lines) is built aside and
    swapped in under the list's lock. A bus that is destroyed while listed first leaves all of
    it (forgetBus()).
*/
class BusList : public TypedAudioItemList<Bus>,
                private juce::ChangeListener
{
    TARQ_XMLABLE (BusList)

public:
    BusList();
    ~BusList() override;

    //==============================================================================
    /** A bus owned by this list, with the list's modulation context. Without an element (a bus
        the user adds) it is named "bus" followed by the item count plus 1 and every registered
        send list gets a send for it; its chain starts empty (no menu asks for a first effect:
        the user adds effects in its editor). */
    std::unique_ptr<AudioItem> createItem (const juce::XmlElement* element) override;

    /** Only "bus" children are buses. */
    bool isItemElement (const juce::XmlElement& child) const override;

    /** The bus takes the list's modulation info and is listened to; latency and render order
        follow. */
    void itemInserted (Bus* bus) override;
    void itemRemoved (Bus* bus) override;

    void itemStateChanged (AudioItem* item, bool removed) override;
    void audibleItemsChanged (const juce::Array<MuteSoloItem*>& audibleItems) override;

    /** Stores the rate and block size, prepares every bus and sizes the unrouted mix. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    //==============================================================================
    /** Copies the modulation context into the list and into every bus. */
    void setModulationInfo (const modulation::ModulationInfo& info);
    const modulation::ModulationInfo& getModulationInfo() const noexcept  { return modulationInfo; }

    /** The processor's output pair count: every bus's "out" offers "Out 1" .. "Out n" from now
        on; current values stay as they are. */
    void setNumOutputs (int numPairs);
    int getNumOutputs() const noexcept                             { return numOutputPairs; }

    //==============================================================================
    /** Opens the block: resets the unrouted mix and the input of every bus of the list. Writers
        (pad strips, their sends) deliver into the buses only from here to the end of
        processBlock(): a bus that is destroyed waits for such a block to end. [audio thread] */
    void prepareBlock (int numSamples) noexcept;

    /** Renders the active buses into out, then the unrouted mix into channels 0 and 1; closes
        the block. [audio thread] */
    void processBlock (int numSamples, MultiClientAudioSampleBuffer<float>* out) noexcept;

    /** Where pads without a target bus deliver. [audio thread, during a block] */
    SSE2TransportBuffer& getUnroutedMix() noexcept                 { return unroutedMix; }

    /** Whether the running block was opened and its buses reset. [audio thread] */
    bool isBlockOpen() const noexcept                              { return blockOpen.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Lines all buses up with the slowest chain: each bus is delayed by the largest chain
        latency minus its own, the unrouted mix by the largest. New delay lines are made aside
        and swapped in under the list's lock. */
    void updateLatencyCompensation();
    int getMixLatencyCompensation() const noexcept                 { return mixDelay.getLength(); }

    /** The active buses in the order in which they render. */
    juce::Array<Bus*> getRenderOrder() const;

    /** Rebuilds the render order after a target or a send changed. */
    void routingChanged();

    /** Whether pointing source at target would make buses feed each other in a loop (also when
        target is source). */
    static bool wouldCreateLoop (const Bus& source, const Bus& target);

    //==============================================================================
    /** Send lists that follow this list's buses; used by Sends::setRegistered(). A list is
        held once however often it registers. */
    void registerSendList (Sends& list);
    void unregisterSendList (Sends& list);
    const juce::Array<Sends*>& getRegisteredSendLists() const noexcept  { return registeredSendLists; }

    /** "sends": stored with the list. */
    core::OnOffParameter& getSendsParameter() const noexcept       { return *sendsParameter; }

    /** Blocks cut short because they were longer than the prepared block size. */
    int getNumShortenedBlocks() const noexcept                     { return shortenedBlocks.load (std::memory_order_relaxed); }

    /** Blocks in which an edit held the list's lock, so that no bus rendered. [any thread] */
    int getSkippedBlockCount() const noexcept                      { return skippedBlocks.load (std::memory_order_relaxed); }

    core::LockRank getLockRank() const noexcept override           { return core::LockRank::busList; }

    /** Whether the list is reading its buses from XML (their targets are resolved afterwards). */
    bool isReadingBuses() const noexcept                           { return readingBuses; }

    //==============================================================================
    /** One "bus" child per bus, then the "sends" parameter. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The buses (existing ones to the trash with the history), their targets once all of
        them exist, then "sends". */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    friend class Bus;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void rebuildRenderOrder();

    /** Takes a bus that is being destroyed out of everything the audio thread reads: the render
        order, the item arrays, the targets of other buses and of every send, then lets the open
        block end. */
    void forgetBus (Bus& bus);
    void waitForBlockToClose() const;
    void nameNewBus (Bus& bus);

    SSE2TransportBuffer unroutedMix;
    LatencyDelayLine mixDelay;
    juce::Array<Sends*> registeredSendLists;   // not owned; lists leave when they are deleted
    std::unique_ptr<core::OnOffParameter> sendsParameter;
    modulation::ModulationInfo modulationInfo;
    int numOutputPairs = 1;
    bool readingBuses = false;

    // The buses that are items of the list and not being deleted; the render order is built
    // from these alone, so it never takes in a half-deleted bus.
    juce::Array<Bus*> listedBuses;

    // Built on the message thread, swapped in under the list's lock, read by the audio thread.
    juce::Array<Bus*> renderOrder;
    std::atomic<bool> anySoloed { false };
    std::atomic<bool> blockOpen { false };     // written by the audio thread
    std::atomic<int> shortenedBlocks { 0 };
    std::atomic<int> skippedBlocks { 0 };
    std::atomic<unsigned> blockSerial { 0 };    // odd from prepareBlock() to the end of processBlock()

    JUCE_DECLARE_WEAK_REFERENCEABLE (BusList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusList)
};

} // namespace tarq::routing
