// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXSubChain.h"

#include "Tarqlib/fx/ChainLatency.h"

#include "Tarqlib/core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx
{

// Runs a whole effect chain as one step of an outer chain: process() hands the already oversampled
// block to the nested chain, which works on it in place. Changes travel the other way: the nested
// chain's change message reaches nestedChainChanged() through the listener, which realigns the dry
// path and then tells the outer chain. Preparation, release, trashing, context and XML are each
// passed on to the nested chain as well as to the base element.
MultiFXSubChain::MultiFXSubChain()
    : MultiFXChainElement (0),
      nested (std::make_unique<MonoPhonicMultiFXChain>())
{
    nested->addChangeListener (&nestedListener);
}

MultiFXSubChain::~MultiFXSubChain()
{
    masterReference.clear();
    // The nested chain is unhooked before it is destroyed, so it cannot call back into a
    // half-destroyed sub-chain.
    nested->removeChangeListener (&nestedListener);
    nested.reset();
}

void MultiFXSubChain::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    const core::ScopedLockNesting nesting;
    nested->processStereoBlock (block);
}

void MultiFXSubChain::nestedChainChanged()
{
    // The dry delay is brought up to date first. sendChangeMessage() delivers later and merges
    // pending calls, so several nested changes may reach the outer listeners as one.
    dryDelayChanged();
    sendChangeMessage();
}

int MultiFXSubChain::getLatencySamples() const
{
    const core::ScopedLockNesting nesting;
    // At least 1, as it is a divisor below. With factor 4, 5 nested frames give (5 + 2) / 4 = 1
    // outer frame, and 6 give 8 / 4 = 2.
    const int factor = std::max (1, getActiveOversampler().getFactor());
    // The nested frames at the outer rate, rounded to the nearest whole frame.
    return MultiFXChainElement::getLatencySamples() + (getActiveElementLatency (*nested) + factor / 2) / factor;
}

juce::Array<MultiFXChain*> MultiFXSubChain::getChildChains() const
{
    juce::Array<MultiFXChain*> chains { nested.get() };
    chains.addArray (nested->getChildChains());
    return chains;
}

void MultiFXSubChain::processingRateChanged (double oversampledRate)
{
    const core::ScopedLockNesting nesting;
    nested->prepareToPlay (oversampledRate, 128);
}

void MultiFXSubChain::releaseResources()
{
    MultiFXChainElement::releaseResources();
    nested->releaseResources();
}

void MultiFXSubChain::aboutToBeTrashed (core::TarqHistory* history)
{
    MultiFXChainElement::aboutToBeTrashed (history);
    nested->aboutToBeTrashed (history);
}

void MultiFXSubChain::infoChanged()
{
    MultiFXChainElement::infoChanged();

    if (nested != nullptr)
        nested->assign (*this);
}

//==============================================================================
void MultiFXSubChain::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("barwidth", core::toStoredText (barWidth));
    nested->addToXml (element, restoreMode);
    MultiFXChainElement::writeXmlAttributes (element, restoreMode);
}

void MultiFXSubChain::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    if (restoreMode == 0 && element.hasAttribute ("barwidth"))
    {
        const auto stored = element.getDoubleAttribute ("barwidth", barWidth);

        // A NaN or infinite stored width is dropped and the current one kept.
        if (std::isfinite (stored))
            barWidth = stored;
    }

    nested->restoreFromXml (element, restoreMode, history);
    MultiFXChainElement::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::fx
