// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/sampler/VoiceGroup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using vrom::test::Instrument;

namespace
{
    constexpr float stepLevel = 0.5f;

    /** An instrument with its first pad on key 36, playing one step layer. */
    struct OnePad : Instrument
    {
        explicit OnePad (double rateToUse = 44100.0, int blockToUse = 256) : Instrument (rateToUse, blockToUse)
        {
            step = vrom::test::writeStepWav ("step.wav", rateToUse, 20000, stepLevel);
            pad (0).setKey (36);
            layer = &addLayer (pad (0), step);
        }

        juce::File step;
        sampler::SoundSetup* layer = nullptr;
    };

}

TEST (VromStandalone, ANoteSoundsFromItsFrameOnThePadsPairAndANoteOffReleasesIt)
{
    OnePad p;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 100);
    p.render (buffer, midi);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);

        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0f) << i;

        // The step is flat, so frame 200 must repeat frame 100; a fade-in would set them apart.
        EXPECT_GT (std::abs (buffer.getSample (c, 100)), 0.1f);
        EXPECT_NEAR (buffer.getSample (c, 200), buffer.getSample (c, 100), 1.0e-3f);
    }

    EXPECT_EQ (p.frame.getLatencySamples(), 0);

    // The note's voice holds the key until the note-off releases it (its envelopes take their
    // release); a one-shot sound then plays to its end and the voice ends with it.
    auto& group = *p.product->getVoiceGroups().getTypedItem (0);
    // Another 4096 frames bring the note to frame 4252 of its 20000, so the step still sounds when
    // its voice is inspected.
    const auto held = p.record (4096, 256, {});
    EXPECT_GT (std::abs (held.back()), 0.1f);
    ASSERT_EQ (group.getNumActiveVoices(), 1);
    EXPECT_FALSE (group.getActiveVoices().getFirst()->released);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    buffer.clear();
    p.render (buffer, midi);
    // Released is not finished: the voice still counts as active, but key 36 no longer finds it.
    ASSERT_EQ (group.getNumActiveVoices(), 1);
    EXPECT_TRUE (group.getActiveVoices().getFirst()->released);
    EXPECT_EQ (group.getVoiceForKey (36), nullptr);

    // 4608 frames have passed by now, so the step that began at 100 ends near 20100 - 4608 = 15492
    // here, just before the range that must be silent.
    const auto rest = p.record (20000, 256, {});
    EXPECT_TRUE (vrom::test::silentBetween (rest, 16000, 20000));
    EXPECT_FALSE (p.product->isAnyVoiceGroupActive());
}

TEST (VromStandalone, OversampledTheNoteLandsOnItsFrameAndTheHostIsToldTheFiltersDelay)
{
    OnePad p;
    p.product->getOverSampler().setMode (routing::OverSamplingSettings::linearPhase);
    // Ratio 1 gives a prepared factor of 2, which the halving below depends on; the factor is
    // asserted once the queued messages have run.
    p.product->getOverSampler().setRatio (1);
    tarq::test::pumpMessages();
    ASSERT_EQ (p.product->getPreparedFactor(), 2);

    // The oversampler counts its latency in oversampled frames: at factor 2, 60 of them would be
    // 30 host frames.
    const int delay = p.product->getDownsamplingDelay();
    EXPECT_EQ (delay, p.product->getOverSampler().getLatencySamples() / 2);
    EXPECT_EQ (p.frame.getLatencySamples(), delay);

    // The note at host frame 100 starts at oversampled frame 200: the downsampled step rises
    // through half its level where the filter's delay puts it.
    const auto out = p.record (1024, 256, { { 36, 100 } });
    const float reached = vrom::test::largest (out);
    EXPECT_GT (reached, 0.1f);
    EXPECT_EQ (vrom::test::halfRise (out), 100 + delay);
    // With a delay of 30 the half rise is at 130 and silence is required up to 70, which leaves
    // room for the filter's ringing ahead of the step.
    EXPECT_TRUE (vrom::test::silentBetween (out, 0, 100 - delay));
}

TEST (VromStandalone, TheLatencyTheHostIsToldIsWhereANoteWithoutPredelayComesOut)
{
    OnePad p;
    auto other = vrom::test::writeStepWav ("other.wav", 44100.0, 20000, stepLevel);
    p.pad (1).setKey (38);
    p.addLayer (p.pad (1), other);

    // The changes pile up on one instrument, so the order of the cases matters: oversampling, for
    // example, comes on top of the predelays set before it. None touches the first pad, yet it is
    // key 36 on that pad that is measured.
    struct Case
    {
        const char* name;
        std::function<void (OnePad&)> change;
    };

    const Case cases[] = {
        { "nothing", [] (OnePad&) {} },
        { "pad predelay -0.1", [] (OnePad& i) { i.pad (1).getPlayParameters().getPredelay().setValue (-0.1); } },
        { "layer predelay -0.1 on a pad of -0.05",
          [] (OnePad& i)
          {
              i.pad (1).getPlayParameters().getPredelay().setValue (-0.05);
              i.pad (1).getSoundSetups().getTypedItem (0)->getPredelayParameter().setValue (-0.1);
          } },
        { "oversampling x2",
          [] (OnePad& i)
          {
              i.product->getOverSampler().setMode (routing::OverSamplingSettings::linearPhase);
              i.product->getOverSampler().setRatio (1);
          } },
        { "a linear-phase amp on the second pad", [] (OnePad& i) { i.pad (1).getBus().addElement (vrom::test::makeLinearPhaseAmp()); } },
    };

    // No latency is -1, so the first case passes even with 0; each later case must move the
    // figure.
    int previous = -1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.change (p);
        tarq::test::pumpMessages();

        const int latency = p.frame.getLatencySamples();
        EXPECT_NE (latency, previous);
        previous = latency;

        // Key 36 has no predelay and no effect: it comes out by exactly the latency late.
        p.record (8192, 256, {});
        // The previous case's step can outlast its take by 1000 + 20000 - 16384 = 4616 frames plus
        // the latency, hence the discarded 8192 before this one. A note one frame long is enough,
        // since a one-shot plays on after its release.
        const auto out = p.record (16384, 256, { { 36, 1000 } }, { { 36, 1001 } });
        const float reached = vrom::test::largest (out);
        ASSERT_GT (reached, 0.1f);
        EXPECT_EQ (vrom::test::halfRise (out), 1000 + latency);
    }
}
