// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChain.h"

namespace tarq::fx
{

/** The frames by which a chain delays its signal: the latencies of the elements that actually
    render (active: audible and enabled), at the chain's own rate. Muted elements do not delay
    the signal, so they are not counted. [message thread] */
inline int getActiveElementLatency (const MultiFXChain& chain)
{
    int total = 0;

    for (auto* element : chain.getActiveItems())
        total += element->getLatencySamples();

    return total;
}

} // namespace tarq::fx
