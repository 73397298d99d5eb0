// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoDelay.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx
{

// The delay memory is in the two vectors, not in state pairs, so the base is asked for none; the
// lines have no length until a preparation sizes them.
StereoDelay::StereoDelay()
    : MultiFXChainElement (0),
      left (addParameter (std::make_unique<core::SimpleParameter> ("left", 0.0, 1.0, 0.0))),
      right (addParameter (std::make_unique<core::SimpleParameter> ("right", 0.0, 1.0, 0.0)))
{
}

StereoDelay::~StereoDelay() = default;

void StereoDelay::prepareToPlay (double newSampleRate, int blockSize)
{
    // The base goes first: the oversampled rate read next comes from its preparation.
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);

    const auto factor = newSampleRate > 0.0 ? (int) std::lround (getOversampledRate() / newSampleRate) : 1;
    sizeLines (newSampleRate, factor);
}

void StereoDelay::processingRateChanged (double oversampledRate)
{
    // The base calls this from its own preparation too, before the rate is stored here.
    const auto rate = getSampleRate();

    if (rate > 0.0 && std::isfinite (oversampledRate))
        sizeLines (rate, (int) std::lround (oversampledRate / rate));
}

void StereoDelay::sizeLines (double rate, int factor)
{
    // process() works through raw pointers into these vectors and resize() may move their storage,
    // so rendering has to wait until both lines point at the new samples.
    const ScopedRenderLock lock (*this);

    factor = std::max (1, factor);
    const auto oneSecond = rate > 0.0 && std::isfinite (rate) ? (size_t) rate : (size_t) 0;
    const auto length = oneSecond * (size_t) factor;

    for (auto* samples : { &leftSamples, &rightSamples })
    {
        samples->resize (length);
        // resize() zeroes just the samples it adds, so audio from before is cleared here.
        std::fill (samples->begin(), samples->end(), 0.0);
    }

    leftLine = { leftSamples.data(), (int) length, 0 };
    rightLine = { rightSamples.data(), (int) length, 0 };
    // This is the outer rate: process() counts a delay in its frames and multiplies by the factor
    // afterwards.
    lineRate = rate;
}

void StereoDelay::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    // The delay is whole frames of the outer rate, so every factor hears the same time.
    const int factor = std::max (1, getProcessFactor());
    // At 48000 Hz and factor 2 a line holds 96000 samples; a value of 0.5 means 0.25 s, so 12000
    // outer frames and a delay of 24000 samples.
    const int dL = stereodelay::delayFrames ((double) left.getAudioValue(), lineRate, leftLine.capacity / factor) * factor;
    const int dR = stereodelay::delayFrames ((double) right.getAudioValue(), lineRate, rightLine.capacity / factor) * factor;

    if (dL == 0 && dR == 0)
        return;

    stereodelay::process (block.getFrames(), block.getSize(), &routing::SSE2Frame::left, leftLine, dL);
    stereodelay::process (block.getFrames(), block.getSize(), &routing::SSE2Frame::right, rightLine, dR);
}

} // namespace tarq::fx
