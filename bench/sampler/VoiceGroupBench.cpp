// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 notes across 16 pads, each pad a list of 4 layers playing in the pad's own voice group
// (a limit of 8 voices, so older notes are stolen and fade): every block of 256 frames at 48 kHz
// starts 4 notes (a voice per layer) and ends the 4 notes started 4 blocks before; the one-shot
// samples last 0.1 s. The time spent in note starts and ends ("nsPerNote", one note = 4 layer
// voices started, then released) is measured apart from the time the groups take to render
// their voices ("nsPerVoiceSample"), in the same run; "noteShare" is the notes' part of the
// whole, "realTime" the audio length over the time taken.

#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/SoundSetups.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numPads = 16;
    constexpr int layersPerPad = 4;
    constexpr int numNotes = 10000;
    constexpr int notesPerBlock = 4;
    constexpr int noteLengthBlocks = 4;
    constexpr int sampleFrames = 4800;

    class PortNode : public tarq::routing::AudioNode
    {
    public:
        void processBlock() override {}
    };

    /** The instrument around the pads: groups, sounds, buses, a node, an empty modulation
        context and the output the layers mix into. */
    class BenchInstrument : public tarq::sampler::SoundSetupHost
    {
    public:
        BenchInstrument()
        {
            info.setConnectionList (&connections);
            buses.setModulationInfo (info);
            out.setSize (2, blockSize);
        }

        ~BenchInstrument() override        { groups.releaseResources(); }

        tarq::sampler::VoiceGroups& getVoiceGroups() override                  { return groups; }
        tarq::sampler::SoundList& getSoundList() override                      { return sounds; }
        tarq::routing::BusList& getBusList() override                          { return buses; }
        tarq::routing::AudioNode* getSamplerNode() override                    { return &node; }
        const tarq::modulation::ModulationInfo& getModulationInfo() override   { return info; }
        juce::CriticalSection& getFrameLock() override                         { return frameLock; }
        double getSampleRate() const override                                  { return rate; }
        int getInstrumentLatency() const override                              { return 0; }
        tarq::routing::MultiClientAudioSampleBuffer<float>* getSamplerOutput() override  { return &out; }

        tarq::modulation::ModulationList connections;
        tarq::modulation::ModulationInfo info;
        tarq::sampler::VoiceGroups groups;
        tarq::sampler::SoundList sounds;
        tarq::routing::BusList buses;
        PortNode node;
        juce::CriticalSection frameLock;
        tarq::routing::MultiClientAudioSampleBuffer<float> out;
    };

    struct Pad
    {
        tarq::sampler::VoiceGroup* group = nullptr;
        std::unique_ptr<tarq::sampler::SoundSetups> layers;
    };

    juce::File writeSample (const juce::File& folder, int index)
    {
        const auto file = folder.getChildFile ("layer" + juce::String (index) + ".wav");
        juce::AudioBuffer<float> data (2, sampleFrames);

        for (int i = 0; i < sampleFrames; ++i)
        {
            data.setSample (0, i, (float) (0.2 * std::sin (0.013 * (index + 1) * i)));
            data.setSample (1, i, (float) (0.2 * std::cos (0.011 * (index + 1) * i)));
        }

        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (data, 0, sampleFrames);
        return file;
    }

    void startAndStopNotes (benchmark::State& state)
    {
        tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
        auto folder = juce::File::createTempFile ("tarq-voicegroup-bench");
        folder.createDirectory();

        double noteSeconds = 0.0, renderSeconds = 0.0, voiceSamples = 0.0, audioSeconds = 0.0;
        int missed = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            auto instrument = std::make_unique<BenchInstrument>();
            std::vector<Pad> pads (numPads);
            std::vector<tarq::sampler::TobbelSound*> sounds;

            for (int s = 0; s < layersPerPad; ++s)
            {
                auto* sound = new tarq::sampler::TobbelSound();
                sound->moveToList (&instrument->sounds, -1, nullptr);
                sound->setFile (writeSample (folder, s), nullptr);
                sound->prepareToPlay (rate, blockSize);
                sounds.push_back (sound);
            }

            for (auto& pad : pads)
            {
                pad.group = new tarq::sampler::VoiceGroup();
                pad.group->moveToList (&instrument->groups, -1, nullptr);
                pad.group->setVoiceLimit (8);
            }

            instrument->groups.prepareToPlay (rate, blockSize);
            instrument->connections.prepareToPlay (rate, blockSize);
            instrument->buses.prepareToPlay (rate, blockSize);

            for (auto& pad : pads)
            {
                pad.layers = std::make_unique<tarq::sampler::SoundSetups> (*instrument);

                for (int l = 0; l < layersPerPad; ++l)
                {
                    auto* setup = new tarq::sampler::SoundSetup (*instrument);
                    setup->moveToList (pad.layers.get(), -1, nullptr);
                    setup->getProvider().setSound (sounds[(size_t) l], nullptr);
                    setup->getVoiceGroupClient().setItemDirect (pad.group);
                }

                pad.layers->prepareToPlay (rate, blockSize);
            }

            tarq::sampler::PlayParameters playParameters;
            tarq::sampler::dsp::SamplerTransport transport;
            transport.subBlockBeats = transport.bpm / 60.0 * blockSize / rate;
            const int numBlocks = numNotes / notesPerBlock + noteLengthBlocks + 20;
            state.ResumeTiming();

            for (int b = 0; b < numBlocks; ++b)
            {
                auto noteStart = std::chrono::steady_clock::now();

                for (int k = 0; k < notesPerBlock; ++k)
                {
                    const int note = b * notesPerBlock + k;

                    if (note < numNotes)
                    {
                        auto& pad = pads[(size_t) (note % numPads)];

                        for (auto* setup : pad.layers->getTypedItems())
                            if (pad.group->noteOn (36 + note % numPads, playParameters, *setup, (std::uint32_t) note + 1) == nullptr)
                                ++missed;
                    }

                    const int ending = note - noteLengthBlocks * notesPerBlock;

                    if (ending >= 0 && ending < numNotes)
                        pads[(size_t) (ending % numPads)].group->noteOff (36 + ending % numPads, (std::uint32_t) ending + 1);
                }

                auto renderStart = std::chrono::steady_clock::now();
                noteSeconds += std::chrono::duration<double> (renderStart - noteStart).count();

                for (auto& pad : pads)
                    voiceSamples += (double) pad.group->getNumActiveVoices() * blockSize;

                auto& out = instrument->out;
                out.clearWriteCounts();
                juce::FloatVectorOperations::clear (out.getWritePointer (0), blockSize);
                juce::FloatVectorOperations::clear (out.getWritePointer (1), blockSize);
                instrument->groups.render (0, blockSize, transport, true);
                benchmark::DoNotOptimize (out.getWritePointer (0));
                transport.positionInSamples += blockSize;

                renderSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - renderStart).count();
            }

            audioSeconds += numBlocks * blockSize / rate;

            state.PauseTiming();
            pads.clear();
            instrument.reset();
            state.ResumeTiming();
        }

        folder.deleteRecursively();
        const double notes = (double) state.iterations() * numNotes;
        state.SetItemsProcessed ((int64_t) notes);
        state.counters["nsPerNote"] = noteSeconds / notes * 1.0e9;
        state.counters["nsPerVoiceSample"] = voiceSamples > 0.0 ? renderSeconds / voiceSamples * 1.0e9 : 0.0;
        state.counters["noteShare"] = noteSeconds / (noteSeconds + renderSeconds);
        state.counters["realTime"] = audioSeconds / (noteSeconds + renderSeconds);
        state.counters["voicesPerBlock"] = voiceSamples / ((double) state.iterations() * (numNotes / notesPerBlock + noteLengthBlocks + 20) * blockSize);
        state.counters["missedVoices"] = missed;
    }
}

BENCHMARK (startAndStopNotes)->Unit (benchmark::kMillisecond)->Iterations (2);
