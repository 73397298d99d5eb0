// SPDX-License-Identifier: GPL-3.0-or-later
#include "Saturation.h"

namespace tarq::fx
{

namespace
{
    // Mixes a saturation signal into the block by passing the mode, the mix and the stored
    // coefficients to the DSP routine. processingRateChanged() renews those coefficients, and
    // process() reuses them for each block until the rate changes again.
    std::unique_ptr<core::SimpleParameter> makeType()
    {
        auto p = std::make_unique<core::SimpleParameter> ("type", 0.0, 3.0, 3.0);
        p->setInteger (true);
        p->setDisplayText ("saturation type");
        p->addOption ("Off", 0.0);
        p->addOption ("Soft", 1.0);
        p->addOption ("Agressive", 2.0);
        p->addOption ("Full", 3.0);
        return p;
    }
}

Saturation::Saturation()
    : MultiFXChainElement (saturation::numStatePairs),
      threshold (addParameter (std::make_unique<core::DBParameter> ("threshold", -128.0, 128.0, 0.0))),
      type (addParameter (makeType())),
      mix (addParameter (std::make_unique<core::PercentageParameter> ("mix", 0.0, 0.0, 1.0)))
{
}

Saturation::~Saturation() = default;

void Saturation::process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept
{
    // Without state pairs the filters have nowhere to run, so the block stays as it came.
    if (statePairs == nullptr)
        return;

    saturation::process (block.getFrames(), block.getSize(), saturation::modeForValue ((double) type.getAudioValue()),
                         (double) mix.getAudioValue(), coefficients, statePairs);
}

void Saturation::processingRateChanged (double oversampledRate)
{
    coefficients = saturation::makeCoefficients (oversampledRate);

    // Reaches only the element's own pairs: pairs that another owner passes to process() are not
    // cleared here.
    if (auto* pairs = getOwnStatePairs())
        saturation::clearFilters (pairs);
}

} // namespace tarq::fx
