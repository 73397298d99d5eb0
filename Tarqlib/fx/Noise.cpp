// SPDX-License-Identifier: GPL-3.0-or-later
#include "Noise.h"

#include "Tarqlib/fx/dsp/NoiseDsp.h"

#include <algorithm>

namespace tarq::fx
{

// Adds generated noise on top of the signal already in the block. The generator's state lives in
// the pair the caller passes, so process() and direct callers of addTo() each continue their own
// sequence.
Noise::Noise()
    : MultiFXChainElement (1),
      gain (addParameter (std::make_unique<core::DBParameter> ("gain", -240.0, 0.0, -90.0)))
{
}

Noise::~Noise() = default;

void Noise::prepareToPlay (double, int)
{
}

void Noise::resetState (StatePair* statePairs) noexcept
{
    if (statePairs != nullptr)
        statePairs[0] = noise::startState;
}

void Noise::process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept
{
    if (statePairs != nullptr)
        addTo (block, statePairs[0], getProcessFactor());
}

void Noise::addTo (routing::SSE2Buffer& block, StatePair& state, int valueFactor) noexcept
{
    auto values = getPerSampleValues (gain);
    // At least 1, so that each gain value serves one frame or more.
    values.factor = std::max (1, valueFactor);

    if (values.numValues > 0)
        noise::add (block.getFrames(), block.getSize(), state, values);
    else
        noise::add (block.getFrames(), block.getSize(), state, (double) gain.getAudioValue());
}

} // namespace tarq::fx
