// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioDataClient.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tarq::sampler
{

/** The playable holder of a sample that a sound owns: an audio client that also knows the rate
    it is played at. Voices play the data through the client's channel pointers, so the source
    operations only prepare, release and report the length.

    Stored form: "audioloop" with one "audiodataclient" child (createAudioLoopXml); the generic
    XmlAble form stays the client's.

    Threading: [message thread], and the thread that prepares sounds (prepareToPlay loads).
*/
class AudioPart : public AudioDataClient,
                  public juce::PositionableAudioSource
{
public:
    AudioPart();
    ~AudioPart() override;

    /** The element name of the stored form. */
    static juce::String getAudioLoopTag()                { return "audioloop"; }

    //==============================================================================
    /** Loads the data first when none is bound (waiting until it is in memory), then stores the
        rate and recomputes the playback ratio. [message thread or the preparing thread] */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;

    /** Lets go of the data (the listeners are told). */
    void releaseResources() override;

    /** Does nothing: voices read the data. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override {}

    void setNextReadPosition (juce::int64) override {}
    juce::int64 getNextReadPosition() const override    { return 0; }

    /** The bound data's length in frames; 0 while unbound. */
    juce::int64 getTotalLength() const override;

    bool isLooping() const override                     { return false; }
    void setLooping (bool) override {}

    //==============================================================================
    /** Recomputes the playback ratio for the data and takes it. */
    bool acceptsAudioData (AudioDataPart* part) override;

    /** Data rate / output rate (1 without data or before prepareToPlay). */
    double getPlaybackRatio() const noexcept            { return playbackRatio; }

    /** 12 x log2 of the playback ratio. */
    double getPlaybackSemitones() const noexcept        { return playbackSemitones; }

    double getOutputSampleRate() const noexcept         { return outputSampleRate; }
    int getBlockSize() const noexcept                   { return blockSize; }

    /** The state that views keep with the sample ("guistate"). */
    juce::XmlElement& getGuiState() noexcept            { return *guiState; }

    //==============================================================================
    /** "audioloop" with the client's element inside. */
    std::unique_ptr<juce::XmlElement> createAudioLoopXml() const;

    /** Applies the "audiodataclient" child of an "audioloop" element; requests nothing (the
        owner requests the data afterwards). */
    void restoreAudioLoopXml (const juce::XmlElement& element);

private:
    void updatePlaybackRatio (AudioDataPart* part);

    double playbackRatio = 1.0;
    double playbackSemitones = 0.0;
    double outputSampleRate = 0.0;
    int blockSize = 0;
    std::unique_ptr<juce::XmlElement> guiState;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioPart)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPart)
};

/** The undoable load of a file into an audio part (an empty file clears it): it keeps the
    part weakly and the part's path before and after. Both directions answer false once the
    part has gone. */
class LoadFileToSound : public juce::UndoableAction
{
public:
    LoadFileToSound (const juce::File& newFile, AudioPart& part);

    bool perform() override     { return load (newFile); }
    bool undo() override        { return load (oldFile); }

    const juce::File& getOldFile() const noexcept   { return oldFile; }
    const juce::File& getNewFile() const noexcept   { return newFile; }

private:
    bool load (const juce::File& file);

    juce::WeakReference<AudioPart> audioPart;
    const juce::File oldFile, newFile;
};

} // namespace tarq::sampler
