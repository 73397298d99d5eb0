// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverSampledBuffer.h"

#include <algorithm>

namespace tarq::routing
{

OverSampledBuffer::OverSampledBuffer() = default;

void OverSampledBuffer::prepare (int numChannels, int maxBaseSamples, int newFactor)
{
    factor = std::max (1, newFactor);
    numChannels = std::max (0, numChannels);
    // Uses the clamped factor, so 256 base samples at factor 4 give 1024, and a negative length
    // gives 0.
    const int oversampled = std::max (0, maxBaseSamples) * factor;

    reserve (numChannels, oversampled);

    // setSize() keeps no old samples here, so growing a scratch buffer discards its contents.
    for (auto* s : { &scratch0, &scratch1 })
        if (s->getNumSamples() < oversampled)
            s->setSize (1, oversampled, false, true, true);

    // Rounds up, so an odd last channel still gets a pair: 3 channels need 2 pairs.
    const auto numPairs = (size_t) ((numChannels + 1) / 2);

    while (oversampledBlocks.size() < numPairs)
        oversampledBlocks.push_back (std::make_unique<SSE2Buffer>());

    while (baseBlocks.size() < numPairs)
        baseBlocks.push_back (std::make_unique<SSE2Buffer>());

    for (auto& b : oversampledBlocks)
        b->reserve (oversampled);

    for (auto& b : baseBlocks)
        b->reserve (std::max (0, maxBaseSamples));
}

} // namespace tarq::routing
