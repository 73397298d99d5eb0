// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Generated audio for the benchmarks that read long files: a stereo tone and its WAV file.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace tarq::bench
{

/** Two channels of a sine at `step` radians a frame (the second channel at twice that), level
    0.4, with noise of level 0.1 from the seed. */
inline juce::AudioBuffer<float> makeStereoTone (int frames, double step, int seed)
{
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (seed);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, (float) (0.4 * std::sin (step * i * (c + 1)) + 0.1 * (random.nextFloat() - 0.5)));

    return audio;
}

/** Writes the audio as a 16-bit WAV file. */
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

} // namespace tarq::bench
