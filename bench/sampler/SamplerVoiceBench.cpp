// SPDX-License-Identifier: GPL-3.0-or-later
// 256 voices of one looped 1 s sample (mono, as the peers' tone, or stereo), each at the pitch
// of a key of 49 to 71 without 60 (the keys of the peers' pattern), with cubic Hermite
// interpolation and per-sample gain and pan from a modulation source, each adding itself into
// one bus through SamplerSoundSource as a layer voice does into its layer bus; beside them, in
// the same run and in turns (7 rounds of 2 s of 44.1 kHz output each), a plain scalar loop in
// floats with the arithmetic of the peers' plain loop (naive-voice.cpp: 4-point Hermite, a gain
// and a pan ramp updated every sample, stereo float out), reading the same sample at the same
// pitches. The unpitched pair plays every voice at unity pitch beside a plain copy-and-add: the
// same loop without the interpolation (each frame read as it lies, the same gain and pan ramps),
// and a bare one that only adds the frames. The reading kernel alone (SampleReading::read on the
// sound's frames at each voice's pitch ratio, with gains and pans already in arrays, into the
// same kind of bus) runs in the same turns: what a voice costs beyond it is its own per-block
// work (the sound's lock, tried once for the row as a voice group does, the gain and pan fills
// and their locks, the pitch, the bookkeeping).
// Items are voice-samples, all counted: every voice sounds on every frame. "nsPerVoiceSample" is
// ours, "plainNsPerVoiceSample" the plain loop's, "vsPlain" the median of the rounds' ratios
// (ours over the plain loop's time, below 1 where ours is faster) and "timesFaster" its inverse;
// "kernelNsPerVoiceSample" is the kernel alone and "vsKernel" ours over it.

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/dsp/PitchTables.h"
#include "Tarqlib/sampler/dsp/SampleReading.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"
#include "Tarqlib/sampler/dsp/SoundLockRun.h"

#include "support/CurveSource.h"
#include "support/Interleaved.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    using tarq::routing::SSE2Buffer;

    constexpr double rate = 44100.0;
    constexpr int sampleFrames = 44100;
    constexpr int numVoices = 256;
    constexpr int roundFrames = 2 * 44100;
    constexpr int numRounds = 7;
    constexpr double gainDepth = 0.3, panDepth = 0.4;

    /** The keys of the peers' pattern: 49 to 71 without 60, voice v playing keys[(5 v) % 22]. */
    double semitonesOf (int voice)
    {
        static const int keys[] = { 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 };
        return keys[(voice * 5) % 22] - 60.0;
    }

    double curveAt (int i)      { return 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * i / 997.0); }

    float leftAt (int i)        { return (float) (0.4 * std::sin (0.031 * i)); }
    float rightAt (int i)       { return (float) (0.3 * std::sin (0.017 * i + 1.0)); }

    struct Case
    {
        bool pitched;
        bool stereo;
        int blockSize;
    };

    /** The sound, its provider with gain and pan modulated per sample, and the voices' sources. */
    struct VoiceSetup
    {
        explicit VoiceSetup (const Case& c) : blockSize (c.blockSize)
        {
            tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
            folder = juce::File::createTempFile ("tarq-voice-bench");
            folder.createDirectory();
            const auto file = folder.getChildFile ("second.wav");

            {
                juce::AudioBuffer<float> data (c.stereo ? 2 : 1, sampleFrames);

                for (int i = 0; i < sampleFrames; ++i)
                {
                    data.setSample (0, i, leftAt (i));

                    if (c.stereo)
                        data.setSample (1, i, rightAt (i));
                }

                juce::WavAudioFormat wav;
                auto stream = file.createOutputStream();
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) data.getNumChannels(), 32, {}, 0));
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

            if (auto* connection = provider.getVolumeParameter().connectTo (&source, 0, nullptr))
                connection->getDepthParameter().setValue (gainDepth);

            if (auto* connection = provider.getPanParameter().connectTo (&source, 0, nullptr))
                connection->getDepthParameter().setValue (panDepth);

            source.prepareToPlay (rate, blockSize);
            connections.prepareToPlay (rate, blockSize);
            provider.prepare (rate, blockSize);

            for (int v = 0; v < numVoices; ++v)
            {
                playParameters.push_back (std::make_unique<tarq::sampler::PlayParameters>());
                playParameters.back()->getPitch().setValue (c.pitched ? semitonesOf (v) : 0.0);
                auto voice = std::make_unique<tarq::sampler::dsp::SamplerSoundSource> (provider);
                voice->start (*playParameters.back());
                voices.push_back (std::move (voice));
            }

            curve.resize ((size_t) blockSize);

            for (int i = 0; i < blockSize; ++i)
                curve[(size_t) i] = curveAt (i);

            bus.setSize (blockSize);
        }

        ~VoiceSetup()
        {
            provider.getVolumeParameter().removeAllConnections (nullptr);
            provider.getPanParameter().removeAllConnections (nullptr);
            voices.clear();
            folder.deleteRecursively();
        }

        /** One block: the source writes its per-voice values, every voice renders and adds
            itself into the bus, as a layer voice does into its layer bus. */
        void renderBlock() noexcept
        {
            auto& poly = source.getPolyValues();
            std::copy (curve.begin(), curve.end(), poly.getData());
            source.polyValuesWritten();
            source.render (curve, blockSize);
            bus.clear();

            // As a voice group renders them: one try of the sound's lock for the whole row.
            for (auto& voice : voices)
                voice->renderInto (bus.getFrames(), blockSize, true, &soundLocks);

            soundLocks.release();
        }

        void render (int frames) noexcept
        {
            for (int done = 0; done < frames; done += blockSize)
            {
                renderBlock();
                benchmark::DoNotOptimize (bus.getFrames());
            }
        }

        const int blockSize;
        juce::File folder;
        tarq::sampler::SoundList sounds;
        tarq::sampler::TobbelSound* sound = nullptr;
        tarq::modulation::ModulationList connections;
        tarq::bench::CurveSource source;
        tarq::sampler::SamplerSoundSourceProvider provider { &sounds };
        std::vector<std::unique_ptr<tarq::sampler::PlayParameters>> playParameters;
        std::vector<std::unique_ptr<tarq::sampler::dsp::SamplerSoundSource>> voices;
        tarq::sampler::dsp::SoundLockRun soundLocks;
        std::vector<double> curve;
        SSE2Buffer bus;
    };

    /** The reading kernel alone: the voices' reads of the sound's frames, as the voices make
        them, with per-frame gains and pans held in arrays (no fill, no lock, no voice). */
    struct KernelVoices
    {
        KernelVoices (const VoiceSetup& setup, const Case& c)
            : blockSize (c.blockSize), positions ((size_t) c.blockSize), pan ((size_t) c.blockSize),
              gain ((size_t) c.blockSize), directions ((size_t) c.blockSize)
        {
            const auto& w = setup.sound->getPlayWindow();
            span = tarq::sampler::dsp::SamplerSoundSource::readSpanOf (w);

            for (int v = 0; v < numVoices; ++v)
            {
                const double semitones = (c.pitched ? semitonesOf (v) : 0.0) + (double) w.rateSemitones;
                voices.push_back ({ (double) w.startPosition, true,
                                    tarq::sampler::dsp::PitchTables::get().ratio ((float) semitones) });
            }

            for (int i = 0; i < blockSize; ++i)
            {
                pan[(size_t) i] = panDepth * (2.0 * curveAt (i) - 1.0);
                gain[(size_t) i] = 1.0 - gainDepth * curveAt (i);
            }

            bus.setSize (blockSize);
        }

        void render (int frames) noexcept
        {
            if (span.left == nullptr)
                return;

            tarq::sampler::dsp::FrameGains gains;
            gains.pan = pan.data();
            gains.gain = gain.data();

            for (int done = 0; done < frames; done += blockSize)
            {
                bus.clear();

                for (auto& v : voices)
                    tarq::sampler::dsp::SampleReading::read (v.position, v.forward, span, nullptr, v.ratio, gains, blockSize,
                                                             positions.data(), directions.data(), bus.getFrames(), true);

                benchmark::DoNotOptimize (bus.getFrames());
            }
        }

        struct Voice
        {
            double position;
            bool forward;
            float ratio;
        };

        const int blockSize;
        tarq::sampler::dsp::ReadSpan span;
        std::vector<Voice> voices;
        std::vector<double> positions, pan, gain;
        std::vector<std::uint8_t> directions;
        SSE2Buffer bus;
    };

    /** The peers' plain loop: per voice and block, new gain and pan targets reached by ramps
        updated every sample; per voice-sample the Hermite polynomial in floats (of each channel
        of a stereo sample), the two gains and the sum into stereo float. Unpitched, the frame is
        read as it lies; bare, it is only added. */
    struct PlainVoices
    {
        enum class Kind { cubic, copyWithGains, bareCopy };

        struct Voice
        {
            double position = 0.0, increment = 1.0;
            float gain = 0.0f, pan = 0.0f;
            std::uint32_t rng = 0;
        };

        PlainVoices (const Case& c, Kind k)
            : kind (k), stereo (c.stereo), blockSize (c.blockSize),
              left ((size_t) sampleFrames + 8), right ((size_t) sampleFrames + 8),
              mixLeft ((size_t) c.blockSize), mixRight ((size_t) c.blockSize),
              out ((size_t) c.blockSize * 2)
        {
            // One frame before the start and a few after the end, for the four taps.
            for (int i = 0; i < sampleFrames; ++i)
            {
                left[(size_t) i + 1] = leftAt (i);
                right[(size_t) i + 1] = rightAt (i);
            }

            for (int v = 0; v < numVoices; ++v)
            {
                Voice voice;
                voice.increment = c.pitched ? std::pow (2.0, semitonesOf (v) / 12.0) : 1.0;
                voice.rng = 12345u + 7919u * (std::uint32_t) v;
                voice.gain = 0.2f + 0.5f * nextUnit (voice.rng);
                voice.pan = nextUnit (voice.rng);
                voices.push_back (voice);
            }
        }

        static float nextUnit (std::uint32_t& s) noexcept
        {
            s = s * 1664525u + 1013904223u;
            return (float) (s >> 8) * (1.0f / 16777216.0f);
        }

        void renderBlock() noexcept
        {
            std::fill (mixLeft.begin(), mixLeft.end(), 0.0f);
            std::fill (mixRight.begin(), mixRight.end(), 0.0f);

            for (auto& voice : voices)
            {
                switch (kind)
                {
                    case Kind::cubic:           stereo ? renderVoice<Kind::cubic, true> (voice) : renderVoice<Kind::cubic, false> (voice); break;
                    case Kind::copyWithGains:   stereo ? renderVoice<Kind::copyWithGains, true> (voice) : renderVoice<Kind::copyWithGains, false> (voice); break;
                    case Kind::bareCopy:        stereo ? renderVoice<Kind::bareCopy, true> (voice) : renderVoice<Kind::bareCopy, false> (voice); break;
                }
            }

            for (int n = 0; n < blockSize; ++n)
            {
                out[(size_t) (2 * n)] = mixLeft[(size_t) n];
                out[(size_t) (2 * n + 1)] = mixRight[(size_t) n];
            }
        }

        template <Kind k, bool stereoSample>
        void renderVoice (Voice& vo) noexcept
        {
            const int nb = blockSize;
            const float* s = left.data() + 1;
            const float* t = right.data() + 1;
            const double end = sampleFrames - 1;
            float* L = mixLeft.data();
            float* R = mixRight.data();

            const float g1 = 0.2f + 0.5f * nextUnit (vo.rng), p1 = nextUnit (vo.rng);
            const float dg = (g1 - vo.gain) / (float) nb, dp = (p1 - vo.pan) / (float) nb;
            float g = vo.gain, pn = vo.pan;
            double pos = vo.position;
            const double inc = vo.increment;
            int n = 0;

            while (n < nb)
            {
                // The frames before the loop's end: no test inside the loop.
                int seg = nb - n;
                const double before = (end - pos) / inc;

                if (before < seg)
                    seg = std::max (1, (int) std::ceil (before));

                const int stop = n + seg;

                if constexpr (k == Kind::cubic)
                {
                    for (; n < stop; ++n)
                    {
                        const int i = (int) pos;
                        const float f = (float) (pos - i);
                        const float yl = hermite (s + i, f);
                        const float yr = stereoSample ? hermite (t + i, f) : yl;
                        L[n] += yl * (g * (1.0f - pn));
                        R[n] += yr * (g * pn);
                        g += dg;
                        pn += dp;
                        pos += inc;
                    }
                }
                else if constexpr (k == Kind::copyWithGains)
                {
                    int i = (int) pos;

                    for (; n < stop; ++n, ++i)
                    {
                        const float yl = s[i];
                        const float yr = stereoSample ? t[i] : yl;
                        L[n] += yl * (g * (1.0f - pn));
                        R[n] += yr * (g * pn);
                        g += dg;
                        pn += dp;
                    }

                    pos = i;
                }
                else
                {
                    int i = (int) pos;

                    for (; n < stop; ++n, ++i)
                    {
                        L[n] += s[i];
                        R[n] += stereoSample ? t[i] : s[i];
                    }

                    pos = i;
                }

                if (pos >= end)
                    pos -= end;
            }

            vo.gain = g;
            vo.pan = pn;
            vo.position = pos;
        }

        static float hermite (const float* x, float f) noexcept
        {
            const float x0 = x[-1], x1 = x[0], x2 = x[1], x3 = x[2];
            const float c1 = 0.5f * (x2 - x0);
            const float c2 = x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
            const float c3 = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
            return ((c3 * f + c2) * f + c1) * f + x1;
        }

        void render (int frames) noexcept
        {
            for (int done = 0; done < frames; done += blockSize)
            {
                renderBlock();
                benchmark::DoNotOptimize (out.data());
            }
        }

        const Kind kind;
        const bool stereo;
        const int blockSize;
        std::vector<float> left, right, mixLeft, mixRight, out;
        std::vector<Voice> voices;
    };

    void renderVoices (benchmark::State& state, bool pitched)
    {
        const Case c { pitched, state.range (0) != 0, (int) state.range (1) };
        VoiceSetup ours (c);
        PlainVoices plain (c, pitched ? PlainVoices::Kind::cubic : PlainVoices::Kind::copyWithGains);
        PlainVoices bare (c, PlainVoices::Kind::bareCopy);
        KernelVoices kernel (ours, c);

        tarq::bench::Interleaved turns;
        const int o = turns.addTimed ("ours", [&] { ours.render (roundFrames); });
        const int p = turns.addTimed ("plain", [&] { plain.render (roundFrames); });
        const int b = pitched ? -1 : turns.addTimed ("bare", [&] { bare.render (roundFrames); });
        const int k = turns.addTimed ("kernel", [&] { kernel.render (roundFrames); });

        // A round of each first, untimed: pages touched, caches warm.
        ours.render (c.blockSize * 8);
        plain.render (c.blockSize * 8);
        kernel.render (c.blockSize * 8);

        for (auto _ : state)
            turns.run (numRounds);

        const double voiceSamples = (double) roundFrames * numVoices;
        state.SetItemsProcessed ((int64_t) (voiceSamples * turns.getNumRounds()));
        state.counters["nsPerVoiceSample"] = turns.seconds (o) / voiceSamples * 1.0e9;
        state.counters["plainNsPerVoiceSample"] = turns.seconds (p) / voiceSamples * 1.0e9;
        state.counters["vsPlain"] = turns.ratio (o, p);
        state.counters["timesFaster"] = 1.0 / turns.ratio (o, p);
        state.counters["kernelNsPerVoiceSample"] = turns.seconds (k) / voiceSamples * 1.0e9;
        state.counters["vsKernel"] = turns.ratio (o, k);

        if (b >= 0)
        {
            state.counters["bareCopyNsPerVoiceSample"] = turns.seconds (b) / voiceSamples * 1.0e9;
            state.counters["vsBareCopy"] = turns.ratio (o, b);
        }

        state.counters["widePath"] = tarq::sampler::dsp::SampleReading::hasWidePath() ? 1 : 0;
    }

    void pitchedVoices (benchmark::State& state)     { renderVoices (state, true); }
    void unpitchedVoices (benchmark::State& state)   { renderVoices (state, false); }
}

// Arguments: stereo sample (0 mono, as the peers' tone; 1 stereo), block size.
BENCHMARK (pitchedVoices)->ArgNames ({ "stereo", "block" })->Args ({ 0, 64 })->Args ({ 1, 64 })->Args ({ 1, 256 })
    ->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (unpitchedVoices)->ArgNames ({ "stereo", "block" })->Args ({ 0, 64 })->Args ({ 1, 64 })->Args ({ 1, 256 })
    ->Unit (benchmark::kMillisecond)->Iterations (1);
