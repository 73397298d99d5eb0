// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReducer.h"

#include "Tarqlib/fx/dsp/SampleReducerDsp.h"

#include <cmath>

namespace tarq::fx
{

// Turns a target rate in Hz into a ratio and hands it, with two state pairs, to the
// sample-and-hold routine. prepareToPlay() gives the parameter its sample rate, the parameter
// recomputes the ratio, and process() reads it once for the whole block.
SampleRateParameter::SampleRateParameter()
    : SimpleParameter ("rate", 0.0, 44100.0, 44100.0)
{
    // The base constructor set the value before this class's override existed.
    updateAudioValue (getValue());
}

void SampleRateParameter::updateAudioValue (double newValue)
{
    SimpleParameter::updateAudioValue (newValue);
    // A target of 11025 Hz at a rate of 44100 Hz stores 0.25; a rate of zero or below stores 1,
    // which avoids the division.
    ratio.store (sampleRate > 0.0 ? getValue() / sampleRate : 1.0, std::memory_order_relaxed);
}

void SampleRateParameter::setSampleRate (double newSampleRate)
{
    // NaN and infinity stop here, so the ratio keeps its last usable rate.
    if (newSampleRate == sampleRate || ! std::isfinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    pushValueToAudio();
}

//==============================================================================
SampleReducer::SampleReducer()
    : MultiFXChainElement (2),
      rate (addParameter (std::make_unique<SampleRateParameter>()))
{
    setName ("Reducer");
}

SampleReducer::~SampleReducer() = default;

void SampleReducer::prepareToPlay (double newSampleRate, int blockSize)
{
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);
    rate.setSampleRate (newSampleRate);
}

void SampleReducer::process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept
{
    if (statePairs != nullptr)
        samplereducer::process (block.getFrames(), block.getSize(), rate.getRatio(), statePairs[0], statePairs[1]);
}

} // namespace tarq::fx
