// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom/VromPassThrough.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** The deliverables' frame and product, prepared. */
    struct PassThrough
    {
        // The product is created on the frame before the rate and block size are set, so
        // prepareToPlay runs with it already in place.
        PassThrough (double rate = 48000.0, int block = 256)
        {
            product = new vrom::VromPassThrough (frame);
            frame.setRateAndBufferSizeDetails (rate, block);
            frame.prepareToPlay (rate, block);
        }

        /** A stereo amp oversampled x2 with the linear-phase filter on the output bus. */
        void addLinearPhaseElement()
        {
            juce::XmlElement description ("multifxchainelement");
            description.setAttribute ("typename", "Stereo Amp");
            auto element = fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description);
            // A failed ASSERT returns from this helper only, not from the calling test, which
            // would carry on with an empty chain.
            ASSERT_NE (element, nullptr);
            element->getRealtimeOversampler().setMode (routing::OverSamplingSettings::linearPhase);
            element->getRealtimeOversampler().setRatio (1);
            // The move leaves element null, so the oversampler has to be set up before this call.
            ASSERT_NE (product->getOutputBus()->addElement (std::move (element)), nullptr);
            // Queued messages are delivered before returning, so callers read the latency after
            // them.
            test::pumpMessages();
        }

        /** Where an impulse at frame 10 of a block comes out. */
        int impulseOut (int blockSize = 256)
        {
            // Only one block is processed, so it must be long enough to hold the delayed peak:
            // with 48 samples of latency the impulse lands at 58, well inside 256. Both channels
            // carry it, but only channel 0 is searched.
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            buffer.setSample (0, 10, 1.0f);
            buffer.setSample (1, 10, 1.0f);
            juce::MidiBuffer midi;
            frame.processBlock (buffer, midi);
            return test::findPeak (buffer, 0);
        }

        frame::TarqStudioFrame frame;
        vrom::VromPassThrough* product;
    };
}

TEST (VromPassThrough, ItsInputGoesOutUnchangedThroughAnEmptyOutputBus)
{
    PassThrough p;
    ASSERT_NE (p.product->getOutputBus(), nullptr);
    EXPECT_EQ (p.product->getOutputBus()->getName(), "output");
    EXPECT_EQ (p.frame.getLatencySamples(), 0);
    EXPECT_EQ (p.impulseOut(), 10);
}

TEST (VromPassThrough, TheOutputBusChainIsTheLatencyTheHostIsToldAndBypassKeepsTheSoundInPlace)
{
    PassThrough p;
    p.addLinearPhaseElement();
    EXPECT_EQ (p.frame.getLatencySamples(), 48);

    // The same instance runs through all three passes, so the last one also checks the return from
    // bypass.
    for (bool bypassed : { false, true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "powered");
        p.frame.setBypassed (bypassed);
        EXPECT_EQ (p.impulseOut(), 10 + 48);
    }
}

TEST (VromPassThrough, TheOutputBusIsStoredWithTheStateAndComesBack)
{
    juce::MemoryBlock state;

    {
        // This instance is destroyed at the end of the scope, so the restored one can get its
        // values only from the saved block.
        PassThrough p;
        p.addLinearPhaseElement();
        p.product->getOutputBus()->getAmp().setVolume (-6.0f);
        p.frame.getStateInformation (state);
    }

    PassThrough restored;
    restored.frame.setStateInformation (state.getData(), (int) state.getSize());
    auto* bus = restored.product->getOutputBus();
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->getNumItems(), 1);
    EXPECT_EQ (bus->getAmp().getVolumeParameter().getValue(), -6.0);
    // The latency matches only if the element's oversampling settings came back too, which the
    // item count alone would not show.
    EXPECT_EQ (restored.frame.getLatencySamples(), 48);
    EXPECT_EQ (restored.impulseOut(), 10 + 48);

    // A state without buses (an older one) keeps an empty output bus.
    PassThrough plain;
    auto element = plain.frame.createStateXml();
    ASSERT_NE (element, nullptr);
    plain.frame.restoreStateXml (*element);
    EXPECT_NE (plain.product->getOutputBus(), nullptr);
}

TEST (VromPassThrough, BlocksOfAnySizeThroughAnOversampledOutputBusAllocateNothingAndWaitForNoLock)
{
    // Prepared for 512 frames, so the sizes from 513 up exceed the announced block.
    PassThrough p (48000.0, 512);
    p.addLinearPhaseElement();
    p.product->getOutputBus()->getAmp().setVolume (-3.0f);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (bool withMidi : { false, true })
    {
        for (int n : { 1, 2, 17, 255, 512, 513, 1000, 2048, 4096 })
        {
            SCOPED_TRACE (testing::Message() << n << " frames" << (withMidi ? " with MIDI" : ""));
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

            midi.clear();

            // Short blocks give repeated positions: n = 1 puts all three notes at 0, n = 2 gives
            // 0, 1, 1.
            if (withMidi)
                for (int position : { 0, n / 2, n - 1 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), position);

            // The counters start after the buffer, the notes and the trace message are ready, so
            // the setup's own allocations stay out of the count.
            const test::ScopedAllocationCounter allocations;
            const test::ScopedLockWaitCounter waits;
            p.frame.processBlock (buffer, midi);

            EXPECT_EQ (allocations.getCount(), 0);
            EXPECT_EQ (waits.getCount(), 0);
        }
    }

    // Covers all 18 blocks above: a skipped block could also show zero allocations and waits, so
    // none may have been skipped.
    EXPECT_EQ (p.frame.getSkippedBlockCount(), 0);
}
