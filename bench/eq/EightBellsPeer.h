// SPDX-License-Identifier: GPL-3.0-or-later
// What the equaliser benchmarks share: the curve of 8 bells (60 Hz to 12 kHz, alternating +3
// and -3 dB, Q 1) at 44.1 kHz, a seeded stereo noise signal in both layouts (channels for the
// peer, frames for us), the calling thread's CPU clock, and LSP's parametric equaliser hosted
// through lilv with the same bells, in IIR (mode 0) or FIR (mode 1).
#pragma once

#include "support/Lv2Host.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace tarq::bench
{
    constexpr double bellsRate = 44100.0;
    constexpr double bellHz[] = { 60.0, 150.0, 400.0, 1000.0, 2500.0, 5000.0, 8000.0, 12000.0 };

    inline double bellDb (int i)    { return i % 2 == 0 ? 3.0 : -3.0; }

    /** Adds the 8 bells to the scene (peaks of width 0, so Q 1; no band-pass detector) and
        answers them in order. */
    inline std::vector<eq::EQSceneBand*> addEightBells (eq::EQScene& scene)
    {
        std::vector<eq::EQSceneBand*> bands;

        for (int i = 0; i < 8; ++i)
        {
            auto& b = *dynamic_cast<eq::EQSceneBand*> (scene.addItemFromXml (nullptr, nullptr, 0));
            b.getTypeParameter().setValue (eq::peak);
            b.getFrequencyParameter().setValue (b.getFrequencyParameter().frequencyToValue (bellHz[i]));
            b.getGainParameter().setValue (bellDb (i) / b.getGainRangeDb());
            b.getWidthParameter().setValue (0.0);
            b.setBandPassDetector (false);
            bands.push_back (&b);
        }

        return bands;
    }

    /** The calling thread's CPU time: a loaded machine's preemptions do not count. */
    inline double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** Noise at half scale, as channels and as frames (with spare frames at the end). */
    struct StereoNoise
    {
        StereoNoise (int numFrames, int spareFrames = 0)
            : left ((size_t) numFrames), right ((size_t) numFrames), frames (numFrames + spareFrames)
        {
            juce::Random random (2024);

            for (int i = 0; i < numFrames; ++i)
            {
                left[(size_t) i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
                right[(size_t) i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
                frames[i] = { (double) right[(size_t) i], (double) left[(size_t) i] };
            }
        }

        int getNumFrames() const    { return (int) left.size(); }

        std::vector<float> left, right;
        routing::SSE2Buffer frames;
    };

    /** ns per frame of a block function over the first frames of the signal, copied in blocks. */
    template <class Process>
    double runFrameBlocks (const StereoNoise& s, int blockSize, int frames, Process&& process)
    {
        routing::SSE2Buffer block (blockSize);
        const double start = threadSeconds();

        for (int first = 0; first < frames; first += blockSize)
        {
            const int n = std::min (blockSize, frames - first);
            block.setSizeWithinCapacity (n);
            std::copy (s.frames.getFrames() + first, s.frames.getFrames() + first + n, block.getFrames());
            process (block);
            benchmark::DoNotOptimize (block.getFrames());
        }

        return (threadSeconds() - start) / frames * 1.0e9;
    }

    /** The peer with the 8 bells set, or nullptr with the reason. */
    inline std::unique_ptr<Lv2Plugin> loadEightBellsPeer (int mode, int blockSize, juce::String& whyNot)
    {
        auto plugin = Lv2Plugin::load ("http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo",
                                       bellsRate, blockSize, whyNot);

        if (plugin == nullptr)
            return nullptr;

        plugin->setControl ("mode", (float) mode);
        plugin->setControl ("fft", 0.0f);

        for (int i = 0; i < 8; ++i)
        {
            const auto n = juce::String (i);
            plugin->setControl ("ft_" + n, 1.0f);   // bell
            plugin->setControl ("f_" + n, (float) bellHz[i]);
            plugin->setControl ("g_" + n, bellDb (i) > 0.0 ? 1.413f : 0.708f);
            plugin->setControl ("q_" + n, 1.0f);
        }

        return plugin;
    }

    /** The peer with the 8 bells (no plug-in, with the reason, when it cannot load), run over the
        first frames of a signal in blocks. */
    struct EightBellsPeerRun
    {
        EightBellsPeerRun (int mode, int size)
            : blockSize (size), plugin (loadEightBellsPeer (mode, size, whyNot)),
              outLeft ((size_t) size), outRight ((size_t) size) {}

        /** Seconds of the calling thread. */
        double run (const StereoNoise& s, int frames)
        {
            float* outputs[] = { outLeft.data(), outRight.data() };
            const double start = threadSeconds();

            for (int first = 0; first < frames; first += blockSize)
            {
                const int n = std::min (blockSize, frames - first);
                const float* inputs[] = { s.left.data() + first, s.right.data() + first };
                plugin->process (inputs, outputs, n);
                benchmark::DoNotOptimize (outLeft.data());
            }

            return threadSeconds() - start;
        }

        const int blockSize;
        juce::String whyNot;
        std::unique_ptr<Lv2Plugin> plugin;
        std::vector<float> outLeft, outRight;
    };

    /** The peer's best of two unpaced runs over the signal after a second to settle. */
    struct PeerResult
    {
        bool available = false;
        juce::String whyNot;
        double nsPerFrame = 0.0;
        int latency = 0;
    };

    inline PeerResult measureEightBellsPeer (int mode, int blockSize, const StereoNoise& s)
    {
        PeerResult r;
        EightBellsPeerRun peer (mode, blockSize);
        r.whyNot = peer.whyNot;

        if (peer.plugin == nullptr)
            return r;

        const auto run = [&] (int frames) { return peer.run (s, frames) / frames * 1.0e9; };
        run ((int) bellsRate);
        r.nsPerFrame = std::min (run (s.getNumFrames()), run (s.getNumFrames()));
        r.latency = (int) peer.plugin->getControlOutput ("out_latency");
        r.available = true;
        return r;
    }
}
