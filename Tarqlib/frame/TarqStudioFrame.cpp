// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqStudioFrame.h"

#include "Product.h"

namespace tarq::frame
{

TarqStudioFrame::TarqStudioFrame() = default;

TarqStudioFrame::~TarqStudioFrame() = default;

void TarqStudioFrame::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumBlockSize;

    if (auto* p = getProduct())
        p->prepareToPlay (sampleRate, maximumBlockSize);
}

void TarqStudioFrame::clearOutputOnlyChannels (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

void TarqStudioFrame::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (getPower().getAudioValue() == 0.0f || getSampleRate() == 0.0)
    {
        clearOutputOnlyChannels (buffer);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock sl (getLock());

    clearOutputOnlyChannels (buffer);
    midi.clear();
}

} // namespace tarq::frame
