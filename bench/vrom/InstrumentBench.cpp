// SPDX-License-Identifier: GPL-3.0-or-later
// The whole instrument under a dense pattern: 16 pads with 4 layers each (64 one-shot stereo
// samples of 0.99 s), each pad struck once a second, the pads a sixteenth of a second apart, so
// that 64 voices sound all the time and a note starts every 62.5 ms; 60 s of 44.1 kHz through
// the frame in blocks of 256. Beside it, in the same run, 64 voices of the same samples looped
// and rendered by their sound sources alone, mixed into one bus.
// Items are voice-samples (64 per frame); "realTime" is the seconds of sound made per second of
// time, "nsPerVoiceSample" the time per voice-sample and "vsSources" the instrument's time per
// voice-sample divided by the sources' alone.

#include "Vrom/VromStandalone.h"

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    constexpr int numPads = 16, layersPerPad = 4, numVoices = numPads * layersPerPad;
    constexpr int seconds = 60;
    constexpr int outputFrames = seconds * 44100;
    constexpr int strikeFrames = 44100, padSpacing = strikeFrames / numPads, sampleFrames = 43659;

    /** A second of a stereo tone per layer, each of its own pitch, in a folder of its own. */
    struct Samples
    {
        Samples()
        {
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            folder = juce::File::createTempFile ("tarq-instrument-bench");
            folder.createDirectory();
            juce::WavAudioFormat wav;

            for (int i = 0; i < numVoices; ++i)
            {
                const auto file = folder.getChildFile ("layer " + juce::String (i) + ".wav");
                juce::AudioBuffer<float> data (2, sampleFrames);

                for (int n = 0; n < data.getNumSamples(); ++n)
                {
                    data.setSample (0, n, (float) (0.2 * std::sin (0.01 * (i + 3) * n)));
                    data.setSample (1, n, (float) (0.2 * std::sin (0.013 * (i + 3) * n + 1.0)));
                }

                auto stream = file.createOutputStream();
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
                stream.release();
                writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
                files.add (file);
            }
        }

        ~Samples()      { folder.deleteRecursively(); }

        juce::File folder;
        juce::Array<juce::File> files;
    };

    /** The instrument: pads on notes 36 to 51, four one-shot layers each, in one voice group. */
    struct DenseInstrument
    {
        explicit DenseInstrument (const Samples& samples)
        {
            product = new vrom::VromStandalone (frame);
            product->clearAll();
            frame.getHistory().clearUndoHistory();
            auto& groups = product->getVoiceGroups();
            groups.ensureMinimumItems();
            auto* group = groups.getTypedItem (0);
            group->setVoiceLimit (4 * numVoices);

            for (int p = 0; p < numPads; ++p)
            {
                auto* pad = product->getVromPadGrid().getVromPad (p);
                pad->setKey (36 + p);
                pad->getVoiceGroupClient().setItemDirect (nullptr);

                for (int l = 0; l < layersPerPad; ++l)
                {
                    auto* sound = new tarq::sampler::TobbelSound();
                    sound->moveToList (&product->getSoundList(), -1, nullptr);
                    sound->setFile (samples.files[p * layersPerPad + l], nullptr);

                    auto* layer = new tarq::sampler::SoundSetup (*product);
                    layer->moveToList (&pad->getSoundSetups(), -1, nullptr);
                    layer->getProvider().setSound (sound, nullptr);
                    layer->getVoiceGroupClient().setItemDirect (group);
                }
            }

            frame.setRateAndBufferSizeDetails (rate, blockSize);
            frame.prepareToPlay (rate, blockSize);
            buffer.setSize (2, blockSize);
            midi.ensureSize (4096);
        }

        ~DenseInstrument()      { frame.releaseResources(); }

        /** Renders the pattern for the frames; answers the seconds it took. */
        double run (int numFrames)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int done = 0; done < numFrames; done += blockSize)
            {
                midi.clear();

                for (int at = done; at < done + blockSize; ++at)
                    if (at % padSpacing == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (at / padSpacing) % numPads, (juce::uint8) 90), at - done);

                buffer.clear();
                frame.processBlock (buffer, midi);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }

            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        int countSounding()
        {
            int n = 0;

            for (auto* group : product->getVoiceGroups().getTypedItems())
                n += group->getNumActiveVoices();

            return n;
        }

        tarq::frame::TarqStudioFrame frame;
        vrom::VromStandalone* product = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    /** 64 voices of the same samples, looped, read by their sound sources and mixed into one bus. */
    struct SourcesAlone
    {
        explicit SourcesAlone (const Samples& samples)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                auto* sound = new tarq::sampler::TobbelSound();
                sound->moveToList (&sounds, -1, nullptr);
                sound->setFile (samples.files[v], nullptr);
                sound->getModeParameter().setValue ((double) tarq::sampler::TobbelSound::PlayMode::loop);
                sound->prepareToPlay (rate, blockSize);

                providers.push_back (std::make_unique<tarq::sampler::SamplerSoundSourceProvider> (&sounds));
                providers.back()->setSound (sound, nullptr);
                providers.back()->prepare (rate, blockSize);
                sources.push_back (std::make_unique<tarq::sampler::dsp::SamplerSoundSource> (*providers.back()));
                sources.back()->start (playParameters);
            }

            block.setSize (blockSize);
            bus.setSize (blockSize);
        }

        ~SourcesAlone()
        {
            sources.clear();
            providers.clear();
        }

        double run (int numFrames)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int done = 0; done < numFrames; done += blockSize)
            {
                bus.clear();

                for (auto& source : sources)
                {
                    source->render (block);

                    for (int i = 0; i < blockSize; ++i)
                    {
                        bus[i].right += block[i].right;
                        bus[i].left += block[i].left;
                    }
                }

                benchmark::DoNotOptimize (bus.getFrames());
            }

            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        tarq::sampler::SoundList sounds;
        tarq::sampler::PlayParameters playParameters;
        std::vector<std::unique_ptr<tarq::sampler::SamplerSoundSourceProvider>> providers;
        std::vector<std::unique_ptr<tarq::sampler::dsp::SamplerSoundSource>> sources;
        tarq::routing::SSE2Buffer block, bus;
    };
}

static void BM_InstrumentDensePattern (benchmark::State& state)
{
    const Samples samples;
    double instrumentSeconds = 0.0, sourceSeconds = 0.0;
    int sounding = 0;

    for (auto _ : state)
    {
        DenseInstrument instrument (samples);
        SourcesAlone alone (samples);
        instrumentSeconds = instrument.run (outputFrames);
        sounding = instrument.countSounding();
        sourceSeconds = alone.run (outputFrames);
        state.SetIterationTime (instrumentSeconds);
    }

    const double voiceSamples = (double) numVoices * outputFrames;
    state.SetItemsProcessed ((int64_t) voiceSamples * state.iterations());
    state.counters["realTime"] = seconds / instrumentSeconds;
    state.counters["nsPerVoiceSample"] = 1.0e9 * instrumentSeconds / voiceSamples;
    state.counters["sourcesNsPerVoiceSample"] = 1.0e9 * sourceSeconds / voiceSamples;
    state.counters["vsSources"] = instrumentSeconds / sourceSeconds;
    state.counters["voicesAtEnd"] = sounding;
    tarq::core::ResourceManager::getInstance()->purge();
}

BENCHMARK (BM_InstrumentDensePattern)->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);
