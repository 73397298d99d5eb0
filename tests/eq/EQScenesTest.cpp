// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ effect "Ommatavel": its response in a chain on both entries, once-per-block gain, taps,
// monitor and mute, precision, latency with oversampling, the registry and names, shared
// settings, XML, the taps, new bands and the graph mapping, side chains, the response fill and
// the audio thread.

#include "EqTestHelpers.h"
#include "routing/RoutingTestHelpers.h"
#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // Centres of the eight test bells. addBells and bellTones index this array up to a fixed 8, so
    // its length and those loops must change together. The values are multiples of 5 Hz, and such
    // a tone makes whole cycles in 0.2 s.
    constexpr double bellHz[] = { 60.0, 150.0, 400.0, 1000.0, 2500.0, 5000.0, 8000.0, 12000.0 };

    // Called before an EQ is built, since the flags sit in a shared singleton and apply to plans
    // made later.
    void quickPlans()
    {
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
    }

    /** A new EQ as the registry makes it (so that it knows its factory). */
    std::unique_ptr<eq::EQScenes> makeEQ()
    {
        quickPlans();
        fx::registerElementTypes();
        auto& types = *fx::MultiFXChainElemtentManager::getInstance();

        // The factories are searched by product name because the position of a factory depends on
        // the order of registration. The product's ownership moves through release() into the
        // returned pointer. An unknown name gives an empty pointer.
        for (int i = 0; i < types.getNumFactories(); ++i)
            if (auto* f = dynamic_cast<fx::MultiFXChainElementFactory*> (types.getFactory (i)); f != nullptr && f->getName() == "Ommatavel")
                return std::unique_ptr<eq::EQScenes> (dynamic_cast<eq::EQScenes*> (f->createTypedProduct (nullptr).release()));

        return {};
    }

    /** An EQ in a chain of its own. */
    struct Rig
    {
        // The chain owns the element and eq merely points to it. The pointer is read back from the
        // chain after adding, and it dangles once the chain's items are removed.
        Rig()
        {
            quickPlans();
            eq = chain.addElement (makeEQ()) != nullptr
                     ? dynamic_cast<eq::EQScenes*> (chain.getTypedItem (0)) : nullptr;
            jassert (eq != nullptr);
            eq->getScene().setComputeOnCallingThread (true);
        }

        // Gains alternate, +3 dB at even indices and -3 dB at odd ones. Neighbouring bells thus
        // pull against each other, and a band that is missing or applied twice shifts the measured
        // curve.
        void addBells()
        {
            for (int i = 0; i < 8; ++i)
                setBand (addSceneBand (eq->getScene()), eq::peak, bellHz[i], i % 2 == 0 ? 3.0 : -3.0);
        }

        // Prepares through the chain, so the element gets its rate and block size the way a host's
        // call would deliver them.
        void prepare (double rate, int blockSize)
        {
            chain.prepareToPlay (rate, blockSize);
        }

        fx::MonoPhonicMultiFXChain chain;
        eq::EQScenes* eq = nullptr;
    };

    /** Frames through the element's stereo entry in host blocks of the size. */
    void renderStereo (eq::EQScenes& e, SSE2Buffer& frames, int hostBlock)
    {
        SSE2Buffer block (hostBlock);

        for (int start = 0; start < frames.getSize(); start += hostBlock)
        {
            // The last piece may be shorter. With 4096 frames and blocks of 1000 there are four
            // full blocks and one of 96.
            const int n = std::min (hostBlock, frames.getSize() - start);
            block.setSizeWithinCapacity (n);
            std::copy (frames.getFrames() + start, frames.getFrames() + start + n, block.getFrames());
            e.processStereoBlock (block);
            std::copy (block.getFrames(), block.getFrames() + n, frames.getFrames() + start);
        }
    }

    /** The same through the float entry. */
    void renderFloat (eq::EQScenes& e, SSE2Buffer& frames, int hostBlock)
    {
        juce::AudioBuffer<float> buffer (2, hostBlock);

        for (int start = 0; start < frames.getSize(); start += hostBlock)
        {
            const int n = std::min (hostBlock, frames.getSize() - start);
            // The last argument avoids reallocation, so the shorter final block reuses the memory.
            // Contents need not be kept because the loop below overwrites them.
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, (float) frames[start + i].left);
                buffer.setSample (1, i, (float) frames[start + i].right);
            }

            e.processBuffer (buffer);

            // Braces fill a frame's right side first, so channel 1 stands before channel 0. The
            // same order makes { 0.125, 0.25 } elsewhere read back as left 0.25 and right 0.125.
            for (int i = 0; i < n; ++i)
                frames[start + i] = { (double) buffer.getSample (1, i), (double) buffer.getSample (0, i) };
        }
    }

    // Measures the running effect at the given tones, in dB. The settle time has to cover the
    // filters' start and, in linear phase, the latency as well.
    std::vector<double> effectTonesDb (eq::EQScenes& e, double rate, int hostBlock, const std::vector<double>& tones,
                                       double settle, bool floatPath = false)
    {
        return measureTonesDb ([&] (SSE2Buffer& b)
        {
            if (floatPath)
                renderFloat (e, b, hostBlock);
            else
                renderStereo (e, b, hostBlock);
        }, rate, tones, settle, 0.2, 0.04);
    }

    // The expected curve: bands act in series, so their magnitudes multiply and their dB values
    // add up. It takes in all bands without regard to channel, mute or dynamics, so it suits plain
    // stereo bells.
    double productDb (eq::EQScenes& e, double hz)
    {
        double db = 0.0;

        for (auto* b : e.getScene().getTypedItems())
            db += 20.0 * std::log10 (b->getMagnitude (hz));

        return db;
    }

    /** Where an impulse comes out through the entry. */
    int impulseDelay (eq::EQScenes& e, int n, int hostBlock, bool floatPath = false)
    {
        SSE2Buffer all (n);
        // The impulse starts at frame 7 and not at 0, so that an output that comes out too early
        // gives a negative result.
        all[7] = { 1.0, 1.0 };

        if (floatPath)
            renderFloat (e, all, hostBlock);
        else
            renderStereo (e, all, hostBlock);

        int peak = 0;

        for (int i = 1; i < n; ++i)
            if (std::abs (all[i].left) > std::abs (all[peak].left))
                peak = i;

        return peak - 7;
    }

    /** The tones of the bells and the geometric means between them, on a 5 Hz grid. */
    std::vector<double> bellTones()
    {
        std::vector<double> tones;

        for (int i = 0; i < 8; ++i)
        {
            tones.push_back (bellHz[i]);

            // Between 60 and 150 Hz the mean is 94.87 Hz, which rounds to 95. Eight centres and
            // seven means make 15 tones.
            if (i + 1 < 8)
                tones.push_back (5.0 * std::round (std::sqrt (bellHz[i] * bellHz[i + 1]) / 5.0));
        }

        return tones;
    }
}

//==============================================================================
TEST (EQScenes, ResponseOfTheWholeEffect)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (int hostBlock : { 1, 64, 512, 1000 })
        {
            SCOPED_TRACE (juce::String (rate) + " block " + juce::String (hostBlock));
            Rig rig;
            rig.addBells();
            // Prepared for 512 frames while the host sends up to 1000, so the effect also has to
            // cope with blocks larger than announced. Blocks of 1 are the other extreme.
            rig.prepare (rate, 512);

            const auto tones = bellTones();
            // Blocks of one frame cost a call per frame, so that case runs with half the settle
            // time.
            const auto measured = effectTonesDb (*rig.eq, rate, hostBlock, tones, hostBlock == 1 ? 0.1 : 0.2);

            for (size_t t = 0; t < tones.size(); ++t)
                EXPECT_NEAR (measured[t], productDb (*rig.eq, tones[t]), 0.05) << tones[t];
        }
    }
}

TEST (EQScenes, LinearPhaseResponseAndDelay)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (int hostBlock : { 64, 512, 1000 })
        {
            SCOPED_TRACE (juce::String (rate) + " block " + juce::String (hostBlock));
            Rig rig;
            // Order 12 means 2^12 = 4096 points. It is set before preparing, when the latency is
            // worked out: 4096 + 2047 = 6143 frames.
            rig.eq->getSpectralTransformer().getOrderParameter().setValue (12.0);
            rig.addBells();

            for (auto* b : rig.eq->getScene().getTypedItems())
                b->getLinearPhaseParameter().setValue (1.0);

            rig.prepare (rate, 512);
            ASSERT_EQ (rig.eq->getLatencySamples(), 6143);

            const auto tones = bellTones();
            // The settle time is three filter lengths plus the latency, 18431 frames or about 0.42
            // s at 44.1 kHz, so that the measurement starts after the delayed signal has become
            // steady.
            const auto measured = effectTonesDb (*rig.eq, rate, hostBlock, tones, (3.0 * 4096 + 6143) / rate);

            // A 4096-point filter samples the curve every rate / 4096 Hz and its unwindowed blocks
            // smear it over neighbouring bins: within a dozen bins of 0 Hz (the 60 Hz bell, and
            // 150 Hz at 96 kHz) a bell of Q 1 is off by up to 0.4 dB.
            for (size_t t = 0; t < tones.size(); ++t)
            {
                // The tone's position in bins decides the tolerance. 150 Hz lies at bin 13.9 at
                // 44.1 kHz and gets 0.05 dB, but at bin 6.4 at 96 kHz and gets 0.5 dB.
                const double bins = tones[t] * 4096.0 / rate;
                EXPECT_NEAR (measured[t], productDb (*rig.eq, tones[t]), bins >= 12.0 ? 0.05 : 0.5) << tones[t];
            }

            // Unity bands: the impulse comes out exactly the reported latency later.
            for (auto* b : rig.eq->getScene().getTypedItems())
                b->getGainParameter().setValue (0.0);

            // Preparing again after the gain change starts the impulse run from the new flat
            // curve. The impulse should peak at frame 7 + 6143 = 6150, which the 7000 frames
            // cover.
            rig.prepare (rate, 512);
            EXPECT_EQ (impulseDelay (*rig.eq, 7000, hostBlock), rig.eq->getLatencySamples());
        }
    }
}

TEST (EQScenes, LatencyWithOversampling)
{
    constexpr double rate = 44100.0;

    for (int exponent : { 1, 2 })
    {
        for (int type : { 0, 1 })
        {
            for (bool linear : { false, true })
            {
                SCOPED_TRACE (juce::String ("x") + juce::String (1 << exponent) + " type " + juce::String (type)
                              + (linear ? " linear" : " minimum"));
                Rig rig;
                // A shorter filter than in the test above, with 2^10 = 1024 points, so that the
                // impulse still fits into 8192 host frames in each combination.
                rig.eq->getSpectralTransformer().getOrderParameter().setValue (10.0);
                auto& band = addSceneBand (rig.eq->getScene());
                band.getLinearPhaseParameter().setValue (linear ? 1.0 : 0.0);
                rig.eq->getRealtimeOversampler().getTypeParameter().setValue (type);
                rig.eq->getRealtimeOversampler().getRatioParameter().setValue (exponent);
                rig.prepare (rate, 256);

                const int factor = 1 << exponent;
                const int sceneLatency = rig.eq->getScene().getLatencySamples();
                // The scene runs at the oversampled rate, so its latency is divided by the factor.
                // Adding half the factor rounds to the nearest host frame: 1535 becomes (1535 + 1)
                // / 2 = 768 at x2 and (1535 + 2) / 4 = 384 at x4.
                const int expected = rig.eq->getRealtimeOversampler().getLatencySamples()
                                   + (sceneLatency + factor / 2) / factor;
                EXPECT_EQ (rig.eq->getLatencySamples(), expected);
                // One frame of tolerance, because the true delay can fall between two host frames
                // while the reported one is a whole number.
                EXPECT_NEAR (impulseDelay (*rig.eq, 8192, 256), expected, 1);
            }
        }
    }
}

TEST (EQScenes, DryAndWetOfALinearPhaseEQMakeNoComb)
{
    constexpr double rate = 44100.0;
    Rig rig;
    rig.eq->getSpectralTransformer().getOrderParameter().setValue (12.0);
    rig.addBells();

    for (auto* b : rig.eq->getScene().getTypedItems())
        b->getLinearPhaseParameter().setValue (1.0);

    // Equal parts of dry and wet are the hardest case: if the dry signal were not delayed by the
    // wet path's latency, tones would cancel at regular distances.
    rig.eq->getDryParameter().setValue (0.5);
    rig.eq->getWetParameter().setValue (0.5);
    rig.prepare (rate, 512);

    const auto tones = bellTones();
    const auto measured = effectTonesDb (*rig.eq, rate, 512, tones, (3.0 * 4096 + 6143) / rate);

    for (size_t t = 0; t < tones.size(); ++t)
    {
        // With both paths aligned the amplitudes simply add. A tone whose wet gain is 3 dB, a
        // factor of 1.4125, comes out at 0.5 * 1.4125 + 0.5 = 1.206, or about 1.63 dB.
        const double wet = std::pow (10.0, productDb (*rig.eq, tones[t]) / 20.0);
        EXPECT_NEAR (measured[t], 20.0 * std::log10 (0.5 * wet + 0.5), 0.05) << tones[t];
    }
}

//==============================================================================
TEST (EQScenes, OncePerBlockOnEitherEntry)
{
    constexpr double rate = 48000.0;

    for (bool floatPath : { false, true })
    {
        for (int hostBlock : { 1, 64, 512 })
        {
            SCOPED_TRACE (juce::String (floatPath ? "float " : "stereo ") + juce::String (hostBlock));
            Rig rig;
            rig.eq->getScene().getGainParameter().setValue (6.0);
            rig.prepare (rate, 512);

            const int blocks = 10;
            // Ten host blocks whatever their size, so the taps must count 10 pushes even when a
            // block holds a single frame.
            SSE2Buffer frames (blocks * hostBlock);
            for (int i = 0; i < frames.getSize(); ++i)
                frames[i] = { 0.125, 0.25 };

            auto& pre = rig.eq->getTaps().getInputTap();
            auto& post = rig.eq->getTaps().getOutputTap();
            // The counts are read beforehand and compared as a difference, so pushes made while
            // preparing do not matter.
            const int prePushes = pre.getPushCount(), postPushes = post.getPushCount();

            if (floatPath)
                renderFloat (*rig.eq, frames, hostBlock);
            else
                renderStereo (*rig.eq, frames, hostBlock);

            // The factor for 6 dB is about 1.995, so the left side goes from 0.25 to 0.499. A gain
            // applied twice would give 12 dB, one left out 0 dB.
            const double g = std::pow (10.0, 6.0 / 20.0);
            EXPECT_NEAR (20.0 * std::log10 (frames[frames.getSize() - 1].left / 0.25), 6.0, 0.01);
            EXPECT_NEAR (frames[frames.getSize() - 1].right, 0.125 * g, 1e-6);
            EXPECT_EQ (pre.getPushCount() - prePushes, blocks);
            EXPECT_EQ (post.getPushCount() - postPushes, blocks);

            // A single frame asks for the newest one. The input tap already shows the scaled
            // value, which means that the scene gain is applied before that tap.
            SSE2Buffer seen (1);
            pre.getAnalyser().readLatestFrames (seen);
            EXPECT_NEAR (seen[0].left, 0.25 * g, 1e-6);
            post.getAnalyser().readLatestFrames (seen);
            EXPECT_NEAR (seen[0].left, 0.25 * g, 1e-6);

            // The mid monitor, once.
            rig.eq->getScene().getGainParameter().setValue (0.0);
            // The mid monitor puts the sum 0.25 + 0.5 = 0.75 on both sides. If the monitor ran
            // twice, the sum would be formed from two equal sides and come out as 1.5.
            rig.eq->getScene().getListenSwitches().getMidSwitch().setValue (1.0);
            SSE2Buffer known (hostBlock);
            for (int i = 0; i < hostBlock; ++i)
                known[i] = { 0.25, 0.5 };

            floatPath ? renderFloat (*rig.eq, known, hostBlock) : renderStereo (*rig.eq, known, hostBlock);
            EXPECT_NEAR (known[hostBlock - 1].left, 0.75, 1e-6);
            EXPECT_NEAR (known[hostBlock - 1].right, 0.75, 1e-6);

            // Muted in the registry's set: silent.
            rig.eq->getScene().getListenSwitches().getAllSwitch().setValue (1.0);
            // The All switch above ends the mid monitoring, so the silence can be put down to the
            // mute. The values must be exactly 0, including frame 0.
            rig.eq->getMonitorItem().setMuted (true);
            for (int i = 0; i < hostBlock; ++i)
                known[i] = { 0.25, 0.5 };

            floatPath ? renderFloat (*rig.eq, known, hostBlock) : renderStereo (*rig.eq, known, hostBlock);
            EXPECT_EQ (known[hostBlock - 1].left, 0.0);
            EXPECT_EQ (known[0].right, 0.0);
        }
    }
}

TEST (EQScenes, OutsideAChainTheSceneStaysUnscaledAndUntapped)
{
    quickPlans();
    // Built directly and added to no chain. The scene gain and both taps are therefore left out:
    // the output equals the input exactly despite the 6 dB set here, and the push counts stay at
    // 0.
    eq::EQScenes e;
    e.getScene().getGainParameter().setValue (6.0);
    e.prepareToPlay (48000.0, 256);

    SSE2Buffer frames (256);
    for (int i = 0; i < frames.getSize(); ++i)
        frames[i] = { 0.125, 0.25 };

    renderStereo (e, frames, 256);
    EXPECT_EQ (frames[255].left, 0.25);
    EXPECT_EQ (e.getTaps().getInputTap().getPushCount(), 0);
    EXPECT_EQ (e.getTaps().getOutputTap().getPushCount(), 0);
}

TEST (EQScenes, TheFloatPathFiltersEvenWithEveryBandInLinearPhase)
{
    constexpr double rate = 44100.0;
    Rig rig;
    rig.eq->getSpectralTransformer().getOrderParameter().setValue (10.0);
    auto& band = addSceneBand (rig.eq->getScene());
    setBand (band, eq::peak, 1000.0, 0.0);
    // The only band is in linear phase, so nothing is left for a minimum-phase pass. The assertion
    // below makes sure of that, as the test would otherwise prove nothing.
    band.getLinearPhaseParameter().setValue (1.0);
    rig.prepare (rate, 256);
    ASSERT_FALSE (rig.eq->getScene().hasMinimumPhaseBand());

    // At 0 dB the band changes no level, so the delay is the sign that the float entry really ran
    // the linear-phase filter: without it the impulse would come out at once.
    EXPECT_EQ (impulseDelay (*rig.eq, 5000, 256, true), rig.eq->getLatencySamples());

    // A gain that can be measured confirms that the filter's curve is applied on this entry too,
    // and not just its delay.
    setBand (band, eq::peak, 1000.0, 9.0);
    rig.prepare (rate, 256);
    const auto measured = effectTonesDb (*rig.eq, rate, 256, { 1000.0 }, 0.2, true);
    EXPECT_NEAR (measured[0], 9.0, 0.05);
}

TEST (EQScenes, PrecisionAndTapsAtTheHostRate)
{
    // Unity bands in a chain keep the double path exact.
    {
        // The 0 dB band keeps the scene from being empty, so the samples go through the processing
        // and come out unchanged.
        Rig rig;
        setBand (addSceneBand (rig.eq->getScene()), eq::peak, 1000.0, 0.0);
        rig.prepare (44100.0, 512);
        juce::Random random (3);
        SSE2Buffer in (4096);

        for (int i = 0; i < in.getSize(); ++i)
            in[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

        SSE2Buffer out (in.getSize());
        std::copy (in.getFrames(), in.getFrames() + in.getSize(), out.getFrames());
        renderStereo (*rig.eq, out, 512);
        double worst = 0.0;

        for (int i = 0; i < in.getSize(); ++i)
            worst = std::max ({ worst, std::abs (in[i].left - out[i].left), std::abs (in[i].right - out[i].right) });

        // A detour through float would leave errors around 1e-8 on samples of this size, so the
        // limit shows that the signal stays in double throughout.
        EXPECT_LE (worst, 1e-15);
    }

    // With oversampling the taps see host-rate frames: a 1 kHz sine peaks at its host-rate bin.
    constexpr double rate = 44100.0;

    for (int exponent : { 1, 2 })
    {
        for (bool floatPath : { false, true })
        {
            SCOPED_TRACE (juce::String ("x") + juce::String (1 << exponent) + (floatPath ? " float" : " stereo"));
            Rig rig;
            rig.eq->getRealtimeOversampler().getRatioParameter().setValue (exponent);
            rig.prepare (rate, 512);
            auto& settings = rig.eq->getTaps().getSettings().getSettings();
            settings.getOrderParameter().setValue (12.0);
            // The analyser settings carry the host rate, also when the scene runs at two or four
            // times that rate. The scaling of bins to frequencies rests on it.
            EXPECT_EQ (settings.getSampleRate(), rate);

            const int n = 1 << 12;
            // Three analysis windows of sine, so that the newest window is filled with steady
            // signal.
            SSE2Buffer sine (3 * n);
            for (int i = 0; i < sine.getSize(); ++i)
            {
                const double v = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
                sine[i] = { v, v };
            }

            floatPath ? renderFloat (*rig.eq, sine, 512) : renderStereo (*rig.eq, sine, 512);
            // 1000 * 4096 / 44100 = 92.9, so bin 93. Had the tap received frames at twice the
            // rate, the peak would sit near bin 46.
            const int expectedBin = (int) std::lround (1000.0 * n / rate);

            for (auto* tap : { &rig.eq->getTaps().getInputTap(), &rig.eq->getTaps().getOutputTap() })
            {
                eq::StereoAnalyzerRenderer renderer (&settings);
                renderer.setAnalyzer (&tap->getAnalyser());
                tap->push (sine.getFrames(), 0);
                const auto& spectra = renderer.getSpectra();
                ASSERT_EQ (spectra.getNumSamples(), n);
                int peak = 1;
                double peakMagnitude = 0.0;

                for (int k = 1; k < n / 2; ++k)
                {
                    // A bin's two parts are stored half a buffer apart, at k and at n / 2 + k. The
                    // search starts at bin 1 to leave out 0 Hz.
                    const double magnitude = std::hypot (spectra.getSample (0, k), spectra.getSample (0, n / 2 + k));

                    if (magnitude > peakMagnitude)
                    {
                        peakMagnitude = magnitude;
                        peak = k;
                    }
                }

                EXPECT_NEAR (peak, expectedBin, 1);
            }
        }
    }
}

//==============================================================================
TEST (EQScenes, RegistryAndNames)
{
    quickPlans();
    auto& registry = *eq::EQInstanceList::getInstance();
    // The registry is a singleton shared by all instances in the process, so counts are compared
    // with the number found at the start.
    const int before = registry.getNumItems();

    auto first = std::make_unique<eq::EQScenes>();
    auto second = std::make_unique<eq::EQScenes>();
    EXPECT_EQ (first->getName(), "EQ");
    // A new instance gets the first free name: "EQ" is taken, so a number is appended.
    EXPECT_EQ (second->getName(), "EQ1");
    EXPECT_EQ (registry.getNumItems(), before + 2);

    // Asking for a taken name falls back to the next free one. The instance's own name does not
    // block it, so it gets "EQ1" again and not "EQ2".
    second->setName ("EQ");
    EXPECT_EQ (second->getName(), "EQ1");
    auto third = std::make_unique<eq::EQScenes>();
    third->setName ("EQ");
    EXPECT_EQ (third->getName(), "EQ2");

    EXPECT_EQ (registry.findInstanceByName ("EQ1"), second.get());
    EXPECT_EQ (registry.findInstanceByName ("eq1"), nullptr);
    EXPECT_EQ (registry.findInstanceById (first->getId()), first.get());
    EXPECT_EQ (registry.findInstanceById (juce::Uuid()), nullptr);
    EXPECT_EQ (registry.getItem (-1), nullptr);
    EXPECT_EQ (registry.getItem (registry.getNumItems()), nullptr);

    // Two equal names (set behind the rule's back): the later one answers.
    third->core::SimpleNamableObject::setName ("same", false);
    second->core::SimpleNamableObject::setName ("same", false);
    EXPECT_EQ (registry.findInstanceByName ("same"), third.get());

    // Registering twice keeps one entry; both times the listeners and the message follow.
    struct Counter : core::ListListener
    {
        void itemAdded (core::List*, core::ListItem*) override      { ++added; }
        void itemRemoved (core::List*, core::ListItem*) override    { ++removed; }
        int added = 0, removed = 0;
    } counter;

    registry.addListListener (&counter);
    // Messages still pending from the setup are pumped first and the count is reset, so what
    // follows is caused by the second insertion alone.
    test::ChangeCounter messages (registry);
    messages.pumpAndCount();
    messages.count = 0;
    // Inserting an instance that is already listed leaves the count unchanged, yet listeners are
    // told of an addition. A listener must therefore not take each call for a new entry.
    registry.insertItem (first.get(), -1);
    EXPECT_EQ (registry.getNumItems(), before + 3);
    EXPECT_EQ (counter.added, 1);
    EXPECT_GE (messages.pumpAndCount(), 1);

    // The removal of a null pointer is reported to listeners in the same way, without changing the
    // count.
    eq::EQScenes* unregistered = nullptr;
    registry.removeItem (unregistered);
    EXPECT_EQ (registry.getNumItems(), before + 3);
    EXPECT_EQ (counter.removed, 1);
    // The counter is a local object, so it has to be taken off the registry before it goes out of
    // scope, and here also before the next removal.
    registry.removeListListener (&counter);

    third.reset();
    EXPECT_EQ (registry.getNumItems(), before + 2);
    EXPECT_EQ (registry.indexOf (first.get()), before);

    // An EQ in a chain stays in its chain when it registers.
    Rig rig;
    // Membership in the registry is on top of membership in a chain: getList() must go on naming
    // the chain, as that is the list that owns the element.
    EXPECT_EQ (rig.eq->getList(), &rig.chain);
    EXPECT_GE (registry.indexOf (rig.eq), 0);
}

TEST (EQScenes, RegisteredAsOmmatavel)
{
    quickPlans();
    fx::registerElementTypes();
    auto& types = *fx::MultiFXChainElemtentManager::getInstance();
    bool found = false;

    for (int c = 0; c < types.getNumCategories(); ++c)
        for (auto* f : types.getCategoryFactories (c))
            if (f->getName() == "Ommatavel")
            {
                found = true;
                EXPECT_EQ (types.getCategoryName (c), "filter");
            }

    EXPECT_TRUE (found);

    juce::XmlElement parent ("parent");
    {
        // The rig lives in its own block, so the original is destroyed before the chain is read
        // back and cannot clash with the restored element.
        Rig rig;
        rig.chain.addToXml (parent, 0);
    }

    fx::MonoPhonicMultiFXChain chain;
    // The fresh chain has to create the right class from the stored element alone, which works
    // through the factory registered above.
    chain.restoreFromXml (parent, 0, nullptr);
    ASSERT_EQ (chain.getNumItems(), 1);
    EXPECT_NE (dynamic_cast<eq::EQScenes*> (chain.getTypedItem (0)), nullptr);
}

TEST (EQScenes, SharedSettings)
{
    quickPlans();
    eq::EQScenes a, b;
    core::TarqHistory history;

    // Without Alt a change stays with its own instance, even when it carries a history.
    a.getDotScaleParameter().setValue (1.5, &history);
    EXPECT_EQ (b.getDotScaleParameter().getValue(), 1.0);

    {
        gui::ScopedModifierKeys alt { juce::ModifierKeys (juce::ModifierKeys::altModifier) };
        // Alt alone is not enough either. A change spreads when Alt is held and a history is
        // given, as the next step shows with 1.25 arriving in b.
        a.getDotScaleParameter().setValue (0.5);
        EXPECT_EQ (b.getDotScaleParameter().getValue(), 1.0);
        a.getDotScaleParameter().setValue (1.25, &history);
        EXPECT_EQ (b.getDotScaleParameter().getValue(), 1.25);
        // Not all parameters take part: the grid contrast keeps its value of 0.2 in b under the
        // same conditions, while the saturator type below is passed on.
        a.getGridContrastParameter().setValue (0.9, &history);
        EXPECT_EQ (b.getGridContrastParameter().getValue(), 0.2);
        a.getScene().getOutputSaturator().getTypeParameter().setValue (1.0, &history);
        EXPECT_EQ (b.getScene().getOutputSaturator().getTypeParameter().getValue(), 1.0);
    }
}

//==============================================================================
TEST (EQScenes, XmlOrderAndRestores)
{
    // Built through its factory, because the "typename" attribute checked below comes from there.
    auto made = makeEQ();
    auto& e = *made;
    addSceneBand (e.getScene());
    // Three values that differ from their defaults. The partial restore further down can then show
    // which of them it takes over and which it leaves.
    e.getDotScaleParameter().setValue (1.5);
    e.getLinPhaseParameter().setValue (1.0);
    e.getBandListParameter().setValue (1.0);

    juce::XmlElement parent ("parent");
    e.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "eqscenes");
    EXPECT_EQ (element->getStringAttribute ("type"), "eqscenes");
    EXPECT_EQ (element->getStringAttribute ("typename"), "Ommatavel");
    EXPECT_EQ (element->getStringAttribute ("parent"), "00000000000000000000000000000000");
    EXPECT_EQ (element->getStringAttribute ("color").length(), 8);
    EXPECT_EQ (element->getStringAttribute ("name"), e.getName());

    juce::StringArray tags;
    // Turns each child into a word, with the name added for parameters, such as
    // "parameter:dotScale". Tag order and parameter order can then be checked in one list.
    for (auto* child : element->getChildIterator())
        tags.add (child->getTagName() + (child->hasTagName ("parameter") ? ":" + child->getStringAttribute ("name") : juce::String()));

    const auto order = tags.joinIntoString (" ");
    EXPECT_TRUE (order.startsWith ("eqsceneschildren")) << order;
    const juce::StringArray expected { "eqscene", "parameter:dotScale", "parameter:gridContrast", "parameter:referenceGroup",
                                       "parameter:monitorFollowChannel", "parameter:monitorLegacyMode", "parameter:order",
                                       "parameter:bandlist", "parameter:showPopUps", "parameter:chooseOnCreate", "parameter:Q",
                                       "parameter:gainQInteraction", "parameter:linPhase", "parameter:boostRatio",
                                       "zarnoviewio", "parameter:lock" };
    int last = -1;

    for (auto& t : expected)
    {
        // The search starts after the last match, so the expected names must appear in this order,
        // though others may stand between them. A missing name gives -1 and fails, and std::max
        // keeps the position so that the names after it are still checked.
        const int at = tags.indexOf (t, false, last + 1);
        EXPECT_GT (at, last) << t.toStdString() << " in " << order;
        last = std::max (last, at);
    }

    auto* lockElement = element->getChildByAttribute ("name", "lock");
    ASSERT_NE (lockElement, nullptr);
    EXPECT_TRUE (lockElement->hasAttribute ("type"));

    // Flags 1: only the scene and the new-band defaults.
    eq::EQScenes other;
    const auto name = other.getName();
    const auto colour = other.getColour();
    other.readXmlAttributes (*element, 1, nullptr);
    EXPECT_EQ (other.getLinPhaseParameter().getValue(), 1.0);
    EXPECT_EQ (other.getScene().getNumItems(), 1);
    EXPECT_EQ (other.getDotScaleParameter().getValue(), 1.0);
    EXPECT_EQ (other.getBandListParameter().getValue(), 0.0);
    EXPECT_EQ (other.getName(), name);
    EXPECT_EQ (other.getColour(), colour);

    // Flags 0 of a live instance's element: a copy, with a fresh id and colour.
    juce::XmlElement copy (*element);
    copy.setAttribute ("eqreference", "something");
    eq::EQScenes pasted;
    pasted.readXmlAttributes (copy, 0, nullptr);
    // The original is still alive, so its stored id is in use. Taking it over would give two
    // instances the same id, and references find their instance by id.
    EXPECT_NE (pasted.getId(), e.getId());
    EXPECT_NE (pasted.getColour(), e.getColour());
    juce::XmlElement written ("parent");
    pasted.addToXml (written, 0);
    // The extra attribute is accepted on reading but not kept, so it does not turn up when the
    // pasted instance is written.
    EXPECT_FALSE (written.getFirstChildElement()->hasAttribute ("eqreference"));
    EXPECT_EQ (pasted.getDotScaleParameter().getValue(), 1.5);

    // Bad stored values keep the defaults.
    juce::XmlElement hostile (*element);
    hostile.setAttribute ("parent", "not an id");
    hostile.setAttribute ("color", "zz");
    // An id that no live instance holds, so the copy rule from above does not apply and cannot be
    // what decides the colour here.
    hostile.setAttribute ("id", juce::Uuid().toString());
    eq::EQScenes careful;
    const auto keptColour = careful.getColour();
    careful.readXmlAttributes (hostile, 0, nullptr);
    // A parent id that cannot be read ends up as the null id, which means no parent.
    EXPECT_TRUE (careful.getParentId().isNull());
    EXPECT_EQ (careful.getColour(), keptColour);
}

TEST (EQScenes, RoundTripRendersTheSameNumbers)
{
    // One setup that uses several processing paths together: minimum-phase bells, one band in
    // linear phase, one with dynamics and a scene gain. A value missing from the XML in one of
    // them would change the output.
    auto fill = [] (Rig& rig)
    {
        rig.addBells();
        auto& bands = rig.eq->getScene().getTypedItems();
        bands[2]->getLinearPhaseParameter().setValue (1.0);
        bands[5]->getRatioParameter().setValue (0.5);
        rig.eq->getScene().getGainParameter().setValue (-2.0);
    };

    Rig original;
    fill (original);
    juce::XmlElement parent ("parent");
    original.eq->addToXml (parent, 0);

    Rig restored;
    restored.eq->restoreFromXml (parent, 0, nullptr);
    // Both are prepared after the restore and with the same values, so both start from an equal
    // state.
    original.prepare (48000.0, 512);
    restored.prepare (48000.0, 512);

    juce::Random random (9);
    SSE2Buffer a (20000);
    for (int i = 0; i < a.getSize(); ++i)
        a[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

    SSE2Buffer b (a.getSize());
    std::copy (a.getFrames(), a.getFrames() + a.getSize(), b.getFrames());
    renderStereo (*original.eq, a, 512);
    renderStereo (*restored.eq, b, 512);

    // Compared bit for bit, since equal settings and equal input must give identical arithmetic.
    // The 20000 frames end in a short block of 32, which takes in partial blocks too.
    for (int i = 0; i < a.getSize(); ++i)
        ASSERT_TRUE (a[i].left == b[i].left && a[i].right == b[i].right) << i;
}

TEST (EQScenes, Taps)
{
    quickPlans();
    // These lists are shared by all instances, so the test compares with the counts found at the
    // start.
    auto& pre = eq::getAnalyzerList ("pre");
    auto& post = eq::getAnalyzerList ("post");
    const int preBefore = pre.getNumAnalysers(), postBefore = post.getNumAnalysers();

    // On the heap so that it can be destroyed in the middle of the test while b lives on.
    auto a = std::make_unique<eq::EQScenes>();
    eq::EQScenes b;
    EXPECT_EQ (pre.getNumAnalysers(), preBefore + 2);
    EXPECT_EQ (post.getNumAnalysers(), postBefore + 2);
    EXPECT_TRUE (pre.contains (&b.getTaps().getInputTap().getAnalyser()));
    EXPECT_TRUE (post.contains (&b.getTaps().getOutputTap().getAnalyser()));

    // The output tap's master shows mid.
    auto* master = dynamic_cast<eq::StereoAnalyzerReference*> (b.getTaps().getOutputTap().getReferences().getMasterReference());
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getSwitches().getMidSwitch().getValue(), 1.0);

    // Destroying one instance must take out its own analysers and leave the other's in place.
    a.reset();
    EXPECT_EQ (pre.getNumAnalysers(), preBefore + 1);
    EXPECT_TRUE (pre.contains (&b.getTaps().getInputTap().getAnalyser()));

    // Empty and mono blocks.
    auto& tap = b.getTaps().getInputTap();
    tap.prepare (64);
    // Two channels but no samples. The push is still counted, so the count tells of blocks and not
    // of frames.
    juce::AudioBuffer<float> empty (2, 0);
    tap.push (empty, 0, 0);
    EXPECT_EQ (tap.getPushCount(), 1);

    juce::AudioBuffer<float> mono (1, 4);
    for (int i = 0; i < 4; ++i)
        mono.setSample (0, i, 0.1f * (i + 1));

    // A mono buffer has no channel 1 to read, so the tap must use channel 0 for both sides.
    tap.push (mono, 0, 4);
    SSE2Buffer seen (4);
    tap.getAnalyser().readLatestFrames (seen);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (seen[i].left, seen[i].right);

    // XML: "prezarnoview" with "bgimage"; a missing one restores empty.
    tap.getBackgroundImage().setFile (juce::File ("/tmp/picture.png"));
    juce::XmlElement parent ("parent");
    tap.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "prezarnoview");
    EXPECT_EQ (element->getStringAttribute ("bgimage"), "/tmp/picture.png");
    // A stored state without the attribute has to clear the image. Keeping the earlier path would
    // leave the old picture in a restored session.
    element->removeAttribute ("bgimage");
    tap.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (tap.getBackgroundImage().getFile(), juce::File());
}

//==============================================================================
TEST (EQScenes, NewBandsAndTheGraphMapping)
{
    quickPlans();
    eq::EQScenes e;
    auto& scene = e.getScene();
    core::TarqHistory history;

    // Asks for type 12 and gets type 10, so the number requested and the band's type index need
    // not agree.
    auto* ten = scene.addBand (0.5, 0.0, &history, 12);
    ASSERT_NE (ten, nullptr);
    EXPECT_EQ (ten->getTypeIndex(), 10);
    EXPECT_EQ (scene.getTypedItems().getLast(), ten);

    e.getQParameter().setValue (-1.0);
    // A high-pass takes its width of 0.15 and not the new-band default of -1, whereas the peak
    // band below does take the default.
    auto* highPass = scene.addBand (0.5, 0.0, &history, eq::highPass);
    EXPECT_EQ (highPass->getWidthParameter().getValue(), 0.15);
    auto* peakBand = scene.addBand (0.5, 0.2, &history, eq::peak);
    EXPECT_EQ (peakBand->getWidthParameter().getValue(), -1.0);
    EXPECT_EQ (peakBand->getGainParameter().getValue(), 0.2);

    // Type -1 with "chooseOnCreate": the menu's answer sets the type in its callback.
    e.getChooseOnCreateParameter().setValue (1.0);
    {
        // The scripted object replaces the real menu for the length of this block and holds the
        // answer back until it is told to deliver it.
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);
        choices.chooseItem ("notch");
        // The band exists as a peak before the menu is answered. The caller gets a usable band at
        // once, and the type changes later, in the callback.
        auto* chosen = scene.addBand (0.5, 0.0, &history, -1);
        EXPECT_EQ (chosen->getTypeIndex(), eq::peak);
        choices.deliverPendingAnswers();
        EXPECT_EQ (chosen->getTypeIndex(), eq::notch);

        // Ctrl held reverses it: no menu.
        gui::ScopedModifierKeys ctrl { juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) };
        // Comparing the number of requests before and after shows that no menu was opened, which
        // the type of the new band alone would not prove.
        const auto requests = choices.getRequests().size();
        scene.addBand (0.5, 0.0, &history, -1);
        EXPECT_EQ (choices.getRequests().size(), requests);
    }

    // Shift reverses "linPhase".
    {
        // The key inverts the parameter and does not simply switch linear phase on: with
        // "linPhase" at 0 the band is linear, with it at 1 it is not.
        gui::ScopedModifierKeys shift { juce::ModifierKeys (juce::ModifierKeys::shiftModifier) };
        EXPECT_TRUE (scene.addBand (0.5, 0.0, &history, eq::peak)->isLinearPhase());
        e.getLinPhaseParameter().setValue (1.0);
        EXPECT_FALSE (scene.addBand (0.5, 0.0, &history, eq::peak)->isLinearPhase());
    }

    // The monitored channel.
    scene.getListenSwitches().getMidSwitch().setValue (1.0);
    // While the mid channel is being monitored, a new band is put on that channel, so its effect
    // can be heard right away.
    EXPECT_EQ (scene.addBand (0.5, 0.0, &history, eq::peak)->getChannelIndex(), eq::midChannel);

    // One band's undo takes it out again.
    history.beginNewTransaction();
    scene.addBand (0.5, 0.0, &history, eq::peak);
    const int count = scene.getNumItems();
    history.undo();
    EXPECT_EQ (scene.getNumItems(), count - 1);

    // The mapping.
    EXPECT_NEAR (scene.getDisplayFrequency (1.0), 22000.0, 1e-9);
    // The left edge lies at 22000 / 2205, about 9.98 Hz.
    EXPECT_NEAR (scene.getDisplayFrequency (0.0), 22000.0 / 2205.0, 1e-9);
    // Height runs downwards: 0 is full boost, 0.5 no change and 1 full cut. A y of 0.25 therefore
    // gives 1 - 2 * 0.25 = 0.5 of the range.
    EXPECT_NEAR (scene.getDisplayFrequencyAndGain (0.5, 0.25).second, 0.5, 1e-12);
    // These two values show a range of 15 dB to each side of the centre line.
    EXPECT_EQ (scene.gainToY (15.0), 0.0);
    EXPECT_EQ (scene.gainToY (-15.0), 1.0);
    EXPECT_EQ (scene.yToGain (1.0), -1.0);
    // With a range of 0 there is nothing to divide by, so a gain must land on the centre line at
    // 0.5 and not at infinity.
    scene.getScaleParameter().setValue (0.0);
    EXPECT_EQ (scene.gainToY (12.0), 0.5);
}

//==============================================================================
TEST (EQScenes, SideChainsFromOtherInstancesAndTheSecondInput)
{
    constexpr double rate = 44100.0;
    Rig source;
    source.prepare (rate, 512);
    // The band finds its source by this name, so it has to match the string given to
    // setSideChainSourceName below.
    source.eq->setName ("drums");

    Rig target;
    auto& band = addSceneBand (target.eq->getScene());
    setBand (band, eq::peak, 1000.0, 12.0);
    band.getRatioParameter().setValue (0.5);
    // With the band-pass off the detector hears the whole signal, so a constant input gives a
    // level that can be worked out by hand.
    band.setBandPassDetector (false);
    auto settings = band.getDynamics()->getDetectorParameters();
    settings[0]->setValue (-40.0);
    settings[1]->setValue (0.0);
    settings[2]->setValue (1.0);
    band.setSideChainSourceName ("drums");
    EXPECT_EQ (band.getSideChainSource(), source.eq);
    EXPECT_TRUE (band.dependsOn (source.eq));
    target.prepare (rate, 512);

    // Without a block from the source the band listens to its own (silent) input.
    SSE2Buffer silence (512);
    renderStereo (*target.eq, silence, 512);
    EXPECT_EQ (band.getDynamics()->envelope.right, 0.0);

    // A block in the source's first queue (filled by the test) drives the detector.
    auto& queued = source.eq->getSideChainQueue (0).addBuffer (512);
    for (int i = 0; i < 512; ++i)
        queued[i] = { 0.1, 0.1 };

    source.eq->getSideChainQueue (0).push (queued);
    EXPECT_TRUE (source.eq->hasSideChainBlock());
    renderStereo (*target.eq, silence, 512);
    // An amplitude of 0.1 is -20 dB, which lies 20 dB above the -40 set in the detector.
    EXPECT_NEAR (band.getDynamics()->envelope.right, 20.0, 0.1);

    // In linear phase the source's block reaches the detector as late as the band's own audio.
    band.getLinearPhaseParameter().setValue (1.0);
    // Switching the phase mode changes the latency, so the target is prepared again before the
    // latency is read.
    target.prepare (rate, 512);
    const int latency = target.eq->getScene().getLatencySamples();
    // The loop below needs a latency of more than one block, as it would otherwise check nothing.
    ASSERT_GT (latency, 512);
    int rendered = 0;

    // Runs through the blocks that lie completely before the latency, where the detector must
    // still be at 0. The block that straddles it is left to the next loop, which carries on well
    // past the delay.
    for (; rendered + 512 <= latency; rendered += 512)
    {
        renderStereo (*target.eq, silence, 512);
        ASSERT_EQ (band.getDynamics()->envelope.right, 0.0) << rendered;
    }

    for (; rendered < latency + 1024; rendered += 512)
        renderStereo (*target.eq, silence, 512);

    EXPECT_NEAR (band.getDynamics()->envelope.right, 20.0, 0.1);
    band.getLinearPhaseParameter().setValue (0.0);
    target.prepare (rate, 512);

    // Destroying the source leaves the band on its own input.
    source.chain.removeItems (nullptr);
    EXPECT_EQ (band.getSideChainSource(), nullptr);
    renderStereo (*target.eq, silence, 512);

    // An unknown name finds nothing.
    band.setSideChainSourceName ("nobody");
    EXPECT_EQ (band.getSideChainSource(), nullptr);
}

TEST (EQScenes, TheExternalSideChainComesFromTheSecondPair)
{
    constexpr double rate = 44100.0;

    // The buffer has four channels in both runs and just the declared input count differs. With 2
    // inputs the extra channels must be ignored although they hold a signal.
    for (int inputs : { 4, 2 })
    {
        SCOPED_TRACE (inputs);
        Rig rig;
        auto& band = addSceneBand (rig.eq->getScene());
        setBand (band, eq::peak, 1000.0, 12.0);
        band.getRatioParameter().setValue (0.5);
        band.setBandPassDetector (false);
        band.setExternalSideChain (true);
        band.getDynamics()->getDetectorParameters()[0]->setValue (-40.0);
        band.getDynamics()->getDetectorParameters()[2]->setValue (1.0);
        // Set before preparing, so the element knows its channel layout when it sets itself up.
        rig.eq->setChannelCounts (inputs, 2);
        rig.prepare (rate, 256);

        juce::AudioBuffer<float> buffer (4, 256);
        buffer.clear();

        for (int i = 0; i < 256; ++i)
        {
            buffer.setSample (2, i, 0.1f);
            buffer.setSample (3, i, 0.1f);
        }

        rig.eq->processBuffer (buffer);
        // The main pair is silent. The second pair holds 0.1, or -20 dB, which is 20 dB above the
        // -40 set in the detector.
        EXPECT_NEAR (band.getDynamics()->envelope.right, inputs == 4 ? 20.0 : 0.0, 0.1);
    }
}

TEST (EQScenes, TheResponseFill)
{
    quickPlans();
    eq::EQScenes e;
    // At 8000 Hz with 8 points the bins lie 1000 Hz apart, so indices 0 to 4 stand for 0 to 4000
    // Hz.
    e.prepareToPlay (8000.0, 64);
    auto& a = addSceneBand (e.getScene());
    auto& left = addSceneBand (e.getScene());
    auto& dynamic = addSceneBand (e.getScene());
    auto& muted = addSceneBand (e.getScene());

    // All four are set to linear phase, so a band that is left out of the fill is left out for
    // another reason: dynamics or mute.
    for (auto* b : { &a, &left, &dynamic, &muted })
        b->getLinearPhaseParameter().setValue (1.0);

    setBand (a, eq::lowShelf, 1000.0, 6.0);
    setBand (left, eq::highShelf, 2000.0, -6.0);
    left.getChannelParameter().setValue (eq::leftChannel);
    setBand (dynamic, eq::peak, 1500.0, 12.0);
    dynamic.getRatioParameter().setValue (0.5);
    setBand (muted, eq::peak, 1000.0, 12.0);
    muted.setMuted (true);

    routing::SSE2Frame lr[8], ms[8];
    e.fillResponse ({ lr, ms, 8 });

    for (int i = 0; i <= 4; ++i)
    {
        SCOPED_TRACE (i);
        const double f = i * 8000.0 / 8.0;
        const double all = a.getMagnitude (f), l = left.getMagnitude (f);
        // The right side gets the stereo shelf alone, and the left side that shelf times the
        // left-only band. The dynamic and the muted band must not show, and mid and side stay at 1
        // because no band works on them.
        EXPECT_NEAR (lr[i].right, all, 1e-12);
        EXPECT_NEAR (lr[i].left, all * l, 1e-12);
        EXPECT_EQ (ms[i].right, 1.0);
        EXPECT_EQ (ms[i].left, 1.0);
    }

    for (int i = 1; i < 4; ++i)
    {
        // Each bin's gain is stored a second time half a buffer further on. This fits a spectrum
        // that keeps its two parts at k and n / 2 + k, since both then get the same factor.
        EXPECT_EQ (lr[4 + i].right, lr[i].right);
        EXPECT_EQ (lr[4 + i].left, lr[i].left);
    }

    // The scene off: nothing contributes.
    e.getScene().getBypassParameter().setValue (0.0);
    e.fillResponse ({ lr, ms, 8 });
    EXPECT_EQ (lr[1].right, 1.0);
}

//==============================================================================
/** One test per rate. */
class EQScenesRobust : public ::testing::TestWithParam<double> {};

TEST_P (EQScenesRobust, FiniteAndSteadyAtEveryOversampling)
{
    {
        const double rate = GetParam();

        // Exponents of 2, so the runs use no oversampling, x2 and x8.
        for (int exponent : { 0, 1, 3 })
        {
            SCOPED_TRACE (juce::String (rate) + " x" + juce::String (1 << exponent));
            Rig rig;
            rig.eq->getRealtimeOversampler().getRatioParameter().setValue (exponent);
            auto& scene = rig.eq->getScene();
            // The range is widened before the bands are set, as they use gains of 48 dB in both
            // directions.
            scene.getScaleParameter().setValue (48.0);
            auto& shelf = addSceneBand (scene);
            // At the lowest rate of 22050 Hz this shelf at 20 kHz lies above half the rate, a
            // place where filter designs easily become unstable.
            setBand (shelf, eq::highShelf, 20000.0, 48.0, -2.0);
            auto& dyn = addSceneBand (scene);
            setBand (dyn, eq::peak, 100.0, -48.0, 2.0);
            dyn.getRatioParameter().setValue (1.0);
            auto& bw = addSceneBand (scene);
            setBand (bw, eq::highPass18, 10.0, 0.0);
            rig.prepare (rate, 256);

            // Noise repeated every quarter second: settled, every quarter has the same level.
            const int quarter = (int) (0.25 * rate);
            const int n = 4 * quarter;
            SSE2Buffer frames (n);
            juce::Random random (1);
            for (int i = 0; i < quarter; ++i)
                frames[i] = { 0.2 * (random.nextDouble() - 0.5), 0.2 * (random.nextDouble() - 0.5) };

            for (int i = quarter; i < n; ++i)
                frames[i] = frames[i % quarter];

            renderStereo (*rig.eq, frames, 256);
            auto rms = [&frames] (int from, int to)
            {
                double sum = 0.0;
                for (int i = from; i < to; ++i)
                    sum += frames[i].left * frames[i].left + frames[i].right * frames[i].right;
                return std::sqrt (sum / (2.0 * (to - from)));
            };

            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (frames[i].left) && std::isfinite (frames[i].right)) << i;

            // Compares the fourth quarter with the second. The first is left out because the
            // filters are still starting up, and a slow build-up would push the difference beyond
            // 1 dB. The tiny added constant keeps the logarithm finite for silent output.
            EXPECT_NEAR (20.0 * std::log10 ((rms (3 * quarter, n) + 1e-300) / (rms (quarter, 2 * quarter) + 1e-300)), 0.0, 1.0);

            // A NaN block is followed by finite output.
            SSE2Buffer bad (256);
            // A single frame holds both a NaN and an infinity. Recursive filters would carry
            // either one forward for good unless their state is reset.
            bad[10] = { std::nan (""), INFINITY };
            renderStereo (*rig.eq, bad, 256);
            SSE2Buffer after (2048);
            for (int i = 0; i < after.getSize(); ++i)
                after[i] = frames[i];

            // The input here is the earlier output, already shown to be finite. The check starts
            // at frame 0, so recovery must be complete with the very next block.
            renderStereo (*rig.eq, after, 256);

            for (int i = 0; i < after.getSize(); ++i)
                ASSERT_TRUE (std::isfinite (after[i].left) && std::isfinite (after[i].right)) << i;
        }
    }
}

// Each rate becomes a test of its own, so a failure names the rate and the others still run.
INSTANTIATE_TEST_SUITE_P (Rates, EQScenesRobust, ::testing::Values (22050.0, 44100.0, 96000.0, 192000.0));

TEST (EQScenesThreads, NothingAllocatesAndAHeldInstanceLockCostsAFadedBlock)
{
    Rig rig;
    rig.addBells();
    // One band in linear phase, one with dynamics and the side monitor, so that these paths are
    // inside the counted section as well.
    rig.eq->getScene().getTypedItems()[3]->getLinearPhaseParameter().setValue (1.0);
    rig.eq->getScene().getTypedItems()[5]->getRatioParameter().setValue (0.5);
    rig.eq->getScene().getListenSwitches().getSideSwitch().setValue (1.0);
    rig.prepare (44100.0, 512);

    juce::Random random (2);
    SSE2Buffer block (512);
    juce::AudioBuffer<float> floats (2, 512);
    long allocations = 0;

    // Takes each size from 1 to 32 and then steps of 29, from 61 up to 496. Small and odd sizes
    // are the ones most likely to hit a path that resizes a buffer.
    for (int n = 1; n <= 512; n += (n < 32 ? 1 : 29))
    {
        block.setSizeWithinCapacity (n);
        floats.setSize (2, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            block[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };
            floats.setSample (0, i, (float) block[i].left);
            floats.setSample (1, i, (float) block[i].right);
        }

        // Created after the buffers have been resized and filled, so that only the two processing
        // calls are counted.
        ScopedAllocationCounter counter;
        rig.eq->processStereoBlock (block);
        rig.eq->processBuffer (floats);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0);

    // A held instance lock: a counted pass that glides from the last output to silence, and
    // never waits.
    const int skipped = rig.eq->getSkippedBlockCount();
    block.setSizeWithinCapacity (512);
    for (int i = 0; i < 512; ++i)
        block[i] = { 0.5, 0.5 };

    long waits = 0;
    {
        const juce::ScopedLock held (rig.eq->getInstanceLock());
        // The block is rendered on a second thread because the lock is re-entrant: the thread that
        // holds it could simply take it again, and nothing would be tested.
        std::thread audio ([&]
        {
            // Created on the rendering thread, where a wait would take place.
            const ScopedLockWaitCounter counter;
            rig.eq->processStereoBlock (block);
            waits = counter.getCount();
        });
        // The join happens while the lock is still held. If the render waited for the lock, the
        // test would hang here, so it also needs the skip to work in order to finish.
        audio.join();
    }

    EXPECT_EQ (rig.eq->getSkippedBlockCount(), skipped + 1);
    EXPECT_EQ (waits, 0);
    // The fade is over after fadeFrames frames, and from there to the end of the block the output
    // must be exactly 0.
    EXPECT_EQ (block[eq::EditFade::fadeFrames].left, 0.0);
    EXPECT_EQ (block[511].right, 0.0);
}

TEST (EQScenesThreads, SideChainSourcesComeAndGoWhileRendering)
{
    Rig rig;
    auto& band = addSceneBand (rig.eq->getScene());
    setBand (band, eq::peak, 1000.0, 12.0);
    band.getRatioParameter().setValue (0.5);
    // No instance of this name exists yet. The band has to keep the name and bind when a matching
    // instance appears.
    band.setSideChainSourceName ("source");
    rig.prepare (44100.0, 256);

    // Atomic because both threads use them: the main thread ends the loop with one, the audio
    // thread reports with the other.
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        SSE2Buffer block (256);
        juce::Random random (4);

        // Renders without pause, so that the creation, renaming and destruction of sources fall at
        // arbitrary points within a block.
        while (running.load())
        {
            for (int i = 0; i < 256; ++i)
                block[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

            rig.eq->processStereoBlock (block);

            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (block[i].left))
                    finite = false;
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (800);

    for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        auto source = std::make_unique<eq::EQScenes>();
        // The name at creation alternates with step % 2 and the later one follows step % 3, so the
        // combinations vary. In step 2 a match is renamed away, in step 3 a stranger becomes the
        // match, and in step 0 the match stays until it is destroyed.
        source->setName (step % 2 == 0 ? "source" : "other");
        source->prepareToPlay (44100.0, 256);
        // Gives the source a block to read, so the audio thread may be using the queue at the
        // moment the source goes away.
        auto& queued = source->getSideChainQueue (0).addBuffer (256);
        source->getSideChainQueue (0).push (queued);
        // Lets pending messages run while the source is alive, so that the band can react to the
        // name before the next change.
        pumpMessages (1);
        source->setName (step % 3 == 0 ? "source" : "renamed");
        pumpMessages (1);
        source.reset();
    }

    running = false;
    // Joined before the results are read and before the rig goes out of scope, since the thread
    // uses the rig until it ends.
    audio.join();
    EXPECT_TRUE (finite.load());
    // The last source was destroyed in the loop, so the band must have let go of it.
    EXPECT_EQ (band.getSideChainSource(), nullptr);
}
