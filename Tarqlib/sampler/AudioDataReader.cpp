// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioDataReader.h"

#include "AudioDataPart.h"

namespace tarq::sampler
{

// Feeds a part's published frames to code that pulls audio block by block, such as a WAV writer.
// Each block fetches the part's current buffer anew, and the read position moves on even where
// only silence was delivered.
AudioDataReader::AudioDataReader (AudioDataPart& partToRead)
    : part (partToRead)
{
}

void AudioDataReader::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto& destination = *info.buffer;
    const int numDestChannels = destination.getNumChannels();

    {
        const juce::ScopedLock sl (part.getLock());
        auto data = part.getBuffer();
        const juce::int64 length = data != nullptr ? data->getLengthInFrames() : 0;

        for (int c = 0; c < numDestChannels; ++c)
        {
            const float* source = nullptr;

            if (data != nullptr)
            {
                // Mono data into four channels fills the first two with channel 0 and leaves the
                // others silent.
                if (c == 0)
                    source = data->getReadPointer (0);
                else if (c == 1)
                    source = data->getReadPointer (data->getNumChannels() >= 2 ? 1 : 0);
                else if (c < data->getNumChannels())
                    source = data->getReadPointer (c);
            }

            auto* out = destination.getWritePointer (c, info.startSample);

            for (int i = 0; i < info.numSamples; ++i)
            {
                // With 1000 frames, position 990 and 20 samples wanted, the first 10 are copied
                // and the other 10 are zero.
                const auto p = position + i;
                out[i] = (source != nullptr && p >= 0 && p < length) ? source[p] : 0.0f;
            }
        }
    }

    position += info.numSamples;
}

juce::int64 AudioDataReader::getTotalLength() const
{
    return (juce::int64) part.getLength();
}

} // namespace tarq::sampler
