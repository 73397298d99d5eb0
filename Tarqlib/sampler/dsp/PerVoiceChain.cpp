// SPDX-License-Identifier: GPL-3.0-or-later
#include "PerVoiceChain.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/fx/MultiFXChain.h"

namespace tarq::sampler::dsp
{

// Runs a shared effect chain for one voice, on state and parameter slots that belong to the voice.
// Storage is grown ahead of time; prepare() then copies the active elements and lays their state
// runs and slots end to end, and render() walks them in the same element order, so its running
// offsets find each element's part again. Both only try the chain's lock and give up when it is
// held, so the audio thread does not wait.
PerVoiceChain::PerVoiceChain()
{
    elements.resize (32, nullptr);
}

void PerVoiceChain::reserve (int maxElements, int maxStatePairs, int maxParameters)
{
    if ((int) elements.size() < maxElements)
        elements.resize ((size_t) maxElements, nullptr);

    if ((int) state.size() < maxStatePairs)
        state.resize ((size_t) maxStatePairs);

    if ((int) slots.size() < maxParameters)
        slots.resize ((size_t) maxParameters);
}

void PerVoiceChain::reserveFor (const fx::MultiFXChain& chainToFit)
{
    reserve (chainToFit.getTypedItems().size(), chainToFit.getStatePairTotal(), chainToFit.getParameterTotal());
}

void PerVoiceChain::prepare (fx::MultiFXChain& newChain) noexcept
{
    // Unbinding first means that each early return below leaves no chain, so render() cannot run
    // the previous note's elements.
    chain = nullptr;
    numElements = stateCount = numSlots = 0;

    const core::ScopedRankedTryLock sl (newChain.getLock(), newChain.getLockRank());

    if (! sl.isLocked())
    {
        ++skipped;
        return;
    }

    const auto& active = newChain.getActiveItems();

    if (active.size() > (int) elements.size())
    {
        ++skipped;
        return;
    }

    // Totals are checked before anything is copied, as the binding loop indexes without bounds
    // tests. Elements with 2 and 3 state pairs need 5: with room for 4 the whole chain is refused,
    // not just the second element.
    int pairs = 0, parameters = 0;

    for (auto* element : active)
    {
        pairs += element->getStatePairCount();
        parameters += element->getParameterList().getNumParameters();
    }

    if (pairs > (int) state.size() || parameters > (int) slots.size())
    {
        ++skipped;
        return;
    }

    for (auto* element : active)
    {
        elements[(size_t) numElements++] = element;
        auto& list = element->getParameterList();

        for (int i = list.getNumParameters(); --i >= 0;)
        {
            // The order within an element does not matter, since each slot carries its own
            // parameter.
            auto& slot = slots[(size_t) numSlots++];
            slot.setParameter (list.getParameterAt (i));
            slot.start (slot.getNeutral());
        }

        // stateCount is still the start of this element's run here, so it may advance only
        // afterwards: runs of 2 and 3 pairs start at 0 and 2.
        element->resetState (state.data() + stateCount);
        stateCount += element->getStatePairCount();
    }

    // Read under the same lock as the copied elements, so the version describes exactly them.
    boundVersion = newChain.getStructureVersion();
    chain = &newChain;
}

bool PerVoiceChain::parameterBuffersFit (int numFrames) const noexcept
{
    // Tested for all slots before the first element runs, so a block is never left half processed.
    for (int s = 0; s < numSlots; ++s)
        if (slots[(size_t) s].getParameter()->getValues().getCapacity() < numFrames)
            return false;

    return true;
}

bool PerVoiceChain::passesThrough() const noexcept
{
    return chain == nullptr || ! chain->isPowered() || numElements == 0;
}

void PerVoiceChain::render (routing::SSE2Buffer& block) noexcept
{
    if (passesThrough())
        return;

    const core::ScopedRankedTryLock sl (chain->getLock(), chain->getLockRank());

    if (! sl.isLocked())
    {
        ++skipped;
        return;
    }

    // An element was added or removed since the voice started: the copied elements may be gone.
    if (chain->getStructureVersion() != boundVersion)
    {
        chain = nullptr;
        return;
    }

    const int n = block.getSize();

    if (! parameterBuffersFit (n))
    {
        ++skipped;
        return;
    }

    int s = 0, offset = 0;

    for (int e = 0; e < numElements; ++e)
    {
        auto* element = elements[(size_t) e];
        const int count = element->getParameterList().getNumParameters();

        for (int i = 0; i < count; ++i)
        {
            auto& slot = slots[(size_t) s++];
            auto& values = slot.getParameter()->getValues();
            // The values belong to the chain's parameter, not to this voice, so they are filled
            // afresh for every block just before process().
            values.setSize (n);
            slot.fill (values.getData(), n);
        }

        element->process (block, state.data() + offset);
        offset += element->getStatePairCount();
    }
}

const PerVoiceChain::StatePair* PerVoiceChain::getStateOf (int elementIndex) const noexcept
{
    int offset = 0;

    for (int e = 0; e < numElements && e < elementIndex; ++e)
        offset += elements[(size_t) e]->getStatePairCount();

    // An index at or past numElements gives null.
    return elementIndex < numElements ? state.data() + offset : nullptr;
}

} // namespace tarq::sampler::dsp
