// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitcrusher.h"

#include "Tarqlib/fx/dsp/BitDepthFactorMap.h"
#include "Tarqlib/fx/dsp/BitcrusherDsp.h"

namespace tarq::fx
{

// Truncates samples in place to a grid set by a bit depth read per sample, with the constructor
// listing that parameter and binding the shared factor table used for each block.
Bitcrusher::Bitcrusher()
    : MultiFXChainElement (0),
      bitDepth (addParameter (std::make_unique<core::BitParameter>())),
      factorMap (BitDepthFactorMap::getInstance())
{
}

Bitcrusher::~Bitcrusher() = default;

void Bitcrusher::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    bitcrusher::process (block.getFrames(), block.getSize(), getPerSampleValues (bitDepth), factorMap);
}

} // namespace tarq::fx
