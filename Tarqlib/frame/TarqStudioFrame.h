// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TarqFrame.h"

namespace tarq::frame
{

/** The instrument's frame: it moves each audio block and its MIDI from the host to the product
    and back.

    A block is returned at once while power is off or before the framework has a sample rate: the
    channels that carry host input keep it, MIDI stays as it came, and output channels without an
    input channel are cleared (they hold whatever the host left in them). Otherwise the block runs
    with denormals flushed and the processor lock held throughout; the host's MIDI buffer is empty
    afterwards.

    Threading: processBlock() [audio thread] allocates nothing, never waits on the message thread
    and does no I/O; prepareToPlay() and releaseResources() are called by the wrapper with audio
    stopped.
*/
class TarqStudioFrame : public TarqFrame
{
public:
    TarqStudioFrame();
    ~TarqStudioFrame() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The routing web's block carries MIDI in and out. */
    bool acceptsMidi() const override                       { return true; }
    bool producesMidi() const override                      { return true; }

    /** As last given to prepareToPlay(). */
    double getPreparedSampleRate() const noexcept           { return preparedSampleRate; }
    int getPreparedBlockSize() const noexcept               { return preparedBlockSize; }

    using TarqFrame::processBlock;

private:
    /** Zeroes the channels of the host buffer beyond the host's input channels. */
    void clearOutputOnlyChannels (juce::AudioBuffer<float>& buffer) const noexcept;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqStudioFrame)
};

} // namespace tarq::frame
