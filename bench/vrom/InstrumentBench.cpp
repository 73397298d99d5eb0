// SPDX-License-Identifier: GPL-3.0-or-later
// The whole instrument under a dense pattern: 16 pads with 4 layers each (64 one-shot stereo
// samples of 0.99 s), each pad struck once a second, the pads a sixteenth of a second apart, so
// that up to 64 voices sound and a note starts every 62.5 ms; 60 s of 44.1 kHz through the frame
// in blocks of 256. Beside it, in the same run and in turns (12 rounds of 5 s each), its sound
// sources alone: 64 voices of the same samples, looped, their sound sources adding themselves into
// one bus as layer voices do into their layer buses (64 voice-samples a frame).
// The instrument's voice-samples are counted, not assumed: the same pattern rendered untimed from
// copies of the samples that hold one constant value gives, frame by frame, the number of voices
// sounding (the output over one voice's level; fading voices count by their gain), so a voice
// that ended inside a block counts only its frames. Items are those voice-samples; "realTime" is
// the seconds of sound made per CPU second, "nsPerVoiceSample" the time per voice-sample,
// "sourcesNsPerVoiceSample" the same for the sources alone and "vsSources" the median over the
// rounds of the one over the other.

#include "Vrom/VromStandalone.h"

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"

#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    constexpr int numPads = 16, layersPerPad = 4, numVoices = numPads * layersPerPad;
    constexpr int seconds = 60, roundSeconds = 5, numRounds = seconds / roundSeconds;
    constexpr int roundFrames = roundSeconds * 44100 / blockSize * blockSize;
    constexpr int strikeFrames = 44100, padSpacing = strikeFrames / numPads, sampleFrames = 43659;
    constexpr float countingLevel = 0.125f;

    /** A second of a stereo tone per layer, each of its own pitch, in a folder of its own; or,
        for counting, the same lengths at one constant level. */
    struct Samples
    {
        explicit Samples (bool constant)
        {
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            folder = juce::File::createTempFile (constant ? "tarq-instrument-count" : "tarq-instrument-bench");
            folder.createDirectory();
            juce::WavAudioFormat wav;

            for (int i = 0; i < numVoices; ++i)
            {
                const auto file = folder.getChildFile ("layer " + juce::String (i) + ".wav");
                juce::AudioBuffer<float> data (2, sampleFrames);

                for (int n = 0; n < data.getNumSamples(); ++n)
                {
                    data.setSample (0, n, constant ? countingLevel : (float) (0.2 * std::sin (0.01 * (i + 3) * n)));
                    data.setSample (1, n, constant ? countingLevel : (float) (0.2 * std::sin (0.013 * (i + 3) * n + 1.0)));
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

    /** Waits (up to 30 s) until every sound can be played: their files load in the background. */
    void waitUntilPlayable (const juce::Array<tarq::sampler::TobbelSound*>& sounds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        for (auto* sound : sounds)
            while (! sound->getPlayWindow().isPlayable() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (5);
    }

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
            juce::Array<tarq::sampler::TobbelSound*> sounds;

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
                    sounds.add (sound);

                    auto* layer = new tarq::sampler::SoundSetup (*product);
                    layer->moveToList (&pad->getSoundSetups(), -1, nullptr);
                    layer->getProvider().setSound (sound, nullptr);
                    layer->getVoiceGroupClient().setItemDirect (group);
                }
            }

            frame.setRateAndBufferSizeDetails (rate, blockSize);
            frame.prepareToPlay (rate, blockSize);
            waitUntilPlayable (sounds);
            buffer.setSize (2, blockSize);
            midi.ensureSize (4096);
        }

        ~DenseInstrument()      { frame.releaseResources(); }

        /** Renders the next frames of the pattern (or, with `onlyFirst`, only its first note);
            adds the left output's magnitudes to `sum` when given. */
        void run (int numFrames, double* sum = nullptr, bool onlyFirst = false)
        {
            for (int end = position + numFrames; position < end; position += blockSize)
            {
                midi.clear();

                for (int at = position; at < position + blockSize; ++at)
                    if (at % padSpacing == 0 && (! onlyFirst || at == 0))
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (at / padSpacing) % numPads, (juce::uint8) 90), at - position);

                buffer.clear();
                frame.processBlock (buffer, midi);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));

                if (sum != nullptr)
                    for (int i = 0; i < blockSize; ++i)
                        *sum += std::abs ((double) buffer.getSample (0, i));
            }
        }

        tarq::frame::TarqStudioFrame frame;
        vrom::VromStandalone* product = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int position = 0;
    };

    /** The voice-samples of each round of the pattern, from the constant samples' output: its
        sum over one voice's level, that level taken from a single note of four layers. */
    std::vector<double> countVoiceSamples()
    {
        const Samples constant (true);
        double unit = 0.0;

        {
            // One note: its pad's four layers.
            DenseInstrument one (constant);
            one.run (8 * blockSize, nullptr, true);
            unit = std::abs ((double) one.buffer.getSample (0, blockSize - 1)) / layersPerPad;
        }

        DenseInstrument all (constant);
        std::vector<double> counts;

        for (int r = 0; r < numRounds; ++r)
        {
            double sum = 0.0;
            all.run (roundFrames, &sum);
            counts.push_back (unit > 0.0 ? sum / unit : 0.0);
        }

        return counts;
    }

    /** 64 voices of the same samples, looped, read by their sound sources straight into one bus. */
    struct SourcesAlone
    {
        explicit SourcesAlone (const Samples& samples)
        {
            juce::Array<tarq::sampler::TobbelSound*> all;

            for (int v = 0; v < numVoices; ++v)
            {
                auto* sound = new tarq::sampler::TobbelSound();
                sound->moveToList (&sounds, -1, nullptr);
                sound->setFile (samples.files[v], nullptr);
                sound->getModeParameter().setValue ((double) tarq::sampler::TobbelSound::PlayMode::loop);
                sound->prepareToPlay (rate, blockSize);
                all.add (sound);
            }

            waitUntilPlayable (all);

            for (auto* sound : all)
            {
                providers.push_back (std::make_unique<tarq::sampler::SamplerSoundSourceProvider> (&sounds));
                providers.back()->setSound (sound, nullptr);
                providers.back()->prepare (rate, blockSize);
                sources.push_back (std::make_unique<tarq::sampler::dsp::SamplerSoundSource> (*providers.back()));
                sources.back()->start (playParameters);
            }

            bus.setSize (blockSize);
        }

        ~SourcesAlone()
        {
            sources.clear();
            providers.clear();
        }

        void run (int numFrames)
        {
            for (int done = 0; done < numFrames; done += blockSize)
            {
                bus.clear();

                for (auto& source : sources)
                    source->renderInto (bus.getFrames(), blockSize, true);

                benchmark::DoNotOptimize (bus.getFrames());
            }
        }

        tarq::sampler::SoundList sounds;
        tarq::sampler::PlayParameters playParameters;
        std::vector<std::unique_ptr<tarq::sampler::SamplerSoundSourceProvider>> providers;
        std::vector<std::unique_ptr<tarq::sampler::dsp::SamplerSoundSource>> sources;
        tarq::routing::SSE2Buffer bus;
    };
}

static void BM_InstrumentDensePattern (benchmark::State& state)
{
    const auto counts = countVoiceSamples();
    const Samples samples (false);
    double voiceSamples = 0.0, instrumentSeconds = 0.0;
    std::vector<double> perSampleRatios;
    int rounds = 0;

    for (auto _ : state)
    {
        DenseInstrument instrument (samples);
        SourcesAlone alone (samples);
        tarq::bench::Interleaved turns;
        const int i = turns.addTimed ("instrument", [&] { instrument.run (roundFrames); });
        const int s = turns.addTimed ("sources", [&] { alone.run (roundFrames); });
        turns.run (numRounds);

        // Round r of the instrument played the r-th stretch of the pattern.
        const auto& ti = turns.rounds (i);
        const auto& ts = turns.rounds (s);
        const double sourceSamples = (double) numVoices * roundFrames;

        for (size_t r = 0; r < ti.size(); ++r)
        {
            voiceSamples += counts[r];
            instrumentSeconds += ti[r];

            if (counts[r] > 0.0 && ts[r] > 0.0)
                perSampleRatios.push_back ((ti[r] / counts[r]) / (ts[r] / sourceSamples));
        }

        state.counters["sourcesNsPerVoiceSample"] = 1.0e9 * turns.seconds (s) / sourceSamples;
        rounds += (int) ti.size();
        state.SetIterationTime (instrumentSeconds);
    }

    const double audioSeconds = (double) rounds * roundFrames / rate;
    state.SetItemsProcessed ((int64_t) voiceSamples);
    state.counters["realTime"] = audioSeconds / instrumentSeconds;
    state.counters["nsPerVoiceSample"] = 1.0e9 * instrumentSeconds / voiceSamples;
    state.counters["vsSources"] = tarq::bench::median (perSampleRatios);
    state.counters["voicesPerFrame"] = voiceSamples / ((double) rounds * roundFrames);
    tarq::core::ResourceManager::getInstance()->purge();
}

BENCHMARK (BM_InstrumentDensePattern)->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);
