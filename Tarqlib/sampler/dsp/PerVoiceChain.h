// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/dsp/VoiceParameterSlot.h"

#include "Tarqlib/fx/MultiFXChainElement.h"

#include <atomic>
#include <vector>

namespace tarq::fx { class MultiFXChain; }

namespace tarq::sampler::dsp
{

/** A layer's voice effects as one voice runs them: the chain's elements with this voice's own
    copy of every element's state, so that effects keep separate state per note. Bound when the
    voice starts (fresh state, each parameter's base fixed then), run once per block on the
    voice's block right after its sound source.

    The elements it copied stay valid only while the chain's structure does: every block it tries
    the chain's lock and checks the chain's structure version, and once an element was added or
    removed it runs nothing more for this note (the voice plays on without its effects). A block
    that meets an edit holding the lock passes unprocessed and is counted.

    Threading: reserve [message thread]; prepare and render [audio thread]: nothing allocates.
*/
class PerVoiceChain
{
public:
    using StatePair = fx::MultiFXChainElement::StatePair;

    /** Room for 32 elements. */
    PerVoiceChain();

    /** Grows the storage for chains of up to these totals. [message thread] */
    void reserve (int numElements, int numStatePairs, int numParameters);

    /** Grows the storage for this chain as it is now. [message thread] */
    void reserveFor (const fx::MultiFXChain& chain);

    /** Binds the chain for a starting voice. A chain that does not fit the storage, or whose lock
        an edit holds, is not bound (the voice plays without it). */
    void prepare (fx::MultiFXChain& chain) noexcept;

    /** Runs the bound elements on the block, in place. */
    void render (routing::SSE2Buffer& block) noexcept;

    /** Whether a chain is bound and still valid. */
    bool isBound() const noexcept                           { return chain != nullptr; }

    /** Whether render() would leave a block as it is (no chain, an empty or unpowered one). */
    bool passesThrough() const noexcept;

    /** Blocks that passed unprocessed, and starts that could not bind. [any thread] */
    int getSkippedCount() const noexcept                    { return skipped.load(); }

    /** The voice's state run of the element at an index of the bound elements (tests). */
    const StatePair* getStateOf (int elementIndex) const noexcept;

private:
    bool parameterBuffersFit (int numFrames) const noexcept;

    fx::MultiFXChain* chain = nullptr;
    int boundVersion = 0;
    std::vector<fx::MultiFXChainElement*> elements;
    int numElements = 0;
    std::vector<StatePair> state;
    int stateCount = 0;
    std::vector<VoiceParameterSlot> slots;
    int numSlots = 0;
    std::atomic<int> skipped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerVoiceChain)
};

} // namespace tarq::sampler::dsp
