// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarq::sampler
{

class AudioDataPart;

/** Plays a part's frames as a framework audio source (used to encode a part as WAV): channel 0,
    then channel 1 (channel 0 again for mono data) and any further
    channels as they are; silence outside the data. [message thread] */
class AudioDataReader : public juce::PositionableAudioSource
{
public:
    /** The part must outlive the reader. */
    explicit AudioDataReader (AudioDataPart& part);

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    /** Copies the frames from the read position under the part's lock and advances the position
        by the block's length. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    void setNextReadPosition (juce::int64 newPosition) override     { position = newPosition; }
    juce::int64 getNextReadPosition() const override                { return position; }

    /** The part's length in frames. */
    juce::int64 getTotalLength() const override;

    bool isLooping() const override                                 { return false; }

private:
    AudioDataPart& part;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDataReader)
};

} // namespace tarq::sampler
