// SPDX-License-Identifier: GPL-3.0-or-later
#include "Transient.h"

namespace tarq::fx
{

namespace
{
    std::unique_ptr<core::PercentageParameter> makeAmount (const juce::String& name, const juce::String& style)
    {
        auto p = std::make_unique<core::PercentageParameter> (name, 0.0, -1.0, 1.0);
        p->setStyleName (style);
        return p;
    }
}

// Members are initialised in the order of their declaration, so "attack" enters the parameter list
// before "sustain". The followers live in the state pairs requested from the base.
Transient::Transient()
    : MultiFXChainElement (transient::numStatePairs),
      attack (addParameter (makeAmount ("attack", "attack"))),
      sustain (addParameter (makeAmount ("sustain", "release")))
{
}

Transient::~Transient() = default;

void Transient::prepareToPlay (double newSampleRate, int blockSize)
{
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);

    // process() reads the coefficients without a lock of its own, so both oversamplers' locks are
    // held while the whole set is replaced.
    const juce::ScopedLock realtimeLock (getRealtimeOversampler().getLock());
    const juce::ScopedLock offlineLock (getOfflineOversampler().getLock());
    coefficients = transient::makeCoefficients (newSampleRate);
}

void Transient::process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept
{
    // Without state pairs there are no followers to run, and the block passes unchanged.
    if (statePairs != nullptr)
        transient::process (block.getFrames(), block.getSize(), (double) attack.getAudioValue(),
                            (double) sustain.getAudioValue(), coefficients, statePairs);
}

} // namespace tarq::fx
