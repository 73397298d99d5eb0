// SPDX-License-Identifier: GPL-3.0-or-later
// The element's render path, measured on rendered blocks: per-sample parameter values from
// connections, oversampling, dry and wet with the dry delay, channel order, latency, and that
// nothing allocates or waits once the element is prepared.

#include "FxTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    // Renders small known blocks through GainElement and compares the frames with values worked
    // out from the settings. The entries processStereoBlock and processBuffer work in place, so a
    // test that needs the input afterwards keeps a copy or calculates it again. Where a parameter
    // is modulated, ElementModulation is made from the element and its source renders first, since
    // the element reads the values the source has just written. What the output can't show comes
    // from GainElement's record of its last process call and from the element's count of skipped
    // blocks.
    constexpr double rate = 48000.0;

    // Starts at 0 and ends one step short of n times step: 64 values with a step of 1/64 run from
    // 0 to 63/64.
    std::vector<double> rampValues (int n, double step)
    {
        std::vector<double> v ((size_t) n);

        for (int k = 0; k < n; ++k)
            v[(size_t) k] = step * k;

        return v;
    }

    // Takes left before right, but a frame stores right first, so the initialiser swaps them: (n,
    // 1.0, -2.0) gives frames of { -2.0, 1.0 }.
    SSE2Buffer constantBlock (int n, double left, double right)
    {
        SSE2Buffer b (n);

        for (int i = 0; i < n; ++i)
            b[i] = { right, left };

        return b;
    }
}

TEST (MultiFXChainElement, NewElementDefaults)
{
    GainElement e;

    EXPECT_EQ (e.getInputChannelCount(), 2);
    EXPECT_EQ (e.getOutputChannelCount(), 2);
    // With dry at 0 and wet at 1 a new element puts out its processed signal alone. Tests that set
    // neither level rely on this.
    EXPECT_EQ (e.getDryParameter().getValue(), 0.0);
    EXPECT_EQ (e.getWetParameter().getValue(), 1.0);
    EXPECT_EQ (e.getMonoParameter().getValue(), 0.0);
    EXPECT_EQ (e.getChain(), nullptr);
    EXPECT_FALSE (e.isOffline());
    EXPECT_TRUE (e.isStereo());
    EXPECT_EQ (e.getIconName(), "star");
    // The addresses are compared, as both calls must answer the same object and not merely equal
    // settings.
    EXPECT_EQ (&e.getActiveOversampler(), &e.getRealtimeOversampler());
    EXPECT_EQ (e.getDryParameter().getDisplayName(), "dry through");
    EXPECT_EQ (e.getWetParameter().getStyleName(), "wet");
    EXPECT_EQ (e.getRealtimeOversampler().getName(), "realtime oversampling");
    EXPECT_EQ (e.getOfflineOversampler().getName(), "offline oversampling");
    EXPECT_EQ (e.getOfflineOversampler().getSyncSource(), &e.getRealtimeOversampler());
}

TEST (MultiFXChainElement, GainFollowsItsParameterSampleBySample)
{
    // Base 0, one additive connection of depth 1 from a ramp: the gain of frame k is s[k].
    GainElement e;
    e.gain.setValue (0.0);
    ElementModulation modulation (e);
    ASSERT_NE (modulation.connect (e.gain, 1.0), nullptr);
    e.prepareToPlay (rate, 64);

    const auto s = rampValues (64, 1.0 / 64.0);
    // The source has to write its block before the element renders. At k = 32 it holds 0.5, so a
    // left input of 1.0 becomes 0.5 and a right input of -2.0 becomes -1.0.
    modulation.render (s);
    auto block = constantBlock (64, 1.0, -2.0);
    e.processStereoBlock (block);

    for (int k = 0; k < 64; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_DOUBLE_EQ (block[k].left, s[(size_t) k]);
        EXPECT_DOUBLE_EQ (block[k].right, -2.0 * s[(size_t) k]);
    }

    // A second block follows the parameter's new base value.
    e.gain.setValue (1.0);
    modulation.render (std::vector<double> (64, 0.25));
    block = constantBlock (64, 1.0, 1.0);
    e.processStereoBlock (block);
    // The connection adds to the base: 1.0 + 1.0 x 0.25 = 1.25. Values left over from the first
    // block would give a different gain here.
    EXPECT_DOUBLE_EQ (block[10].left, 1.25);
}

TEST (MultiFXChainElement, OversampledProcessReadsOneValuePerInputFrame)
{
    struct Case { const char* name; int ratio; int mode; int factor; };

    // The ratio is an exponent: the expected factor is 2 to its power, so ratio 3 means 8 times
    // the frames.
    for (auto c : { Case { "x2 polyphase", 1, 0, 2 }, Case { "x4 polyphase", 2, 0, 4 },
                    Case { "x2 linear phase", 1, 1, 2 }, Case { "x8 linear phase", 3, 1, 8 } })
    {
        SCOPED_TRACE (c.name);
        GainElement e;
        e.getRealtimeOversampler().setMode (c.mode);
        e.getRealtimeOversampler().setRatio (c.ratio);
        e.gain.setValue (0.5);
        e.prepareToPlay (rate, 512);

        // Four blocks of a 1 kHz sine, then measure the last one well after the transient.
        SSE2Buffer out (0);
        // 2048 frames at 48 kHz hold about 42.7 periods of 1 kHz, which makes one period exactly
        // 48 frames.
        const auto input = makeStereoSine (2048, 2048 * 1000.0 / rate, 1.0, 1.0);
        SSE2Buffer all (2048);

        for (int b = 0; b < 4; ++b)
        {
            SSE2Buffer block (512);
            std::copy (input.getFrames() + b * 512, input.getFrames() + (b + 1) * 512, block.getFrames());
            e.processStereoBlock (block);
            std::copy (block.getFrames(), block.getFrames() + 512, all.getFrames() + b * 512);
        }

        EXPECT_EQ (e.lastFactor, c.factor);
        EXPECT_EQ (e.lastFrames, 512 * c.factor);
        // Only the audio grows with the factor. At x4 the effect sees 2048 frames but still 512
        // parameter values, one for each input frame.
        EXPECT_EQ (e.lastNumValues, 512);
        // The window starts with the fourth block and covers 480 frames, ten whole periods. Its
        // RMS therefore doesn't depend on the phase, and the delay of the oversampling filters
        // can't disturb the ratio. The tolerance leaves room for their small level error.
        EXPECT_NEAR (rmsOfLeft (all, 1536, 480) / rmsOfLeft (input, 1536, 480), 0.5, 0.01);
    }
}

TEST (MultiFXChainElement, PerSampleValuesSpreadOverOversampledFrames)
{
    const double values[] = { 10.0, 20.0, 30.0 };
    // Three values at factor 4 cover twelve oversampled frames. The index is divided by the
    // factor, rounding down: 3 still reads value 0, 4 reads value 1 and 11 reads value 2.
    const fx::PerSampleValues v { values, 3, 4 };

    EXPECT_EQ (v[0], 10.0);
    EXPECT_EQ (v[3], 10.0);
    EXPECT_EQ (v[4], 20.0);
    EXPECT_EQ (v[11], 30.0);
    EXPECT_EQ (v[12], 30.0);     // past the block: held at the last value
    EXPECT_EQ (v[1000], 30.0);
    // This access counts input frames, so the index isn't divided by the factor.
    EXPECT_EQ (v.atInputFrame (2), 30.0);
}

TEST (MultiFXChainElement, DryAndWetWithTheDryDelay)
{
    struct Case { const char* name; double dry, wet, gain; int delay; };

    for (auto c : { Case { "dry only, delay 3", 0.5, 0.0, 1.0, 3 }, Case { "dry only, no delay", 0.5, 0.0, 1.0, 0 },
                    Case { "dry and wet", 0.5, 1.0, 2.0, 0 }, Case { "wet scaled", 0.0, 0.25, 2.0, 0 },
                    Case { "both with delay 5", 0.25, 0.5, 3.0, 5 } })
    {
        SCOPED_TRACE (c.name);
        GainElement e;
        // The levels are set before prepareToPlay so that they hold from the first frame. A level
        // changed between blocks ramps across the next one, and the exact comparison below would
        // fail.
        e.getDryParameter().setValue (c.dry);
        e.getWetParameter().setValue (c.wet);
        e.gain.setValue (c.gain);
        e.prepareToPlay (rate, 16);
        // Goes through the setter, not the dryDelay field, because only the setter tells the
        // element to grow its delay line.
        e.setDryDelay (c.delay);

        // Two blocks, so that the delay line carries the end of the first into the second.
        const auto input = makeRamp (32);
        SSE2Buffer all (32);

        for (int b = 0; b < 2; ++b)
        {
            SSE2Buffer block (16);
            std::copy (input.getFrames() + b * 16, input.getFrames() + (b + 1) * 16, block.getFrames());
            e.processStereoBlock (block);
            std::copy (block.getFrames(), block.getFrames() + 16, all.getFrames() + b * 16);
        }

        for (int k = 0; k < 32; ++k)
        {
            SCOPED_TRACE (k);
            // Until the delay has passed, the line gives silence. With delay 5, frame 16 reads
            // input frame 11, which arrived in the first block.
            const double delayed = k >= c.delay ? input[k - c.delay].left : 0.0;
            // Only the dry part is delayed here. For the last case at frame 10 the input is 11 and
            // the delayed input 6: 0.5 x 3 x 11 + 0.25 x 6 = 18.
            EXPECT_DOUBLE_EQ (all[k].left, c.wet * c.gain * input[k].left + c.dry * delayed);
            EXPECT_DOUBLE_EQ (all[k].right, -(c.wet * c.gain * input[k].left + c.dry * delayed));
        }
    }
}

TEST (MultiFXChainElement, RightChannelFirstThroughBothEntries)
{
    // rightgain scales the first double of every frame only.
    GainElement e;
    e.rightGain.setValue (0.5);
    e.prepareToPlay (rate, 32);

    SSE2Buffer frames (32);
    for (int i = 0; i < 32; ++i)
        frames[i] = { 2.0, 1.0 };

    e.processStereoBlock (frames);
    // Right is 2.0 x 0.5 and left stays 1.0. With the channels swapped, left would be scaled to
    // 0.5 and right would stay at 2.0.
    EXPECT_EQ (frames[5].right, 1.0);
    EXPECT_EQ (frames[5].left, 1.0);

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    for (int i = 0; i < 32; ++i)
    {
        // A float buffer has left in channel 0, the reverse of the frame order, so processBuffer
        // has to exchange the two on the way in and out.
        buffer.setSample (0, i, 1.0f);      // left
        buffer.setSample (1, i, 2.0f);      // right
    }

    e.processBuffer (buffer);
    EXPECT_EQ (buffer.getSample (0, 7), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 7), 1.0f);

    // Mono: the first channel feeds both lanes of the pair that is processed.
    e.getMonoParameter().setValue (1.0);
    e.prepareToPlay (rate, 32);
    // The buffer is filled again because the stereo pass above overwrote it.
    for (int i = 0; i < 32; ++i)
    {
        buffer.setSample (0, i, 1.0f);
        buffer.setSample (1, i, 2.0f);
    }

    e.processBuffer (buffer);
    EXPECT_EQ (buffer.getSample (0, 7), 1.0f);
    // The right lane received channel 0's 1.0 and halved it. Had channel 1's 2.0 been read, the
    // result would be 1.0.
    EXPECT_EQ (buffer.getSample (1, 7), 0.5f);
}

TEST (MultiFXChainElement, OneChannelBufferThroughAStereoElement)
{
    // The one channel feeds both lanes and receives the first (right) lane back.
    GainElement e;
    e.gain.setValue (2.0);
    e.rightGain.setValue (0.25);
    e.prepareToPlay (rate, 16);

    juce::AudioBuffer<float> buffer (1, 16);
    for (int i = 0; i < 16; ++i)
        buffer.setSample (0, i, 1.0f);

    e.processBuffer (buffer);
    // The right lane gives 1.0 x 2.0 x 0.25 = 0.5. The left lane would have given 2.0, so the
    // value tells which one came back.
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}

TEST (MultiFXChainElement, ProcessBufferFillsTheValuesForItsOwnLength)
{
    // The values of the last stereo block are 64 long; a longer float buffer must not read past them.
    GainElement e;
    e.gain.setValue (3.0);
    e.prepareToPlay (rate, 256);

    // Only the length of this block matters: it leaves 64 values behind, fewer than the 200 needed
    // next.
    SSE2Buffer small (64);
    e.processStereoBlock (small);

    juce::AudioBuffer<float> buffer (2, 200);
    for (int i = 0; i < 200; ++i)
    {
        buffer.setSample (0, i, 1.0f);
        buffer.setSample (1, i, 1.0f);
    }

    e.processBuffer (buffer);
    EXPECT_EQ (e.lastNumValues, 200);
    // The last frame is checked because it lies furthest beyond the 64 values of the earlier
    // block.
    EXPECT_EQ (buffer.getSample (0, 199), 3.0f);
    EXPECT_EQ (buffer.getSample (1, 199), 3.0f);
}

TEST (MultiFXChainElement, LatencyOfTheActiveOversampler)
{
    struct Case { const char* name; int ratio; int mode; int latency; };

    for (auto c : { Case { "off", 0, 1, 0 }, Case { "x2 linear phase", 1, 1, 48 }, Case { "x4 linear phase", 2, 1, 54 },
                    Case { "x2 polyphase", 1, 0, 3 }, Case { "x4 polyphase", 2, 0, 5 } })
    {
        SCOPED_TRACE (c.name);
        GainElement e;
        e.getRealtimeOversampler().setMode (c.mode);
        e.getRealtimeOversampler().setRatio (c.ratio);
        e.prepareToPlay (rate, 64);
        // The dry delay stays 0 here, so the number is the oversampler's alone. It counts frames
        // at the element's own rate, not at the oversampled one.
        EXPECT_EQ (e.getLatencySamples(), c.latency);
        EXPECT_EQ (e.getOversampledRate(), rate * (1 << c.ratio));
    }
}

TEST (MultiFXChainElement, LongBlocksRenderInPassesLikeOneBlock)
{
    // One element prepared for the whole block, one for a quarter of it, both modulated.
    const auto input = makeStereoSine (1000, 7.0, 0.8, 0.3);
    SSE2Buffer results[2];
    // 1000 frames fit into one pass of the first element but need four passes of 250 in the
    // second.
    const int prepared[] = { 1024, 250 };

    for (int r = 0; r < 2; ++r)
    {
        GainElement e;
        e.gain.setValue (0.5);
        e.getDryParameter().setValue (0.25);
        ElementModulation modulation (e, rate, 1024);
        modulation.connect (e.gain, 0.75);
        e.prepareToPlay (rate, prepared[r]);
        e.setDryDelay (7);

        // The ramp makes a pass that starts again at value 0 visible: frame 250 has gain 0.5 +
        // 0.75 x 0.25 = 0.6875, while a restart would give 0.5. The dry delay of 7 likewise has to
        // carry over from pass to pass.
        modulation.render (rampValues (1000, 0.001));
        results[r] = copyOf (input);
        e.processStereoBlock (results[r]);
    }

    EXPECT_LT (maxDifference (results[0], results[1]), 1.0e-12);
    // Two blocks passed through untouched would match each other as well, so the result must also
    // differ from the input.
    EXPECT_NE (maxDifference (results[0], input), 0.0);
}

TEST (MultiFXChainElement, RenderingAllocatesNothingOncePrepared)
{
    struct Case { const char* name; int ratio; int mode; int blockLength; };

    for (auto c : { Case { "plain", 0, 1, 256 }, Case { "x4 polyphase", 2, 0, 256 }, Case { "x2 linear phase", 1, 1, 256 },
                    Case { "longer than prepared", 1, 1, 900 }, Case { "odd length", 2, 0, 77 } })
    {
        SCOPED_TRACE (c.name);
        GainElement e;
        e.getRealtimeOversampler().setMode (c.mode);
        e.getRealtimeOversampler().setRatio (c.ratio);
        e.getDryParameter().setValue (0.5);
        e.setDryDelay (9);
        ElementModulation modulation (e, rate, 1024);
        modulation.connect (e.gain, 0.5);
        e.prepareToPlay (rate, 256);

        const auto values = rampValues (c.blockLength, 0.001);
        SSE2Buffer block = makeStereoSine (c.blockLength, 3.0, 1.0, 1.0);
        juce::AudioBuffer<float> floats (2, c.blockLength);
        floats.clear();

        // Made last, after the buffers, the connection and prepareToPlay have done their
        // allocations, so that only the rendering is counted.
        ScopedAllocationCounter counter;

        for (int pass = 0; pass < 3; ++pass)
        {
            modulation.render (values);
            e.processStereoBlock (block);
            e.processBuffer (floats);
        }

        EXPECT_EQ (counter.getCount(), 0);
        // A skipped block would allocate nothing either. This shows that the zero above comes from
        // blocks that were rendered.
        EXPECT_EQ (e.getSkippedBlockCount(), 0);
    }
}

TEST (MultiFXChainElementThreads, BlockPassesUntouchedWhileAnEditHoldsTheLock)
{
    GainElement e;
    e.gain.setValue (2.0);
    e.prepareToPlay (rate, 64);

    std::atomic<bool> held { false }, release { false };
    // The lock has to be held by another thread, because a juce CriticalSection lets its owner
    // enter again and the block would then render.
    std::thread editor ([&]
    {
        const juce::ScopedLock sl (e.getRealtimeOversampler().getLock());
        held = true;

        while (! release)
            std::this_thread::yield();
    });

    // Waits until the editor really owns the lock. Without this the block could be rendered before
    // the lock is taken.
    while (! held)
        std::this_thread::yield();

    auto block = makeRamp (64);
    const auto before = copyOf (block);
    e.processStereoBlock (block);
    // Released only after processStereoBlock has returned, so an element that waited for the lock
    // would hang the test here.
    release = true;
    editor.join();

    EXPECT_EQ (maxDifference (block, before), 0.0);
    EXPECT_EQ (e.getSkippedBlockCount(), 1);

    e.processStereoBlock (block);
    // The skipped block still holds the ramp, so this call doubles it once: frame 3 goes from 4 to
    // 8.
    EXPECT_DOUBLE_EQ (block[3].left, 2.0 * before[3].left);
}

TEST (MultiFXChainElement, UnpreparedElementPassesBlocksThrough)
{
    GainElement e;
    e.gain.setValue (2.0);
    auto block = makeRamp (16);
    const auto before = copyOf (block);

    e.processStereoBlock (block);

    EXPECT_EQ (maxDifference (block, before), 0.0);
    // A block that arrives before prepareToPlay counts as skipped, just like one that meets a held
    // lock. The gain of 2 would show if it had been processed.
    EXPECT_EQ (e.getSkippedBlockCount(), 1);
}

TEST (MultiFXChainElement, MainParametersAreTheFirstFive)
{
    SevenParameterElement e;
    const auto main = e.getMainParameters();

    ASSERT_EQ (main.size(), 5);
    EXPECT_EQ (main[0]->getName(), "p0");
    EXPECT_EQ (main[4]->getName(), "p4");
    EXPECT_EQ (e.getParameters().size(), 7);
    // The limit of five applies to the main parameters only: the single group still holds all
    // seven.
    ASSERT_EQ (e.getParameterGroups().size(), 1u);
    EXPECT_EQ (e.getParameterGroups()[0].parameters.size(), 7);
}

TEST (MultiFXChainElement, TypesThatCannotRunPerVoiceAreMutedInPerVoiceChains)
{
    registerTestElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();

    struct Case { const char* type; bool perVoiceChain; bool muted; };

    // An element is muted only if both hold: the chain runs per voice and the type does not. The
    // other two cases change one condition each.
    for (auto c : { Case { "Test Gain Solo", true, true }, Case { "Test Gain", true, false },
                    Case { "Test Gain Solo", false, false } })
    {
        SCOPED_TRACE (juce::String (c.type) + (c.perVoiceChain ? " per voice" : ""));
        fx::MultiFXChain chain (c.perVoiceChain);
        chain.prepareToPlay (rate, 64);

        juce::XmlElement xml ("multifxchainelement");
        xml.setAttribute ("typename", c.type);
        // The chain takes over the element, and the pointer it answers is valid only while the
        // chain keeps it.
        auto* element = chain.addElement (registry.createFromXml (xml));

        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->isMuted(), c.muted);
        EXPECT_EQ (element->getChain(), &chain);
    }
}

TEST (MultiFXChainElement, ModulationSourcesOfTheParameters)
{
    GainElement e;
    ElementModulation modulation (e);
    modulation.connect (e.gain, 1.0);
    modulation.connect (e.rightGain, 0.5);

    const auto sources = e.collectModulationSources();
    // Both connections come from the same source, which is listed once, while the connections
    // themselves are counted separately.
    ASSERT_EQ (sources.size(), 1);
    EXPECT_EQ (sources[0], modulation.source);
    EXPECT_EQ (e.getModulationConnections().size(), 2);

    // Trashing the element drops its connections.
    e.aboutToBeTrashed (nullptr);
    EXPECT_EQ (e.getModulationConnections().size(), 0);
}
