// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SamplerTestHelpers.h"

#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/SoundSetups.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Tarqlib/sampler/dsp/LayerVoice.h"
#include "Tarqlib/sampler/dsp/PadVoice.h"

#include <memory>
#include <vector>

namespace tarq::test
{

/** A node that only carries the layers' output ports. */
class PortNode : public routing::AudioNode
{
public:
    void processBlock() override {}
};

/** What an instrument gives its layers: voice groups, a sound list, buses, a node, a modulation
    context, a frame lock, a rate and a latency, and the sampler output that unrouted layers mix
    into. Blocks run as the sampler would run them: the output is zeroed, then the groups render
    the block in sub-blocks. */
class TestInstrument : public sampler::SoundSetupHost
{
public:
    explicit TestInstrument (double rate = 48000.0, int maxBlock = 512);
    ~TestInstrument() override;

    sampler::VoiceGroups& getVoiceGroups() override                 { return groups; }
    sampler::SoundList& getSoundList() override                     { return sounds; }
    routing::BusList& getBusList() override                         { return buses; }
    routing::AudioNode* getSamplerNode() override                   { return &node; }
    const modulation::ModulationInfo& getModulationInfo() override  { return info; }
    juce::CriticalSection& getFrameLock() override                  { return frameLock; }
    double getSampleRate() const override                           { return sampleRate; }
    int getInstrumentLatency() const override                       { return latency; }
    routing::MultiClientAudioSampleBuffer<float>* getSamplerOutput() override  { return &out; }
    void layerLatencyChanged() override                             { ++latencyChanges; }
    void setupsChanged() override                                   { ++setupChanges; }

    /** Notes the names of the older layout's envelopes and LFOs. */
    void restoreLayerSources (const juce::XmlElement& controller, core::TarqHistory*) override;

    /** The first voice group (made when there is none). */
    sampler::VoiceGroup& firstGroup();

    /** A sound of the list playing the file (prepared). */
    sampler::TobbelSound& addSound (const juce::File& file, sampler::TobbelSound::PlayMode mode);

    /** A setup appended to the list, playing the sound, in the first group; prepared. */
    sampler::SoundSetup& addLayer (sampler::SoundSetups& list, sampler::TobbelSound& sound);

    /** Prepares the groups, the sounds and the layers of the list. */
    void prepare (sampler::SoundSetups* list = nullptr);

    /** Renders n frames (zeroed output first) in sub-blocks of the given length; the frames are
        appended to the recording. */
    void renderFrames (int numFrames, int subBlock = 256);

    /** The recorded left and right channels, sample by sample. */
    std::vector<float> recordedLeft, recordedRight;

    /** The index of the first recorded sample whose left value is not zero, or -1. */
    int firstSound (int from = 0) const;

    /** Whether every recorded sample from..to (exclusive) is zero on both channels. */
    bool silentBetween (int from, int to) const;

    double sampleRate;
    int maxBlockSize;
    int latency = 0;
    int latencyChanges = 0, setupChanges = 0;
    juce::StringArray restoredSources;
    sampler::dsp::SamplerTransport transport;

    modulation::ModulationList connections;
    modulation::ModulationInfo info;
    sampler::VoiceGroups groups;
    sampler::SoundList sounds;
    routing::BusList buses;
    PortNode node;
    juce::CriticalSection frameLock;
    routing::MultiClientAudioSampleBuffer<float> out;
};

} // namespace tarq::test
