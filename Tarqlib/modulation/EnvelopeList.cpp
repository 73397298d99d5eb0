// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeList.h"

#include "FlexibleEnvelopePolyClient.h"

#include "Tarqlib/core/LockRanks.h"

namespace tarq::modulation
{

// Creates and adopts envelopes, giving each the list's modulation context, and drives the shared
// output of those with monophonic connections. Note-on, note-off and rendering all pass through
// forEachMonophonic(), which takes the list lock first and then the node lock of one envelope at a
// time. An envelope must have its context before it joins the list.
EnvelopeList::EnvelopeList()
    : OwnedModulationSourceList ("envelopes")
{
}

EnvelopeList::~EnvelopeList()
{
    // Weak references to the list read null from here on, before its members and base are torn
    // down.
    masterReference.clear();
}

std::unique_ptr<routing::AudioItem> EnvelopeList::createItem (const juce::XmlElement*)
{
    auto envelope = std::make_unique<FlexibleEnvelope> (this);
    envelope->getInfo().assign (info);
    return envelope;
}

ModulationSource* EnvelopeList::createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history)
{
    return createSourceOfTag (*this, element, FlexibleEnvelope::getClassTypeString().toLowerCase(), history);
}

void EnvelopeList::insertItem (core::ListItem* item, int index)
{
    // Repeats what createItem() does, for envelopes that were made elsewhere or belonged to
    // another list.
    if (auto* envelope = dynamic_cast<FlexibleEnvelope*> (item))
        envelope->getInfo().assign (info);

    OwnedModulationSourceList::insertItem (item, index);
    sendChangeMessage();
}

template <typename Function>
void EnvelopeList::forEachMonophonic (Function&& function) noexcept
{
    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    // A busy list lock skips the whole pass, while a busy node lock below skips just that
    // envelope.
    if (! sl.isLocked())
        return;

    const auto& envelopes = getTypedItems();

    for (int i = envelopes.size(); --i >= 0;)
    {
        auto* envelope = dynamic_cast<FlexibleEnvelope*> (envelopes.getUnchecked (i));

        if (envelope == nullptr)
            continue;

        const core::ScopedRankedTryLock node (envelope->ModulationNode::getLock(), core::LockRank::modulationSource);

        // The node lock stays held while the function runs, so the connections just checked are
        // guarded during the call as well.
        if (node.isLocked() && ! envelope->getMonoConnections().isEmpty())
            function (*envelope);
    }
}

void EnvelopeList::renderEnvelopes (int numSamples) noexcept
{
    forEachMonophonic ([numSamples] (FlexibleEnvelope& e)
    {
        // The block contract of every source: the values, then the connections' step, without
        // which the connections would never hand the values on.
        e.getOwnClient().renderShared (numSamples);
        e.processConnections (numSamples);
    });
}

void EnvelopeList::noteOn() noexcept
{
    forEachMonophonic ([] (FlexibleEnvelope& e) { e.getOwnClient().start(); });
}

void EnvelopeList::noteOff() noexcept
{
    forEachMonophonic ([] (FlexibleEnvelope& e) { e.getOwnClient().release(); });
}

} // namespace tarq::modulation
