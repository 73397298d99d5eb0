// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "Tarqlib/core/PercentageParameter.h"

namespace tarq::fx
{

class BitDepthFactorMap;

/** Reduces the amplitude resolution: every sample is truncated to a grid whose fineness follows
    a continuously variable bit depth from 1 to 24 bits ("bitdepth", 0 to 1), read per sample.
    Depths that modulation pushes outside 0..1 count as 0 or 1. No memory, no latency.

    Threading: process() [audio thread], no allocation, no lock; it reads the shared factor
    table, which never changes once built.
*/
class Bitcrusher : public MultiFXChainElement
{
public:
    /** The registry's factory: "Bitcrusher", icon "bitcrush", usable per voice. */
    class Factory : public MultiFXChainElementFactoryT<Bitcrusher>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<Bitcrusher> ("Bitcrusher", "bitcrush", true) {}
    };

    Bitcrusher();
    ~Bitcrusher() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    core::BitParameter& getBitDepthParameter() noexcept     { return bitDepth; }

    /** The shared table this bitcrusher reads. */
    const BitDepthFactorMap& getFactorMap() const noexcept  { return factorMap; }

private:
    core::BitParameter& bitDepth;
    const BitDepthFactorMap& factorMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bitcrusher)
};

} // namespace tarq::fx
