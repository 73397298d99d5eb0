// SPDX-License-Identifier: GPL-3.0-or-later
// 256 voices of one looped 1 s stereo sample, each at its own non-integer pitch, with cubic
// Hermite interpolation and per-sample gain and pan from a modulation source, mixed into one
// bus: 60 s of 44.1 kHz output through SamplerSoundSource, beside a plain scalar loop doing the
// same reading, interpolation and gains, in the same run. Items are voice-samples; "nsPerVoiceSample"
// is the time per voice-sample, "vsPlain" the sources' time divided by the plain loop's and
// "timesFaster" its inverse (how many times faster than the plain loop the sources are).
// A second pair does the same at unity pitch (no interpolation needed), beside a plain
// copy-and-add loop.

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/dsp/PitchTables.h"
#include "Tarqlib/sampler/dsp/SampleReading.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"

#include "support/CurveSource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using tarq::routing::SSE2Buffer;
    using tarq::routing::SSE2Frame;

    constexpr double rate = 44100.0;
    constexpr int sampleFrames = 44100;
    constexpr int numVoices = 256;
    constexpr int blockSize = 256;
    constexpr int outputFrames = 60 * 44100;
    constexpr double gainDepth = 0.3, panDepth = 0.4;

    double curveAt (int i)      { return 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * i / 997.0); }

    /** The sound, its provider with gain and pan modulated per sample, and the voices' sources. */
    struct VoiceSetup
    {
        explicit VoiceSetup (bool pitched)
        {
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            folder = juce::File::createTempFile ("tarq-voice-bench");
            folder.createDirectory();
            const auto file = folder.getChildFile ("second.wav");

            {
                juce::AudioBuffer<float> data (2, sampleFrames);
                for (int i = 0; i < sampleFrames; ++i)
                {
                    data.setSample (0, i, (float) (0.4 * std::sin (0.031 * i)));
                    data.setSample (1, i, (float) (0.3 * std::sin (0.017 * i + 1.0)));
                }

                juce::WavAudioFormat wav;
                auto stream = file.createOutputStream();
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
                stream.release();
                writer->writeFromAudioSampleBuffer (data, 0, sampleFrames);
            }

            auto owned = std::make_unique<tarq::sampler::TobbelSound>();
            sound = owned.release();
            sound->moveToList (&sounds, -1, nullptr);
            sound->setFile (file, nullptr);
            sound->getModeParameter().setValue ((double) tarq::sampler::TobbelSound::PlayMode::loop);
            sound->prepareToPlay (rate, blockSize);

            provider.setSound (sound, nullptr);
            provider.getVolumeParameter().setConnectionList (&connections);
            provider.getPanParameter().setConnectionList (&connections);

            if (auto* c = provider.getVolumeParameter().connectTo (&source, 0, nullptr))
                c->getDepthParameter().setValue (gainDepth);

            if (auto* c = provider.getPanParameter().connectTo (&source, 0, nullptr))
                c->getDepthParameter().setValue (panDepth);

            source.prepareToPlay (rate, blockSize);
            connections.prepareToPlay (rate, blockSize);
            provider.prepare (rate, blockSize);

            for (int v = 0; v < numVoices; ++v)
            {
                playParameters.push_back (std::make_unique<tarq::sampler::PlayParameters>());
                playParameters.back()->getPitch().setValue (pitched ? 0.137 + 0.0371 * v : 0.0);
                auto voice = std::make_unique<tarq::sampler::dsp::SamplerSoundSource> (provider);
                voice->start (*playParameters.back());
                voices.push_back (std::move (voice));
            }

            curve.resize (blockSize);
            for (int i = 0; i < blockSize; ++i)
                curve[(size_t) i] = curveAt (i);

            voiceBlock.setSize (blockSize);
            bus.setSize (blockSize);
        }

        ~VoiceSetup()
        {
            provider.getVolumeParameter().removeAllConnections (nullptr);
            provider.getPanParameter().removeAllConnections (nullptr);
            voices.clear();
            folder.deleteRecursively();
        }

        /** One block: the source writes its per-voice values, every voice renders and is added. */
        void renderBlock() noexcept
        {
            auto& poly = source.getPolyValues();
            std::copy (curve.begin(), curve.end(), poly.getData());
            source.polyValuesWritten();
            source.render (curve, blockSize);
            bus.clear();

            for (auto& voice : voices)
            {
                voice->render (voiceBlock);

                for (int i = 0; i < blockSize; ++i)
                {
                    bus[i].right += voiceBlock[i].right;
                    bus[i].left += voiceBlock[i].left;
                }
            }
        }

        juce::File folder;
        tarq::sampler::SoundList sounds;
        tarq::sampler::TobbelSound* sound = nullptr;
        tarq::modulation::ModulationList connections;
        tarq::bench::CurveSource source;
        tarq::sampler::SamplerSoundSourceProvider provider { &sounds };
        std::vector<std::unique_ptr<tarq::sampler::PlayParameters>> playParameters;
        std::vector<std::unique_ptr<tarq::sampler::dsp::SamplerSoundSource>> voices;
        std::vector<double> curve;
        SSE2Buffer voiceBlock, bus;
    };

    /** The same voices in a plain loop: per voice-sample, the gain and pan from the curve, the
        four taps of both channels, the Hermite polynomial in doubles, the gains, the sum, the
        next position and the loop's wrap. */
    struct PlainVoices
    {
        PlainVoices (const VoiceSetup& setup, bool pitched)
            : left (sampleFrames + 4), right (sampleFrames + 4)
        {
            const auto channels = setup.sound->getAudioPart().getChannels();

            for (int i = 0; i < sampleFrames; ++i)
            {
                left[(size_t) i + 1] = channels.left[i];
                right[(size_t) i + 1] = channels.right[i];
            }

            for (int v = 0; v < numVoices; ++v)
            {
                positions.push_back (0.0);
                ratios.push_back (pitched ? std::pow (2.0, (0.137 + 0.0371 * v) / 12.0) : 1.0);
            }

            bus.setSize (blockSize);
        }

        void renderBlock (const std::vector<double>& curve) noexcept
        {
            const double loopEnd = sampleFrames - 1;
            bus.clear();

            for (size_t v = 0; v < positions.size(); ++v)
            {
                double q = positions[v];
                const double r = ratios[v];

                for (int i = 0; i < blockSize; ++i)
                {
                    const double x = curve[(size_t) i];
                    const double g = x * gainDepth + (1.0 - gainDepth);
                    const double p = panDepth * x;
                    const int j = (int) q;
                    const double f = q - j;
                    const float* l = left.data() + j;
                    const float* rr = right.data() + j;

                    auto hermite = [f] (double y0, double y1, double y2, double y3)
                    {
                        const double h = (y2 - y0) * 0.5, d = y1 - y2, w1 = h + d;
                        const double a = w1 + d + (y3 - y1) * 0.5, b = w1 + a;
                        return ((a * f - b) * f + h) * f + y1;
                    };

                    bus[i].right += hermite (rr[0], rr[1], rr[2], rr[3]) * std::clamp (1.0 + p, 0.0, 2.0) * g;
                    bus[i].left += hermite (l[0], l[1], l[2], l[3]) * std::clamp (1.0 - p, 0.0, 2.0) * g;

                    q += r;
                    if (q >= loopEnd)
                        q -= loopEnd;
                }

                positions[v] = q;
            }
        }

        std::vector<float> left, right;
        std::vector<double> positions, ratios;
        SSE2Buffer bus;
    };

    void renderVoices (benchmark::State& state, bool pitched)
    {
        VoiceSetup setup (pitched);
        PlainVoices plain (setup, pitched);
        const int blocks = outputFrames / blockSize;
        double sourceSeconds = 0.0, plainSeconds = 0.0;

        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int b = 0; b < blocks; ++b)
            {
                setup.renderBlock();
                benchmark::DoNotOptimize (setup.bus.getFrames());
            }
            sourceSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            state.PauseTiming();
            start = std::chrono::steady_clock::now();
            for (int b = 0; b < blocks; ++b)
            {
                plain.renderBlock (setup.curve);
                benchmark::DoNotOptimize (plain.bus.getFrames());
            }
            plainSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.ResumeTiming();
        }

        const double voiceSamples = (double) state.iterations() * blocks * blockSize * numVoices;
        state.SetItemsProcessed ((int64_t) voiceSamples);
        state.counters["nsPerVoiceSample"] = sourceSeconds / voiceSamples * 1.0e9;
        state.counters["plainNsPerVoiceSample"] = plainSeconds / voiceSamples * 1.0e9;
        state.counters["vsPlain"] = sourceSeconds / plainSeconds;
        state.counters["timesFaster"] = plainSeconds / sourceSeconds;
        state.counters["widePath"] = tarq::sampler::dsp::SampleReading::hasWidePath() ? 1 : 0;
    }

    void pitchedVoices (benchmark::State& state)     { renderVoices (state, true); }
    void unpitchedVoices (benchmark::State& state)   { renderVoices (state, false); }
}

BENCHMARK (pitchedVoices)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (unpitchedVoices)->Unit (benchmark::kMillisecond)->Iterations (2);
