// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXChain.h"

#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/modulation/ModulationSource.h"

namespace tarq::fx
{

// Runs audio through an ordered set of effect elements and keeps the bookkeeping around them:
// power, latency, parameter lookup, modulation, presets and XML. An element enters through
// addNewItem(), addElement() or a drop; insertItem() readies it, then itemInserted() attaches
// listeners, refreshes the totals and raises the structure version. Both render paths check the
// power flag first and work on the active items under the chain's lock, while queries such as
// getNumParameters() walk the full list. Chains can nest through their elements, so drops are
// checked with isNestedIn().
MultiFXChain::MultiFXChain (bool isPerVoiceChain)
    : perVoice (isPerVoiceChain),
      presetList (std::make_unique<frame::PresetList<frame::Preset>> ("multifxchain", "multifxchain/presets"))
{
    presetList->addListener (static_cast<routing::AudioItem*> (this));
    presetList->setPresetSource (this);
    recomputeTotals();
}

// The base list still holds the elements after this class's members are gone, so each must drop
// elementListener here or it could call into a destroyed listener. The cast names the same base as
// in the constructor, so the pointer removed is the one that was added.
MultiFXChain::~MultiFXChain()
{
    presetList->removeListener (static_cast<routing::AudioItem*> (this));

    for (auto* element : getTypedItems())
        element->removeChangeListener (&elementListener);
}

//==============================================================================
void MultiFXChain::processStereoBlock (routing::SSE2Buffer& block) noexcept
{
    if (! isPowered())
        return;

    const ScopedActiveItems active (*this);

    if (! active.isLocked())
    {
        ++skippedBlocks;
        return;
    }

    // Neighbours that can run in one pass do (a cascade of plain bands); the chain goes on
    // after the last one that joined.
    const auto& items = *active;
    const int count = items.size();

    for (int i = 0; i < count;)
    {
        auto* element = items.getUnchecked (i);
        // The call answers how many followers it rendered itself, and the index jumps past them.
        // With five items and i = 1, three followers are offered; if two are taken, i becomes 1 +
        // 1 + 2 = 4 and the last item runs next, with 0 offered.
        i += 1 + element->processStereoBlockWithFollowing (block, items.begin() + i + 1, count - i - 1);
    }
}

void MultiFXChain::processFloatBuffer (routing::MultiClientAudioSampleBuffer<float>& buffer) noexcept
{
    if (! isPowered())
        return;

    const core::ScopedRankedLock sl (getLock(), getLockRank());

    for (auto* element : getActiveItems())
        element->renderFloat (buffer);
}

void MultiFXChain::setPower (bool shouldBePowered)
{
    if (power.exchange (shouldBePowered) != shouldBePowered)
        sendChangeMessage();
}

int MultiFXChain::getLatencySamples() const
{
    int total = 0;

    for (auto* element : getTypedItems())
        total += element->getLatencySamples();

    return total;
}

void MultiFXChain::bumpStructureVersion()
{
    // Under the lock: a per-voice render that holds it finishes with the old elements first.
    const core::ScopedRankedLock sl (getLock(), getLockRank());
    ++structureVersion;
}

// Sums afresh instead of adjusting by one element, so the totals cannot drift. They are a
// snapshot: a change in an element's own counts shows only after the next insertion, removal or
// prepareToPlay().
void MultiFXChain::recomputeTotals()
{
    int pairs = 0, parameters = 0;

    for (auto* element : getTypedItems())
    {
        pairs += element->getStatePairCount();
        parameters += element->getParameterList().getNumParameters();
    }

    statePairTotal = pairs;
    parameterTotal = parameters;
}

//==============================================================================
int MultiFXChain::getNumParameters() const
{
    int count = 0;

    for (auto* element : getTypedItems())
        count += element->getParameterList().getNumParameters();

    return count;
}

// Each element passed over takes its count off the index. With elements of 3 and 4 parameters,
// index 5 fails 5 < 3, becomes 2 and picks the second element's third parameter; index 7 runs off
// the end and gives null.
core::Parameter* MultiFXChain::getParameter (int index) const
{
    if (index < 0)
        return nullptr;

    for (auto* element : getTypedItems())
    {
        const int count = element->getParameterList().getNumParameters();

        if (index < count)
            return element->getParameterList().getParameterAt (index);

        index -= count;
    }

    return nullptr;
}

juce::Array<MultiFXChain*> MultiFXChain::getChildChains() const
{
    juce::Array<MultiFXChain*> chains;
    const auto& elements = getTypedItems();

    for (int i = elements.size(); --i >= 0;)
        chains.addArray (elements.getUnchecked (i)->getChildChains());

    return chains;
}

// Searches downwards from the other chain. If A holds B and B holds C, C.isNestedIn (A) tries B,
// finds C among its children and answers true. The recursion ends only because nesting has no
// loops, which isInterestedInDrag() upholds for drops.
bool MultiFXChain::isNestedIn (const MultiFXChain& other) const
{
    if (this == &other)
        return true;

    for (auto* child : other.getChildChains())
        if (child != nullptr && isNestedIn (*child))
            return true;

    return false;
}

juce::Array<modulation::ModulationSource*> MultiFXChain::collectModulationSources()
{
    juce::Array<modulation::ModulationSource*> sources;
    const auto& elements = getTypedItems();

    for (int i = elements.size(); --i >= 0;)
        for (auto* source : elements.getUnchecked (i)->collectModulationSources())
            sources.addIfNotAlreadyThere (source);

    return sources;
}

juce::Array<modulation::ModulationConnection*> MultiFXChain::getModulationConnections()
{
    juce::Array<modulation::ModulationConnection*> connections;

    for (auto* element : getTypedItems())
        connections.addArray (element->getModulationConnections());

    return connections;
}

void MultiFXChain::infoChanged()
{
    for (auto* element : getTypedItems())
        element->assign (*this);
}

//==============================================================================
void MultiFXChain::prepareToPlay (double sampleRate, int blockSize)
{
    TypedAudioItemList::prepareToPlay (sampleRate, blockSize);
    recomputeTotals();
}

void MultiFXChain::releaseResources()
{
    TypedAudioItemList::releaseResources();

    for (auto* element : getTypedItems())
        element->releaseParameterState();
}

std::unique_ptr<routing::AudioItem> MultiFXChain::createItem (const juce::XmlElement* element)
{
    if (element == nullptr)
        return {};

    return MultiFXChainElemtentManager::getInstance()->createFromXml (*element);
}

// The menu answers later, when the chain or the history may be gone, so the callback holds both
// weakly. historyGiven tells a call made without a history, which goes ahead without undo, from
// one whose history has died since.
core::ListItem* MultiFXChain::addNewItem (core::TarqHistory* history)
{
    juce::WeakReference<MultiFXChain> self (this);
    juce::WeakReference<core::TarqHistory> weakHistory (history);
    const bool historyGiven = history != nullptr;

    MultiFXChainElemtentManager::getInstance()->showCreateMenu (perVoice,
        [self, weakHistory, historyGiven] (std::unique_ptr<MultiFXChainElement> element)
        {
            auto* chain = self.get();
            auto* h = weakHistory.get();

            // An element meant for an undoable step never arrives without its history.
            if (chain == nullptr || element == nullptr || (historyGiven && h == nullptr))
                return;

            if (h != nullptr)
                h->beginNewTransaction ("add " + element->getName());

            auto* raw = element.get();
            raw->moveToList (chain, -1, h);

            // The list may refuse the element. Ownership is let go only once the element reports
            // this chain as its list; otherwise the unique_ptr still deletes it.
            if (raw->getList() == chain)
            {
                element.release();
                chain->selectItem (raw);
            }
        });

    return nullptr;
}

MultiFXChainElement* MultiFXChain::addElement (std::unique_ptr<MultiFXChainElement> element)
{
    if (element == nullptr)
        return nullptr;

    auto* raw = element.get();
    raw->moveToList (this, -1, nullptr);

    if (raw->getList() != this)
        return nullptr;

    element.release();
    return raw;
}

void MultiFXChain::insertItem (core::ListItem* item, int index)
{
    // Everything the element's preparation depends on is set while the audio thread cannot see
    // it yet: the list prepares it, and only then publishes it.
    if (auto* element = dynamic_cast<MultiFXChainElement*> (item); element != nullptr && ! holdsItem (*this, *item))
    {
        // The element's prepareToPlay() asks its chain whether it is per voice, to mute types that
        // cannot run so and to set polyphony, so this pointer must be set before any preparation.
        element->setChain (this);
        element->setChannelCounts (2, 2);
        element->assign (*this);

        if (getSampleRate() <= 0.0)
            element->prepareToPlay (getSampleRate(), getBlockSize());
    }

    TypedAudioItemList::insertItem (item, index);
}

// The totals are brought up to date before the version rises, so a reader that sees the new
// version finds them already current.
void MultiFXChain::itemInserted (MultiFXChainElement* element)
{
    element->listenToParameters();
    element->addChangeListener (&elementListener);
    recomputeTotals();
    bumpStructureVersion();
    sendChangeMessage();
}

void MultiFXChain::itemRemoved (MultiFXChainElement* element)
{
    element->removeChangeListener (&elementListener);
    recomputeTotals();
    bumpStructureVersion();
    sendChangeMessage();
}

//==============================================================================
bool MultiFXChain::isInterestedInDrag (const routing::DraggedObjects& payload)
{
    if (! TypedAudioItemList::isInterestedInDrag (payload))
        return false;

    if (auto* element = dynamic_cast<MultiFXChainElement*> (payload.getLastDraggedObject()))
    {
        auto* from = element->getChain();
        const bool fromPerVoice = from != nullptr && from->isPerVoice();

        if (perVoice && ! fromPerVoice)
            return false;

        // Dropping an element into a chain that it contains would close a loop. If the element
        // holds chain B, both B and any chain deeper inside B refuse it.
        for (auto* nested : element->getChildChains())
            if (nested != nullptr && isNestedIn (*nested))
                return false;
    }

    return true;
}

void MultiFXChain::itemDropped (int x, int y, routing::DraggedObjects& payload)
{
    if (isInterestedInDrag (payload))
        TypedAudioItemList::itemDropped (x, y, payload);
}

void MultiFXChain::presetChanged (frame::PresetListBase*, const juce::XmlElement& element,
                                  core::TarqHistory* history, int restoreMode)
{
    const auto name = getName();
    readXmlAttributes (element, restoreMode, history);
    setName (name);
}

//==============================================================================
void MultiFXChain::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    TypedAudioItemList::writeXmlAttributes (element, restoreMode);
    AudioItem::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("enabled", isPowered() ? "1" : "0");
}

void MultiFXChain::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // An "enabled" attribute wins even when "muted" is there too. With only "muted" set to 1 the
    // chain is off; with neither attribute it is powered.
    const bool powered = element.hasAttribute ("enabled") ? element.getBoolAttribute ("enabled", isPowered())
                                                          : ! element.getBoolAttribute ("muted", false);
    setPower (powered);

    TypedAudioItemList::readXmlAttributes (element, restoreMode, history);
    AudioItem::readXmlAttributes (element, restoreMode, history);
}

//==============================================================================
} // namespace tarq::fx
