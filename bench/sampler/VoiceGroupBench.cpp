// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 notes across 16 pads, each pad a list of 4 layers playing in the pad's own voice group
// (a limit of 8 voices, so older notes are stolen and fade): every block of 256 frames at 48 kHz
// starts 4 notes (a voice per layer) and ends the 4 notes started 4 blocks before; the one-shot
// samples last 0.1 s. Beside it, in the same process and in turns (each round plays the whole
// pattern once, the order rotating), its floor: a plain loop in floats that adds, block by block,
// as many voice-samples of the same stereo samples at a gain into the stereo output as the
// pattern sounds in that block. Times are the thread's CPU time. The time spent in note starts
// and ends ("nsPerNote", one note = 4 layer voices started, then released) is told apart from
// the time the groups take to render their voices ("nsPerVoiceSample"); "noteShare" is the
// notes' part of the whole, "realTime" the audio length over the time taken, "floorNsPerVoiceSample"
// the plain loop's time per voice-sample and "vsFloor" the median over the rounds of ours (notes
// and rendering) over the floor's. The voice-samples are counted, not assumed: the same pattern,
// rendered untimed from copies of the samples that hold one constant value, gives frame by frame
// the number of voices sounding (the output over one voice's level; a fading voice counts by its
// gain), so a voice that ends inside a block counts only its frames.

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

#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
    constexpr int numRounds = 7;

    /** The voice-samples of each block of the pattern, from the constant samples' output over
        one voice's level (taken from a single layer's note). */
    std::vector<double> countVoiceSamples (const std::vector<juce::File>& constantFiles)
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
        std::vector<double> counts;

        for (int b = 0; b < numBlocks; ++b)
        {
            all.startAndStop (b);
            all.render();
            counts.push_back (unit > 0.0 ? all.sumOfLeft() / unit : 0.0);
        }

        return counts;
    }

    /** The floor: per block, the counted voice-samples as whole voices of blockSize frames and
        one shorter one, each adding a stretch of a stereo sample at its gain into the stereo
        output, in floats. */
    struct PlainVoices
    {
        explicit PlainVoices (const std::vector<double>& voiceSamplesPerBlock)
            : left ((size_t) layersPerPad * sampleFrames), right ((size_t) layersPerPad * sampleFrames),
              outLeft ((size_t) blockSize), outRight ((size_t) blockSize)
        {
            for (int s = 0; s < layersPerPad; ++s)
                for (int i = 0; i < sampleFrames; ++i)
                {
                    left[(size_t) (s * sampleFrames + i)] = (float) (0.2 * std::sin (0.013 * (s + 1) * i));
                    right[(size_t) (s * sampleFrames + i)] = (float) (0.2 * std::cos (0.011 * (s + 1) * i));
                }

            for (auto count : voiceSamplesPerBlock)
                framesPerBlock.push_back ((int) std::lround (count));
        }

        void render() noexcept
        {
            for (int b = 0; b < (int) framesPerBlock.size(); ++b)
            {
                std::fill (outLeft.begin(), outLeft.end(), 0.0f);
                std::fill (outRight.begin(), outRight.end(), 0.0f);

                for (int v = 0, remaining = framesPerBlock[(size_t) b]; remaining > 0; ++v, remaining -= blockSize)
                    addVoice (b, v, std::min (remaining, blockSize));

                benchmark::DoNotOptimize (outLeft.data());
                benchmark::DoNotOptimize (outRight.data());
            }
        }

        void addVoice (int block, int voice, int numFrames) noexcept
        {
            const int sample = voice % layersPerPad;
            const int start = sample * sampleFrames + (block * 97 + voice * 311) % (sampleFrames - blockSize);
            const float* l = left.data() + start;
            const float* r = right.data() + start;
            const float gain = 0.5f + 0.03f * (float) (voice % 8);
            float* L = outLeft.data();
            float* R = outRight.data();

            for (int i = 0; i < numFrames; ++i)
            {
                L[i] += gain * l[i];
                R[i] += gain * r[i];
            }
        }

        std::vector<float> left, right, outLeft, outRight;
        std::vector<int> framesPerBlock;
    };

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

        const auto counts = countVoiceSamples (constantFiles);
        double voiceSamplesPerRun = 0.0;

        for (auto c : counts)
            voiceSamplesPerRun += c;

        PlainVoices plain (counts);
        double noteSeconds = 0.0, renderSeconds = 0.0;
        int missed = 0;

        for (auto _ : state)
        {
            tarq::bench::Interleaved turns;

            const int ours = turns.add ("voice groups", [&]
            {
                auto rig = std::make_unique<Rig> (files);
                double notes = 0.0;
                const double start = tarq::bench::threadCpuSeconds();

                for (int b = 0; b < numBlocks; ++b)
                {
                    const auto noteStart = std::chrono::steady_clock::now();
                    rig->startAndStop (b);
                    notes += std::chrono::duration<double> (std::chrono::steady_clock::now() - noteStart).count();
                    rig->render();
                }

                const double seconds = tarq::bench::threadCpuSeconds() - start;
                noteSeconds += std::min (notes, seconds);
                renderSeconds += seconds - std::min (notes, seconds);
                missed += rig->missed;
                return seconds;
            });

            const int floor = turns.addTimed ("plain loop", [&] { plain.render(); });
            turns.run (numRounds);

            state.counters["floorNsPerVoiceSample"] = turns.seconds (floor) / voiceSamplesPerRun * 1.0e9;
            state.counters["vsFloor"] = turns.ratio (ours, floor);
        }

        folder.deleteRecursively();
        const double runs = (double) state.iterations() * numRounds;
        const double notes = runs * numNotes;
        const double voiceSamples = runs * voiceSamplesPerRun;
        const double audioSeconds = runs * numBlocks * blockSize / rate;
        state.SetItemsProcessed ((int64_t) notes);
        state.counters["nsPerNote"] = noteSeconds / notes * 1.0e9;
        state.counters["nsPerVoiceSample"] = voiceSamples > 0.0 ? renderSeconds / voiceSamples * 1.0e9 : 0.0;
        state.counters["noteShare"] = noteSeconds / (noteSeconds + renderSeconds);
        state.counters["realTime"] = audioSeconds / (noteSeconds + renderSeconds);
        state.counters["voicesPerFrame"] = voiceSamples / (runs * numBlocks * blockSize);
        state.counters["missedVoices"] = missed;
    }
}

BENCHMARK (startAndStopNotes)->Unit (benchmark::kMillisecond)->Iterations (1);
