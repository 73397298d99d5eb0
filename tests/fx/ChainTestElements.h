// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"

#include <vector>

namespace tarq::test
{

/** An effect that delays its signal by whole frames of its processing rate and reports that
    delay as its latency; with 0 frames it passes the signal and reports none. */
class DelayingElement : public fx::MultiFXChainElement
{
public:
    explicit DelayingElement (int frames) : MultiFXChainElement (0), ring ((size_t) frames) {}

    int getLatencySamples() const override      { return (int) ring.size(); }

    void process (routing::SSE2Buffer& block, StatePair*) noexcept override
    {
        if (ring.empty())
            return;

        for (int i = 0; i < block.getSize(); ++i)
        {
            std::swap (block[i], ring[position]);
            position = (position + 1) % ring.size();
        }
    }

private:
    std::vector<routing::SSE2Frame> ring;
    size_t position = 0;
};

} // namespace tarq::test
