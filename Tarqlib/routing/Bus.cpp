// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bus.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/fx/ChainLatency.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/ParameterChild.h"
#include "Tarqlib/routing/Sends.h"

#include <algorithm>
#include <cmath>

namespace tarq::routing
{

namespace
{
    // Function-local static: the maker is constructed at the first call, so code that installs one
    // during its own static initialisation does not depend on the order in which files are
    // initialised.
    Bus::ViewMaker& busRowMaker()
    {
        static Bus::ViewMaker maker;
        return maker;
    }

    Bus::ViewMaker& busEditorMaker()
    {
        static Bus::ViewMaker maker;
        return maker;
    }
}

std::unique_ptr<juce::Component> Bus::createComponent()
{
    // An empty std::function converts to false, so as long as no maker is installed the chain's
    // own component is made.
    if (auto& maker = busRowMaker())
        return maker (*this);

    return fx::MonoPhonicMultiFXChain::createComponent();
}

std::unique_ptr<juce::Component> Bus::createContextEditor()
{
    if (auto& maker = busEditorMaker())
        return maker (*this);

    return fx::MonoPhonicMultiFXChain::createContextEditor();
}

// One maker serves every bus. Installing an empty function brings the fallback back at the next
// createComponent().
void Bus::setRowMaker (ViewMaker maker)
{
    busRowMaker() = std::move (maker);
}

void Bus::setContextEditorMaker (ViewMaker maker)
{
    busEditorMaker() = std::move (maker);
}

BusTargetClient::BusTargetClient (BusList* busListToChooseFrom, Bus& owningBus)
    : AudioItemClientTyped<Bus> (busListToChooseFrom, &owningBus), bus (owningBus)
{
}

void BusTargetClient::setItemDirect (AudioItem* newItem)
{
    // Every way of pointing the bus (choice, reading, undo, redo) passes here.
    if (newItem != nullptr)
    {
        // An item of another type gives null here and is refused just like a loop. A refusal
        // clears the reference instead of keeping the old target: with A targeting B, pointing B
        // at A walks from A to B, finds the source and leaves B without a target.
        auto* candidate = dynamic_cast<Bus*> (newItem);

        if (candidate == nullptr || ! bus.canTarget (candidate))
            newItem = nullptr;
    }

    AudioItemClientTyped<Bus>::setItemDirect (newItem);
}

void BusTargetClient::itemChanged()
{
    AudioItemClientTyped<Bus>::itemChanged();
    // Publishes the new target to the audio thread and has the owner list reorder its buses, as a
    // bus must render before the one it feeds.
    bus.targetChanged();
}

//==============================================================================
void mixFramesIntoChannels (const SSE2Buffer& block, int numFrames, MultiClientAudioSampleBuffer<float>& outputs,
                            int leftChannel, int rightChannel) noexcept
{
    // The shortest of the three lengths bounds every access. With 512 requested, a block of 256
    // and outputs of 512, only 256 frames are written; a negative count runs no loop.
    const int n = std::min ({ numFrames, block.getSize(), outputs.getNumSamples() });
    const auto* frames = block.getFrames();

    auto write = [&outputs, n] (int channel, auto valueOf)
    {
        auto* data = outputs.getWritePointer (channel);

        // The count is kept per channel and tells whether the samples there belong to this block.
        // If two buses share a pair, the first stores 0.25 over whatever was there and the second
        // adds 0.5, giving 0.75. Counting before the test would make the first writer add to old
        // samples.
        if (outputs.getWriteCount (channel) == 0)
            for (int i = 0; i < n; ++i)
                data[i] = (float) valueOf (i);
        else
            for (int i = 0; i < n; ++i)
                data[i] = (float) ((double) data[i] + valueOf (i));

        outputs.countWrite (channel);
    };

    write (leftChannel, [frames] (int i) { return frames[i].left; });
    write (rightChannel, [frames] (int i) { return frames[i].right; });
}

//==============================================================================
Bus::Bus (BusList& ownerList)
    : sends (std::make_unique<Sends>()),
      out (std::make_unique<core::SimpleParameter> ("out", 1.0, 16.0, 1.0)),
      owner (&ownerList),
      ownerForAudio (&ownerList)
{
    targetBus = std::make_unique<BusTargetClient> (&ownerList, *this);
    amp = std::make_unique<fx::StereoAmp>();
    amp->getVolumeParameter().setMaximum (24.0);
    meter = std::make_unique<fx::Meter>();
    // Until recalculate() first runs, the channel atomics keep their initial 0 and 1, which is
    // also what it computes for pair 1.
    out->setRecalculator (this);
    rebuildOutputOptions (ownerList.getNumOutputs());
}

Bus::~Bus()
{
    // Deleted while still listed: leave the render order before anything else can rebuild it.
    if (auto* list = owner.get())
        list->forgetBus (*this);

    // Needed for a bus whose list is gone or was already let go by detachForLaterDeletion(), since
    // forgetBus() is not called in that case.
    listed.store (false, std::memory_order_release);
    audioTarget.store (nullptr, std::memory_order_release);
    // Weak references answer null from here on, so a pending menu callback can't reach the bus
    // while its members are being destroyed.
    masterReference.clear();
    meter.reset();
    amp.reset();
    targetBus.reset();
    out.reset();
    sends.reset();
}

bool Bus::detachForLaterDeletion()
{
    detachClients();

    if (auto* list = owner.get())
        list->forgetBus (*this);

    // With no owner, the destructor does not forget the bus a second time and target changes no
    // longer reach the list. ownerForAudio keeps its address, but acceptsWrites() does not follow
    // it once listed is false.
    owner = nullptr;
    return true;
}

//==============================================================================
bool Bus::acceptsWrites() const noexcept
{
    // The order matters: ownerForAudio is a raw pointer and may be followed only once listed has
    // been seen true. Strips that are not items of the list stop at the first test and so refuse
    // writes.
    return listed.load (std::memory_order_acquire) && ownerForAudio->isBlockOpen();
}

void Bus::processBlock (int numSamples, SSE2TransportBuffer* fallback,
                        MultiClientAudioSampleBuffer<float>* outputs) noexcept
{
    // Nothing arrived and nothing of the bus's own can sound (no effect, no delayed frames):
    // the block is silent whatever the strip does, so only what the strip keeps moves on.
    // Silence delivered into another bus adds nothing to it; the output pair takes it, so
    // that the pair counts its write as before.
    if (input.getWriteCount() == 0 && delay.getLength() == 0 && (! isPowered() || ! hasActiveItemsNow()))
    {
        const int frames = std::max (0, std::min (numSamples, input.current().getSize()));
        amp->passSilence();
        meter->measureSilence (frames);

        // With a target or a fallback there is nothing to do, so the input is padded only in the
        // one silent case where its frames are read.
        if (audioTarget.load (std::memory_order_acquire) == nullptr && fallback == nullptr && outputs != nullptr)
        {
            input.padTo (numSamples);
            deliver (input.current(), frames, fallback, outputs);
        }

        // The sends are skipped too. A bus fed only by silent buses thus keeps a write count of
        // zero and can take this short path itself.
        return;
    }

    input.padTo (numSamples);
    auto& block = input.current();
    const int frames = std::max (0, std::min (numSamples, block.getSize()));

    // A lent buffer may be longer than this block; every stage works on the block alone.
    if (block.getSize() > frames)
        block.setSizeWithinCapacity (frames);

    delay.process (block, frames);
    processStereoBlock (block);
    amp->applyVolumeAndPan (block);
    meter->measureBlock (block);
    // The sends tap the block after volume and pan, so their level follows the bus's own. Delivery
    // comes last because deliver() takes the block as non-const, while the stages before it still
    // need to read it.
    mixSends (block, frames);
    deliver (block, frames, fallback, outputs);
}

bool Bus::passesBlocksUnchanged() const noexcept
{
    // The delay and effect tests match the silent path of processBlock(); the others cover what
    // could alter, measure or redirect a block that carries sound.
    return delay.getLength() == 0 && (! isPowered() || ! hasActiveItemsNow()) && amp->isNeutral()
           && ! meter->isEnabled() && ! sends->hasActiveItemsNow()
           && audioTarget.load (std::memory_order_acquire) == nullptr;
}

void Bus::mixSends (const SSE2Buffer& block, int numFrames) noexcept
{
    TypedAudioItemList<Send>::ScopedActiveItems active (*sends);

    // If the active sends can't be had at this moment, the block goes without them and is still
    // delivered.
    if (! active.isLocked())
        return;

    for (int i = active->size(); --i >= 0;)
    {
        auto* send = active->getUnchecked (i);
        auto* target = send->getTargetForAudio();

        // Besides targets that are closed for this block, this leaves out the case where the
        // target's input currently is this very buffer: adding the block to itself would change
        // the signal that is still to be delivered.
        if (target == nullptr || target == this || ! target->acceptsWrites()
            || &target->input.current() == &block)
            continue;

        target->input.receiveScaled (block, numFrames, (double) send->getGainForAudio());
    }
}

void Bus::deliver (SSE2Buffer& block, int numFrames, SSE2TransportBuffer* fallback,
                   MultiClientAudioSampleBuffer<float>* outputs) noexcept
{
    if (auto* target = audioTarget.load (std::memory_order_acquire))
    {
        // A set target stays the only destination even when it refuses: the block is then dropped
        // for this round and does not turn up in the fallback or at the outputs.
        if (target != this && target->acceptsWrites() && &target->input.current() != &block)
            target->input.receive (block, numFrames);

        return;
    }

    if (fallback != nullptr)
    {
        fallback->receive (block, numFrames);
        return;
    }

    if (outputs == nullptr)
        return;

    // The second channel is the first plus one, so testing it against the channel count covers
    // both, and a pair that only half fits is skipped whole.
    const int first = getFirstOutputChannel();
    const int second = getSecondOutputChannel();

    // After the output count shrank a pair can lie beyond the channels: it is not heard.
    if (first < 0 || second >= outputs->getNumChannels())
        return;

    mixFramesIntoChannels (block, numFrames, *outputs, first, second);
}

//==============================================================================
void Bus::prepareToPlay (double sampleRate, int blockSize)
{
    MonoPhonicMultiFXChain::prepareToPlay (sampleRate, blockSize);
    amp->resetVolumeRamp();
    meter->setFallTime (sampleRate);
    // Room is made here, outside the audio thread. A later block that does not fit is counted by
    // the list as shortened.
    input.reserve (blockSize);
    input.clear();
}

void Bus::releaseResources()
{
    MonoPhonicMultiFXChain::releaseResources();
}

void Bus::recalculate (core::Parameter* parameter)
{
    // The call names the parameter that changed; only "out" decides the channels.
    if (parameter != out.get())
        return;

    // Range-checked before it becomes a whole number: a value from a file may be anything.
    const auto value = out->getValue();
    // Converting a double outside the range of int is undefined, so the clamp has to come before
    // the cast. 3.7 gives 3, 1000 gives 64, 0 gives 1, and infinity or NaN gives 1.
    const int pair = std::isfinite (value) ? (int) std::clamp (std::trunc (value), 1.0, (double) maxOutputPairs) : 1;
    // Pair 3 becomes channels 4 and 5; the highest pair, 64, becomes 126 and 127.
    const int first = 2 * pair - 2;
    firstOutputChannel.store (first, std::memory_order_relaxed);
    secondOutputChannel.store (first + 1, std::memory_order_relaxed);
}

void Bus::rebuildOutputOptions (int numPairs)
{
    // The list calls this again whenever the number of outputs changes, so the old options must go
    // first or they would appear twice. numPairs is at least 1 when it comes from setNumOutputs().
    out->clearOptions();
    out->setMinimum (1.0);
    out->setMaximum ((double) numPairs);

    for (int pair = 1; pair <= numPairs; ++pair)
        out->addOption ("Out " + juce::String (pair), (double) pair);
}

void Bus::aboutToBeTrashed (core::TarqHistory* history)
{
    if (auto* list = owner.get())
    {
        // Both this and the items below are copies, because moving a send to the trash changes the
        // lists it stands in. Without an owner list no sends are searched and only the base step
        // runs.
        const auto registered = list->getRegisteredSendLists();

        for (auto* sendList : registered)
        {
            const auto sendsOfList = sendList->getTypedItems();

            for (int i = sendsOfList.size(); --i >= 0;)
                if (sendsOfList.getUnchecked (i)->getTargetBus() == this)
                    sendsOfList.getUnchecked (i)->moveToTrash (history);
        }
    }

    AudioItem::aboutToBeTrashed (history);
}

void Bus::trashAllSends (core::TarqHistory* history)
{
    // A copy, as each move takes a send out of the list being walked.
    const auto all = sends->getTypedItems();

    for (int i = all.size(); --i >= 0;)
        all.getUnchecked (i)->moveToTrash (history);
}

//==============================================================================
Bus* Bus::getTargetBus() const noexcept
{
    return targetBus->getTypedItem();
}

bool Bus::setTargetBus (Bus* target, core::TarqHistory* history)
{
    // Refusing here leaves the present target as it is, whereas the client would replace a refused
    // target with none.
    if (! canTarget (target))
        return false;

    targetBus->setItem (target, history);
    // Read back instead of assumed, because the client has the last word on what it takes.
    return getTargetBus() == target;
}

bool Bus::canTarget (const Bus* candidate) const
{
    // The bus itself needs no test of its own: the walk starts at the candidate and compares it
    // with the source first.
    return candidate == nullptr || ! BusList::wouldCreateLoop (*this, *candidate);
}

bool Bus::feeds (const Bus& other) const
{
    if (getTargetBus() == &other)
        return true;

    // Looks at the full list of sends, not only the active ones that mixSends() uses. A bus
    // reached by both target and send still counts as one connection in the render order.
    for (auto* send : sends->getTypedItems())
        if (send->getTargetBus() == &other)
            return true;

    return false;
}

void Bus::chooseTarget (core::TarqHistory* history)
{
    auto* list = owner.get();

    if (list == nullptr)
        return;

    juce::PopupMenu menu;
    auto* current = getTargetBus();
    menu.addItem (1, "none", true, current == nullptr);

    // Ids follow the position in the list, not in the menu: index 2 gets id 4 even if buses before
    // it were left out. Id 1 is "none", and a choice of 0 or less changes nothing.
    for (int i = 0; i < list->getNumItems(); ++i)
        if (auto* candidate = list->getTypedItem (i); candidate != nullptr && candidate != this && canTarget (candidate))
            menu.addItem (i + 2, candidate->getName(), true, candidate == current);

    // The answer may arrive after the bus or the history has gone, so the callback holds both
    // weakly and looks the owner list up again.
    juce::WeakReference<Bus> self (this);
    juce::WeakReference<core::TarqHistory> weakHistory (history);

    gui::UserChoices::getCurrent().showMenu (menu, [self, weakHistory] (int choice)
    {
        auto* bus = self.get();

        if (bus == nullptr || choice <= 0)
            return;

        auto* busList = bus->getOwnerList();
        Bus* chosen = nullptr;

        if (choice >= 2)
        {
            chosen = busList != nullptr ? busList->getTypedItem (choice - 2) : nullptr;

            // When no bus stands at that index any more, the target stays as it is; going on would
            // set it to none.
            if (chosen == nullptr)
                return;
        }

        auto* h = weakHistory.get();

        // Opened before the change so that undo takes back the target alone. Without a history the
        // target is set directly.
        if (h != nullptr)
            h->beginNewTransaction ("change target");

        bus->setTargetBus (chosen, h);
    });
}

BusList* Bus::getOwnerList() const
{
    return owner.get();
}

void Bus::targetChanged()
{
    // The release store pairs with the acquire loads on the audio thread. The order rebuilt below
    // goes by the client through feeds(), not by this atomic.
    audioTarget.store (targetBus != nullptr ? targetBus->getTypedItem() : nullptr, std::memory_order_release);

    if (auto* list = owner.get())
        list->routingChanged();
}

int Bus::getChainLatencySamples() const
{
    return fx::getActiveElementLatency (*this);
}

//==============================================================================
// A bus element holds, in this order: the amp stage as its own element child (volume and pan of
// a mixer bus live nowhere else), the audio-item attributes, the chain as a "multifxchain" child,
// "out" as a parameter child, the send list (only while it is bound) and the target reference
// "busclient".
void Bus::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    amp->addToXml (element, restoreMode);
    AudioItem::writeXmlAttributes (element, restoreMode);

    // The chain writes into a child of its own, apart from the audio-item attributes on the bus
    // element. The tag is written in lower case, and reading ignores case.
    auto* chainElement = element.createNewChildElement (MultiFXChain::getClassTypeString().toLowerCase());
    chainElement->setAttribute ("type", getTypeName());
    chainElement->setAttribute ("id", getIdText());
    MonoPhonicMultiFXChain::writeXmlAttributes (*chainElement, restoreMode);

    out->addParameterXml (element, restoreMode);

    if (sends->isBound())
        sends->addToXml (element, restoreMode);

    targetBus->addToXml (element, restoreMode);
}

void Bus::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    amp->restoreFromXml (element, restoreMode, history);
    AudioItem::readXmlAttributes (element, restoreMode, history);

    // Without this child the chain keeps its present state.
    if (auto* chainElement = core::findChildIgnoringCase (element, MultiFXChain::getClassTypeString()))
        MonoPhonicMultiFXChain::readXmlAttributes (*chainElement, restoreMode, history);

    restoreParameterChild (*out, element, restoreMode, history);

    if (sends->isBound())
        sends->restoreFromXml (element, restoreMode, history);

    readTargetFrom (element, restoreMode, history);
}

void Bus::readTargetFrom (const juce::XmlElement& busElement, int restoreMode, core::TarqHistory* history)
{
    auto* list = owner.get();
    auto* clientElement = targetBus->getXmlChild (busElement);

    // While the list is still reading, a target further down does not exist yet: if the first bus
    // targets the third, an id lookup now would find nothing.
    if (list != nullptr && list->isReadingBuses())
    {
        pendingTarget.reset();

        if (clientElement != nullptr)
        {
            // A copy under the same tag name, so that the client later finds its child just as in
            // the original element, which need not live that long. The new parent owns the copied
            // child.
            pendingTarget = std::make_unique<juce::XmlElement> (busElement.getTagName());
            pendingTarget->addChildElement (new juce::XmlElement (*clientElement));
        }

        pendingTargetMode = restoreMode;
        return;
    }

    targetBus->restoreFromXml (busElement, restoreMode, history);
}

void Bus::readPendingTarget (core::TarqHistory* history)
{
    // Moving the element out first makes it count once: a second call finds null and does nothing.
    auto pending = std::move (pendingTarget);

    if (pending != nullptr)
        targetBus->restoreFromXml (*pending, pendingTargetMode, history);
}

} // namespace tarq::routing
