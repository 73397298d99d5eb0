// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonoPhonicMultiFXChain.h"

namespace tarq::fx
{

// Answers a request for modulation sources with those that feed the chain's elements, because the
// source list it also inherits is empty.
MonoPhonicMultiFXChain::MonoPhonicMultiFXChain()
    : MultiFXChain (false)
{
}

MonoPhonicMultiFXChain::~MonoPhonicMultiFXChain() = default;

void MonoPhonicMultiFXChain::getModulationSources (juce::Array<modulation::ModulationSource*>& sources)
{
    MultiFXChain::ModulationConnectionSource::getModulationSources (sources);
}

} // namespace tarq::fx
