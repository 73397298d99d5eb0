// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include <memory>

namespace tarq::fx
{

/** A chain element that runs a whole effect chain of its own as its process step, so the user
    can group elements and give the group its own oversampling and dry/wet mix; groups nest.
    The nested elements run at the sub-chain's processed rate, so nested oversampling multiplies.

    Threading: process() [audio thread] takes the nested chain's lock inside the sub-chain's own
    render locks; the nested chain is prepared (at the processed rate, block size 128) whenever
    the sub-chain's oversampling reports a new rate, under those locks. Everything else
    [message thread].
*/
class MultiFXSubChain : public MultiFXChainElement
{
    TARQ_XMLABLE (MultiFXSubChain)

public:
    /** Stored as "typename" "MultiFxChain"; shown in menus, and names new sub-chains, as
        "SubChain". Not for per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<MultiFXSubChain>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<MultiFXSubChain> ("MultiFxChain", "subChain", false) {}

        juce::String getName() const override           { return "SubChain"; }
    };

    /** An empty nested chain, bar width 0.25. */
    MultiFXSubChain();
    ~MultiFXSubChain() override;

    MonoPhonicMultiFXChain& getNestedChain() noexcept   { return *nested; }

    /** The resizer position of the sub-chain's editor, as a fraction of its width. */
    double getBarWidth() const noexcept                 { return barWidth; }
    void setBarWidth (double newWidth) noexcept         { barWidth = newWidth; }

    //==============================================================================
    /** The nested chain on the oversampled block. [audio thread] */
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** The own oversampler's latency plus the nested elements' latencies divided by the own
        factor (rounded to whole frames). */
    int getLatencySamples() const override;

    /** None: the sub-chain has no main parameters of its own. */
    juce::Array<core::Parameter*> getMainParameters() const override   { return {}; }

    /** The nested chain, then every chain nested inside it. */
    juce::Array<MultiFXChain*> getChildChains() const override;

    /** Prepares the nested chain at the processed rate. [message thread, render locks held] */
    void processingRateChanged (double oversampledRate) override;

    /** Releases the nested chain. */
    void releaseResources() override;

    /** The element's own step, then the nested chain's. */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** The parameters and the nested chain take the context. */
    void infoChanged() override;

    //==============================================================================
    /** "barwidth", the nested chain as a child, then the element's own attributes. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** "barwidth" only with restore mode 0 (when present), the nested chain (kept when the
        element has none), then the element's own attributes. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** Relays the nested chain's changes (its latency among them) to the outer chain. */
    struct NestedListener : public juce::ChangeListener
    {
        explicit NestedListener (MultiFXSubChain& s) : owner (s) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { owner.nestedChainChanged(); }
        MultiFXSubChain& owner;
    };

    /** The dry path follows the latency, and the outer chain hears of the change. */
    void nestedChainChanged();

    NestedListener nestedListener { *this };
    std::unique_ptr<MonoPhonicMultiFXChain> nested;
    double barWidth = 0.25;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXSubChain)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXSubChain)
};

} // namespace tarq::fx
