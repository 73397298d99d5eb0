// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::sampler::dsp
{

/** Where the sampler node's sub-block stands in musical time, handed to voices and modulation
    sources for every sub-block. */
struct SamplerTransport
{
    double bpm = 120.0;
    double ppqPosition = 0.0;               // quarter notes since the song start
    juce::int64 positionInSamples = 0;
    double subBlockBeats = 0.0;             // the sub-block's length in quarter notes
};

} // namespace tarq::sampler::dsp
