// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SamplerTestHelpers.h"

#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"

#include <functional>
#include <memory>

namespace tarq::test
{

/** Writes a float WAV whose frame i holds left (i) and, with two channels, right (i). */
juce::File writeFrames (const juce::File& file, int numFrames, const std::function<float (int)>& left,
                        const std::function<float (int)>& right, int numChannels = 2, double sampleRate = 44100.0);

/** A sound in a sound list, a provider that plays it and one voice's source: what a layer voice
    uses, without the voice. */
struct SoundRig
{
    explicit SoundRig (const juce::File& file, double sampleRate = 44100.0, int blockSize = 512);
    ~SoundRig();

    /** Starts the voice with its play parameters. */
    void start();

    /** Renders the frames in blocks of the given length; finished tells whether a block answered
        that the voice should end. */
    routing::SSE2Buffer play (int numFrames, int blockLength = 64);

    sampler::SoundList sounds;
    sampler::TobbelSound* sound = nullptr;
    sampler::SamplerSoundSourceProvider provider { &sounds };
    sampler::PlayParameters voice;
    std::unique_ptr<sampler::dsp::SamplerSoundSource> source;
    bool finished = false;
};

} // namespace tarq::test
