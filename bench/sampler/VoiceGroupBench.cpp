// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 notes across 16 pads, each pad a list of 4 layers playing in the pad's own voice group
// (a limit of 8 voices, so older notes are stolen and fade): every block of 256 frames at 48 kHz
// starts 4 notes (a voice per layer) and ends the 4 notes started 4 blocks before; the one-shot
// samples last 0.1 s. The time spent in note starts and ends ("nsPerNote", one note = 4 layer
// voices started, then released) is measured apart from the time the groups take to render
// their voices ("nsPerVoiceSample"), in the same run; "noteShare" is the notes' part of the
// whole, "realTime" the audio length over the time taken. The voice-samples are counted, not
// assumed: the same pattern, rendered untimed from copies of the samples that hold one constant
// value, gives frame by frame the number of voices sounding (the output over one voice's level;
// a fading voice counts by its gain), so a voice that ends inside a block counts only its frames.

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
    constexpr float countingLevel = 0.125f;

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

    /** A layer's sample; or, for counting, one of the same length at one constant level. */
    juce::File writeSample (const juce::File& folder, int index, bool constant)
    {
        const auto file = folder.getChildFile ((constant ? "constant" : "layer") + juce::String (index) + ".wav");
        juce::AudioBuffer<float> data (2, sampleFrames);

        for (int i = 0; i < sampleFrames; ++i)
        {
            data.setSample (0, i, constant ? countingLevel : (float) (0.2 * std::sin (0.013 * (index + 1) * i)));
            data.setSample (1, i, constant ? countingLevel : (float) (0.2 * std::cos (0.011 * (index + 1) * i)));
        }

        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (data, 0, sampleFrames);
        return file;
    }

    /** The instrument with its 16 pads of 4 layers on the sample files given. */
    struct Rig
    {
        explicit Rig (const std::vector<juce::File>& files)
        {
            for (int s = 0; s < layersPerPad; ++s)
            {
                auto* sound = new tarq::sampler::TobbelSound();
                sound->moveToList (&instrument->sounds, -1, nullptr);
                sound->setFile (files[(size_t) s], nullptr);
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

            transport.subBlockBeats = transport.bpm / 60.0 * blockSize / rate;

            // The files load in the background.
            const auto deadline = juce::Time::getMillisecondCounter() + 30000;

            for (auto* sound : sounds)
                while (! sound->getPlayWindow().isPlayable() && juce::Time::getMillisecondCounter() < deadline)
                    juce::Thread::sleep (5);
        }

        ~Rig()
        {
            pads.clear();
            instrument.reset();
        }

        /** The notes of block b: 4 start (a voice per layer), the 4 of 4 blocks before end. */
        void startAndStop (int b)
        {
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
        }

        void render()
        {
            auto& out = instrument->out;
            out.clearWriteCounts();
            juce::FloatVectorOperations::clear (out.getWritePointer (0), blockSize);
            juce::FloatVectorOperations::clear (out.getWritePointer (1), blockSize);
            instrument->groups.render (0, blockSize, transport, true);
            benchmark::DoNotOptimize (out.getWritePointer (0));
            transport.positionInSamples += blockSize;
        }

        double sumOfLeft() const
        {
            double sum = 0.0;

            for (int i = 0; i < blockSize; ++i)
                sum += std::abs ((double) instrument->out.getReadPointer (0)[i]);

            return sum;
        }

        std::unique_ptr<BenchInstrument> instrument = std::make_unique<BenchInstrument>();
        std::vector<Pad> pads = std::vector<Pad> (numPads);
        std::vector<tarq::sampler::TobbelSound*> sounds;
        tarq::sampler::PlayParameters playParameters;
        tarq::sampler::dsp::SamplerTransport transport;
        int missed = 0;
    };

    constexpr int numBlocks = numNotes / notesPerBlock + noteLengthBlocks + 20;

    /** The voice-samples of the whole pattern, from the constant samples' output over one
        voice's level (taken from a single layer's note). */
    double countVoiceSamples (const std::vector<juce::File>& constantFiles)
    {
        double unit = 0.0;

        {
            Rig one (constantFiles);
            auto& pad = one.pads[0];
            pad.group->noteOn (36, one.playParameters, *pad.layers->getTypedItems().getFirst(), 1);
            one.render();
            unit = std::abs ((double) one.instrument->out.getReadPointer (0)[blockSize - 1]);
        }

        Rig all (constantFiles);
        double sum = 0.0;

        for (int b = 0; b < numBlocks; ++b)
        {
            all.startAndStop (b);
            all.render();
            sum += all.sumOfLeft();
        }

        return unit > 0.0 ? sum / unit : 0.0;
    }

    void startAndStopNotes (benchmark::State& state)
    {
        tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
        auto folder = juce::File::createTempFile ("tarq-voicegroup-bench");
        folder.createDirectory();
        std::vector<juce::File> files, constantFiles;

        for (int s = 0; s < layersPerPad; ++s)
        {
            files.push_back (writeSample (folder, s, false));
            constantFiles.push_back (writeSample (folder, s, true));
        }

        const double voiceSamplesPerRun = countVoiceSamples (constantFiles);
        double noteSeconds = 0.0, renderSeconds = 0.0, voiceSamples = 0.0, audioSeconds = 0.0;
        int missed = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            auto rig = std::make_unique<Rig> (files);
            state.ResumeTiming();

            for (int b = 0; b < numBlocks; ++b)
            {
                const auto noteStart = std::chrono::steady_clock::now();
                rig->startAndStop (b);
                const auto renderStart = std::chrono::steady_clock::now();
                noteSeconds += std::chrono::duration<double> (renderStart - noteStart).count();
                rig->render();
                renderSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - renderStart).count();
            }

            voiceSamples += voiceSamplesPerRun;
            audioSeconds += numBlocks * blockSize / rate;
            missed += rig->missed;

            state.PauseTiming();
            rig.reset();
            state.ResumeTiming();
        }

        folder.deleteRecursively();
        const double notes = (double) state.iterations() * numNotes;
        state.SetItemsProcessed ((int64_t) notes);
        state.counters["nsPerNote"] = noteSeconds / notes * 1.0e9;
        state.counters["nsPerVoiceSample"] = voiceSamples > 0.0 ? renderSeconds / voiceSamples * 1.0e9 : 0.0;
        state.counters["noteShare"] = noteSeconds / (noteSeconds + renderSeconds);
        state.counters["realTime"] = audioSeconds / (noteSeconds + renderSeconds);
        state.counters["voicesPerFrame"] = voiceSamples / ((double) state.iterations() * numBlocks * blockSize);
        state.counters["missedVoices"] = missed;
    }
}

BENCHMARK (startAndStopNotes)->Unit (benchmark::kMillisecond)->Iterations (2);
