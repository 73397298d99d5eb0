// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundTestRig.h"

namespace tarq::test
{

juce::File writeFrames (const juce::File& file, int numFrames, const std::function<float (int)>& left,
                        const std::function<float (int)>& right, int numChannels, double sampleRate)
{
    juce::AudioBuffer<float> frames (numChannels, numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        frames.setSample (0, i, left (i));

        // With one channel right is never called, so it may then be empty.
        if (numChannels > 1)
            frames.setSample (1, i, right (i));
    }

    writeSampleFile (file, SampleFormat::wav, frames, sampleRate, 32);
    return file;
}

SoundRig::SoundRig (const juce::File& file, double sampleRate, int blockSize)
{
    auto owned = std::make_unique<sampler::TobbelSound>();
    sound = owned.release();
    sound->moveToList (&sounds, -1, nullptr);
    sound->setFile (file, nullptr);
    sound->prepareToPlay (sampleRate, blockSize);

    provider.setSound (sound, nullptr);
    provider.prepare (sampleRate, blockSize);
    // Made last, from a provider that already has its sound and is prepared.
    source = std::make_unique<sampler::dsp::SamplerSoundSource> (provider);
}

SoundRig::~SoundRig()
{
    // Ends the source while the provider and the sounds it was made from still exist.
    source.reset();
}

void SoundRig::start()
{
    finished = false;
    source->start (voice);
}

routing::SSE2Buffer SoundRig::play (int numFrames, int blockLength)
{
    routing::SSE2Buffer out (numFrames);
    routing::SSE2Buffer block (blockLength);

    for (int done = 0; done < numFrames;)
    {
        // The last block may be shorter: 100 frames at length 64 give 64 and then 36.
        const int n = juce::jmin (blockLength, numFrames - done);
        block.setSize (n);
        // render() stands on the left so that it still runs once finished is true; the other way
        // round || would skip it.
        finished = source->render (block) || finished;

        for (int i = 0; i < n; ++i)
            out[done + i] = block[i];

        done += n;
    }

    return out;
}

} // namespace tarq::test
