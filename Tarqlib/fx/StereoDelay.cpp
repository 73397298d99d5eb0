// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoDelay.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx
{

StereoDelay::StereoDelay()
    : MultiFXChainElement (0),
      left (addParameter (std::make_unique<core::SimpleParameter> ("left", 0.0, 1.0, 0.0))),
      right (addParameter (std::make_unique<core::SimpleParameter> ("right", 0.0, 1.0, 0.0)))
{
}

StereoDelay::~StereoDelay() = default;

void StereoDelay::prepareToPlay (double newSampleRate, int blockSize)
{
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);

    const juce::ScopedLock realtimeLock (getRealtimeOversampler().getLock());
    const juce::ScopedLock offlineLock (getOfflineOversampler().getLock());

    const auto length = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? (size_t) newSampleRate : (size_t) 0;

    for (auto* samples : { &leftSamples, &rightSamples })
    {
        samples->resize (length);
        std::fill (samples->begin(), samples->end(), 0.0);
    }

    leftLine = { leftSamples.data(), (int) length, 0 };
    rightLine = { rightSamples.data(), (int) length, 0 };
    lineRate = newSampleRate;
}

void StereoDelay::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    const int dL = stereodelay::delayFrames ((double) left.getAudioValue(), lineRate, leftLine.capacity);
    const int dR = stereodelay::delayFrames ((double) right.getAudioValue(), lineRate, rightLine.capacity);

    if (dL == 0 && dR == 0)
        return;

    stereodelay::process (block.getFrames(), block.getSize(), &routing::SSE2Frame::left, leftLine, dL);
    stereodelay::process (block.getFrames(), block.getSize(), &routing::SSE2Frame::right, rightLine, dR);
}

} // namespace tarq::fx
