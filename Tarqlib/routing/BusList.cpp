// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusList.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/routing/ParameterChild.h"
#include "Tarqlib/routing/Sends.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace tarq::routing
{

BusList::BusList()
    : sendsParameter (std::make_unique<core::OnOffParameter> ("sends", true))
{
}

BusList::~BusList()
{
    for (auto* bus : getTypedItems())
        bus->listed.store (false, std::memory_order_release);

    masterReference.clear();
    listedBuses.clear();

    {
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        renderOrder.clear();
    }

    sendsParameter.reset();
}

//==============================================================================
std::unique_ptr<AudioItem> BusList::createItem (const juce::XmlElement* element)
{
    auto bus = std::make_unique<Bus> (*this);
    bus->assign (modulationInfo);

    if (element != nullptr)
        return bus;

    nameNewBus (*bus);

    // A copy: adding sends can make send lists register or leave.
    const auto registry = registeredSendLists;

    for (int i = registry.size(); --i >= 0;)
        if (registeredSendLists.contains (registry.getUnchecked (i)))
            registry.getUnchecked (i)->addSendFor (bus.get(), nullptr);

    return bus;
}

void BusList::nameNewBus (Bus& bus)
{
    bus.setName ("bus" + juce::String (getNumItems() + 1));
}

bool BusList::isItemElement (const juce::XmlElement& child) const
{
    return child.getTagName().equalsIgnoreCase ("bus");
}

void BusList::itemInserted (Bus* bus)
{
    listedBuses.addIfNotAlreadyThere (bus);

    {
        // Whatever the bus held from an earlier life is forgotten before writers may reach it.
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        bus->input.clear();
    }

    bus->listed.store (true, std::memory_order_release);
    bus->assign (modulationInfo);
    bus->addChangeListener (this);
    updateLatencyCompensation();
}

void BusList::itemRemoved (Bus* bus)
{
    bus->listed.store (false, std::memory_order_release);
    listedBuses.removeAllInstancesOf (bus);
    bus->removeChangeListener (this);
    rebuildRenderOrder();
    updateLatencyCompensation();
}

void BusList::forgetBus (Bus& bus)
{
    listedBuses.removeAllInstancesOf (&bus);
    unpublishItem (bus);

    // Everything the audio thread reads that leads to the bus is cleared under the lock the bus
    // block holds, in storage made before it; the old storage goes after it.
    auto remainingOrder = renderOrder;
    remainingOrder.removeAllInstancesOf (&bus);
    auto senders = registeredSendLists;

    for (auto* other : getTypedItems())
        senders.addIfNotAlreadyThere (other->sends.get());

    {
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        bus.listed.store (false, std::memory_order_release);
        renderOrder.swapWith (remainingOrder);

        for (auto* other : getTypedItems())
        {
            Bus* expected = &bus;
            other->audioTarget.compare_exchange_strong (expected, nullptr, std::memory_order_acq_rel);
        }

        for (auto* sendList : senders)
            for (auto* send : sendList->getTypedItems())
                send->dropAudioTarget (bus);
    }

    waitForBlockToClose();
}

void BusList::waitForBlockToClose() const
{
    // Writers that read the bus before it left (pad strips, sends) do so only inside the block
    // that was running then, between prepareBlock() and processBlock(), also when the block
    // found the lock taken: once that block has ended, none holds it any more. A block that never
    // ends (audio stopped in the middle) is not waited for long.
    const auto running = blockSerial.load (std::memory_order_acquire);

    if ((running & 1u) == 0)
        return;

    const auto started = std::chrono::steady_clock::now();

    while (blockSerial.load (std::memory_order_acquire) == running
            && std::chrono::steady_clock::now() - started < std::chrono::seconds (1))
        std::this_thread::sleep_for (std::chrono::microseconds (100));
}

void BusList::itemStateChanged (AudioItem* item, bool removed)
{
    TypedAudioItemList<Bus>::itemStateChanged (item, removed);
    rebuildRenderOrder();
}

void BusList::audibleItemsChanged (const juce::Array<MuteSoloItem*>& audibleItems)
{
    anySoloed.store (! getMuteSoloSet().getSoloedItems().isEmpty(), std::memory_order_relaxed);
    TypedAudioItemList<Bus>::audibleItemsChanged (audibleItems);
    rebuildRenderOrder();
}

void BusList::prepareToPlay (double newSampleRate, int newBlockSize)
{
    unroutedMix.reserve (newBlockSize);
    unroutedMix.clear();
    TypedAudioItemList<Bus>::prepareToPlay (newSampleRate, newBlockSize);
}

void BusList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateLatencyCompensation();
    sendChangeMessage();
}

//==============================================================================
void BusList::setModulationInfo (const modulation::ModulationInfo& info)
{
    modulationInfo.assign (info);
    const auto buses = getTypedItems();

    for (int i = buses.size(); --i >= 0;)
        buses.getUnchecked (i)->assign (modulationInfo);
}

void BusList::setNumOutputs (int numPairs)
{
    // A range needs at least one pair: "Out 1" is always offered.
    numOutputPairs = std::max (1, numPairs);
    const auto buses = getTypedItems();

    for (int i = buses.size(); --i >= 0;)
        buses.getUnchecked (i)->rebuildOutputOptions (numOutputPairs);
}

//==============================================================================
void BusList::prepareBlock (int numSamples) noexcept
{
    // A block runs from here to the end of processBlock(), whatever the lock says: the serial is
    // odd meanwhile (a bus that is destroyed waits for such a block to end).
    if ((blockSerial.load (std::memory_order_relaxed) & 1u) == 0)
        blockSerial.fetch_add (1, std::memory_order_acq_rel);

    // Pads deliver into the unrouted mix even in a block that renders no bus: it is reset always.
    bool fitted = unroutedMix.reset (numSamples);

    const core::ScopedRankedTryLock lock (getLock(), getLockRank());

    if (! lock.isLocked())
    {
        blockOpen.store (false, std::memory_order_release);
        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // Every bus, not only the active ones: sends and targets may deliver into any of them.
    for (auto* bus : getTypedItems())
        fitted = bus->input.reset (numSamples) && fitted;

    if (! fitted)
        shortenedBlocks.fetch_add (1, std::memory_order_relaxed);

    blockOpen.store (true, std::memory_order_release);
}

void BusList::processBlock (int numSamples, MultiClientAudioSampleBuffer<float>* out) noexcept
{
    {
        const core::ScopedRankedTryLock lock (getLock(), getLockRank());

        if (lock.isLocked() && isBlockOpen())
        {
            for (auto* bus : renderOrder)
                bus->processBlock (numSamples, nullptr, out);

            unroutedMix.padTo (numSamples);
            auto& mix = unroutedMix.current();
            const int frames = std::max (0, std::min (numSamples, mix.getSize()));
            mixDelay.process (mix, frames);

            if (out != nullptr && ! anySoloed.load (std::memory_order_relaxed) && out->getNumChannels() >= 2)
                mixFramesIntoChannels (mix, frames, *out, 0, 1);
        }
    }

    // Nothing may deliver into the buses again until the next block has reset them.
    blockOpen.store (false, std::memory_order_release);

    if ((blockSerial.load (std::memory_order_relaxed) & 1u) != 0)
        blockSerial.fetch_add (1, std::memory_order_acq_rel);
}

//==============================================================================
void BusList::updateLatencyCompensation()
{
    const auto buses = getTypedItems();
    std::vector<int> latencies;
    latencies.reserve ((size_t) buses.size());
    int largest = 0;

    for (auto* bus : buses)
    {
        latencies.push_back (std::max (0, bus->getChainLatencySamples()));
        largest = std::max (largest, latencies.back());
    }

    auto resize = [this] (LatencyDelayLine& line, int length)
    {
        if (line.getLength() == length)
            return;

        LatencyDelayLine fresh (length);    // allocated before the lock, freed after it
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        line.swapWith (fresh);
    };

    for (int i = 0; i < buses.size(); ++i)
        resize (buses.getUnchecked (i)->delay, largest - latencies[(size_t) i]);

    resize (mixDelay, largest);
}

juce::Array<Bus*> BusList::getRenderOrder() const
{
    const core::ScopedRankedLock sl (const_cast<BusList*> (this)->getLock(), getLockRank());
    return renderOrder;
}

void BusList::routingChanged()
{
    rebuildRenderOrder();
}

void BusList::rebuildRenderOrder()
{
    juce::Array<Bus*> nodes;

    for (auto* bus : getActiveItems())
        if (listedBuses.contains (bus))
            nodes.add (bus);

    const int n = nodes.size();
    std::vector<int> feeders ((size_t) n, 0);
    std::vector<std::vector<int>> fed ((size_t) n);

    for (int from = 0; from < n; ++from)
        for (int to = 0; to < n; ++to)
            if (from != to && nodes.getUnchecked (from)->feeds (*nodes.getUnchecked (to)))
            {
                fed[(size_t) from].push_back (to);
                ++feeders[(size_t) to];
            }

    // Among the buses whose feeders have all run, the one last in the list goes first.
    std::vector<bool> done ((size_t) n, false);
    juce::Array<Bus*> order;
    order.ensureStorageAllocated (n);

    for (int step = 0; step < n; ++step)
    {
        int next = -1;

        for (int i = n; --i >= 0;)
            if (! done[(size_t) i] && feeders[(size_t) i] == 0)
            {
                next = i;
                break;
            }

        // Loops are refused, so this only guards against one made behind the list's back.
        for (int i = n; --i >= 0 && next < 0;)
            if (! done[(size_t) i])
                next = i;

        done[(size_t) next] = true;
        order.add (nodes.getUnchecked (next));

        for (int to : fed[(size_t) next])
            --feeders[(size_t) to];
    }

    const core::ScopedRankedLock sl (getLock(), getLockRank());
    renderOrder.swapWith (order);
}

bool BusList::wouldCreateLoop (const Bus& source, const Bus& target)
{
    juce::Array<const Bus*> visited;
    juce::Array<const Bus*> toVisit { &target };

    while (! toVisit.isEmpty())
    {
        auto* bus = toVisit.removeAndReturn (toVisit.size() - 1);

        if (bus == &source)
            return true;

        if (visited.contains (bus))
            continue;

        visited.add (bus);

        if (auto* next = bus->getTargetBus())
            toVisit.add (next);

        for (auto* send : bus->sends->getTypedItems())
            if (auto* next = send->getTargetBus())
                toVisit.add (next);
    }

    return false;
}

//==============================================================================
void BusList::registerSendList (Sends& list)
{
    registeredSendLists.addIfNotAlreadyThere (&list);
}

void BusList::unregisterSendList (Sends& list)
{
    registeredSendLists.removeAllInstancesOf (&list);
}

//==============================================================================
void BusList::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    TypedAudioItemList<Bus>::writeXmlAttributes (element, restoreMode);
    sendsParameter->addParameterXml (element, restoreMode);
}

void BusList::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    readingBuses = true;
    TypedAudioItemList<Bus>::readXmlAttributes (element, restoreMode, history);
    readingBuses = false;

    // Now that every bus exists, targets find their buses by id wherever they stand in the list.
    const auto buses = getTypedItems();

    for (auto* bus : buses)
        if (getTypedItems().contains (bus))
            bus->readPendingTarget (history);

    restoreParameterChild (*sendsParameter, element, restoreMode, history);
}

} // namespace tarq::routing
