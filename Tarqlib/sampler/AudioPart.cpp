// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioPart.h"

#include "AudioDataPart.h"

#include "Tarqlib/core/XmlTools.h"

#include <cmath>

namespace tarq::sampler
{

// Keeps the ratio between the rate of the bound sample data and the output rate, and saves and
// restores the data client inside an outer element. Preparing for playback and accepting data both
// end in updatePlaybackRatio, so the ratio follows whichever side changed last. The undoable load
// reaches the part through a weak reference.
AudioPart::AudioPart()
    : guiState (std::make_unique<juce::XmlElement> ("guistate"))
{
}

AudioPart::~AudioPart()
{
    // Weak references, such as the one in LoadFileToSound, read null from here on, before the
    // members go.
    masterReference.clear();
}

void AudioPart::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    if (getAudioData() == nullptr)
        requestResource (true);

    outputSampleRate = sampleRate;
    blockSize = samplesPerBlockExpected;
    updatePlaybackRatio (getAudioData());
}

void AudioPart::releaseResources()
{
    setResource (nullptr);
}

juce::int64 AudioPart::getTotalLength() const
{
    return (juce::int64) getDataLength();
}

bool AudioPart::acceptsAudioData (AudioDataPart* part)
{
    // Works from the part handed in, not from getAudioData().
    updatePlaybackRatio (part);
    return true;
}

void AudioPart::updatePlaybackRatio (AudioDataPart* part)
{
    const auto dataRate = part != nullptr ? part->getSampleRate() : 0.0;

    // A missing rate on either side gives 1, hence 0 semitones. Data at 44100 Hz played at 48000
    // Hz gives 0.91875, about -1.47 semitones.
    playbackRatio = (dataRate > 0.0 && outputSampleRate > 0.0) ? dataRate / outputSampleRate : 1.0;
    playbackSemitones = 12.0 * std::log2 (playbackRatio);
}

std::unique_ptr<juce::XmlElement> AudioPart::createAudioLoopXml() const
{
    auto element = std::make_unique<juce::XmlElement> (getAudioLoopTag());
    // The parent element takes ownership of the released child.
    element->addChildElement (createClientXml().release());
    return element;
}

void AudioPart::restoreAudioLoopXml (const juce::XmlElement& element)
{
    if (auto* client = core::findChildIgnoringCase (element, "audiodataclient"))
        restoreClientXml (*client);
}

//==============================================================================
LoadFileToSound::LoadFileToSound (const juce::File& file, AudioPart& part)
    : audioPart (&part), oldFile (part.getPath()), newFile (file)
{
}

bool LoadFileToSound::load (const juce::File& file)
{
    if (auto* part = audioPart.get())
    {
        part->setFile (file, true);
        return true;
    }

    return false;
}

} // namespace tarq::sampler
