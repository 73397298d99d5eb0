// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChain.h"

#include "Tarqlib/modulation/ModulationSourceList.h"

namespace tarq::fx
{

/** The chain that runs once per signal path: buses, sample sounds, sub-chains and split chains
    use it. As a modulation source list it holds no sources. It also keeps the block buffers its
    owner renders through: an embedded one, an outside one that takes its place when set, and a
    second one; the owner sizes them (in preparation) and fills them.

    Threading: the buffers are the owner's; renderBlockBuffer() [audio thread], the rest
    [message thread].
*/
class MonoPhonicMultiFXChain : public MultiFXChain,
                               public modulation::ModulationSourceList
{
public:
    MonoPhonicMultiFXChain();
    ~MonoPhonicMultiFXChain() override;

    int getNumSources() const override                              { return 0; }
    modulation::ModulationSource* getSource (int) const override    { return nullptr; }

    /** The sources that feed the elements (the list itself has none). */
    void getModulationSources (juce::Array<modulation::ModulationSource*>& sources) override;

    /** The outside buffer when one is set, else the embedded one. */
    routing::SSE2Buffer& getBlockBuffer() noexcept          { return outsideBuffer != nullptr ? *outsideBuffer : ownBuffer; }

    /** Renders through another buffer (not owned; null goes back to the embedded one). */
    void setOutsideBuffer (routing::SSE2Buffer* buffer) noexcept    { outsideBuffer = buffer; }
    routing::SSE2Buffer* getOutsideBuffer() const noexcept  { return outsideBuffer; }

    routing::SSE2Buffer& getSecondBuffer() noexcept         { return secondBuffer; }

    /** processStereoBlock (getBlockBuffer()). [audio thread] */
    void renderBlockBuffer() noexcept                       { processStereoBlock (getBlockBuffer()); }

    juce::String getIconName() const override               { return MultiFXChain::getIconName(); }

private:
    routing::SSE2Buffer ownBuffer;
    routing::SSE2Buffer* outsideBuffer = nullptr;
    routing::SSE2Buffer secondBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MonoPhonicMultiFXChain)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoPhonicMultiFXChain)
};

} // namespace tarq::fx
