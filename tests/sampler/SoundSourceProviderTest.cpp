// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundTestRig.h"

#include "routing/RoutingTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/sampler/dsp/PerVoiceChain.h"

using namespace tarq::sampler;
using namespace tarq::test;
using tarq::routing::SSE2Buffer;

namespace
{
    // Frame i holds i / 1000, so an output value tells which frame it was read from: frame 5 gives
    // 0.005.
    float rampLeft (int i)      { return 0.001f * (float) i; }

    class Providers : public SampleFileTest {};

    /** Sums its input into its one state pair and writes the sum times its "gain": what one note
        has heard so far. */
    class Accumulator : public tarq::fx::MultiFXChainElement
    {
    public:
        // The 1 matches the single state pair that process() uses, state[0].
        Accumulator() : MultiFXChainElement (1)
        {
            gain = &addParameter (std::make_unique<tarq::core::SimpleParameter> ("gain", 0.0, 2.0, 1.0));
        }

        void process (SSE2Buffer& block, StatePair* state) noexcept override
        {
            const auto g = getPerSampleValues (*gain);

            for (int i = 0; i < block.getSize(); ++i)
            {
                // The sum lives in the caller's state, not in a member, so it carries on from
                // block to block and belongs to whoever passes the state.
                state[0].left += block[i].left;
                state[0].right += block[i].right;
                block[i] = { state[0].right * g[i], state[0].left * g[i] };
            }
        }

        tarq::core::SimpleParameter* gain = nullptr;
    };

    SSE2Buffer constantBlock (int n, double value)
    {
        SSE2Buffer b (n);
        for (int i = 0; i < n; ++i)
            b[i] = { value, value };
        return b;
    }
}

TEST_F (Providers, TheProvidersParametersAndTheirStoredForm)
{
    SoundRig rig (writeFrames (fileNamed ("a.wav"), 100, rampLeft, rampLeft));
    auto& provider = rig.provider;

    juce::StringArray listed;
    for (int i = 0; i < provider.getNumParameters(); ++i)
        listed.add (provider.getParameter (i)->getName());
    EXPECT_EQ (listed, juce::StringArray ({ "vol", "pan", "tun", "sampleStart" }));

    EXPECT_EQ (provider.getTuneParameter().getDepthDefault(), 12.0f);
    EXPECT_EQ (provider.getTuneParameter().getDepthMaximum(), 127.0f);
    EXPECT_FALSE (provider.getSampleStartParameter().isAdditiveModulation());
    EXPECT_TRUE (provider.getSampleStartParameter().isAdditiveBase());
    EXPECT_EQ (provider.getSampleStartParameter().getStyleName(), "phase");
    EXPECT_EQ (provider.getLockedParameter().getStyleName(), "lock");

    provider.getVolumeParameter().setValue (-6.0);
    provider.getPanParameter().setValue (0.25);
    provider.getSampleStartParameter().setValue (0.5);
    provider.getTuneParameter().setValue (7.0);
    // Set away from 0 so that the last check can tell a lock that was stored from one that was
    // not.
    provider.getLockedParameter().setValue (1.0);

    juce::XmlElement parent ("layer");
    provider.addToXml (parent, 0);
    auto* element = parent.getChildByName ("samplersoundsourceprovider");
    ASSERT_NE (element, nullptr);

    juce::StringArray children;
    for (auto* child : element->getChildIterator())
        children.add (child->getTagName() + ":" + child->getStringAttribute ("name"));
    // The stored order differs from the index order: sampleStart comes before tun here.
    EXPECT_EQ (children, juce::StringArray ({ "parameter:vol", "parameter:pan", "parameter:sampleStart", "parameter:tun",
                                              "tobbelsoundclient:" }));
    // Only the sound's id is stored, so a restore needs a list that holds a sound with this id.
    EXPECT_EQ (element->getChildByName ("tobbelsoundclient")->getStringAttribute ("refid"), rig.sound->getIdText());

    // Restored into a provider of the same list, it refers to the same sound.
    SamplerSoundSourceProvider restored (&rig.sounds);
    restored.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (restored.getSound(), rig.sound);
    EXPECT_EQ (restored.getVolumeParameter().getValue(), -6.0);
    EXPECT_EQ (restored.getTuneParameter().getValue(), 7.0);
    EXPECT_EQ (restored.getLockedParameter().getValue(), 0.0);      // "locked" is not stored
}

TEST_F (Providers, ALockedProviderKeepsItsSoundWhenALayerPresetLoads)
{
    SoundRig rig (writeFrames (fileNamed ("a.wav"), 100, rampLeft, rampLeft));
    auto* second = new TobbelSound (writeFrames (fileNamed ("b.wav"), 100, rampLeft, rampLeft));
    second->moveToList (&rig.sounds, -1, nullptr);

    SamplerSoundSourceProvider presetSource (&rig.sounds);
    presetSource.setSound (second, nullptr);
    presetSource.getTuneParameter().setValue (-3.0);
    juce::XmlElement preset ("preset");
    presetSource.addToXml (preset, 0);

    rig.provider.getLockedParameter().setValue (1.0);
    // With the lock on and flags 1 the preset's tune comes through, -3.0, while its sound is
    // passed over.
    rig.provider.restoreFromXml (preset, 1, nullptr);
    EXPECT_EQ (rig.provider.getSound(), rig.sound);
    EXPECT_EQ (rig.provider.getTuneParameter().getValue(), -3.0);

    rig.provider.getLockedParameter().setValue (0.0);
    // This call differs in both the lock and the flags; now the preset's sound replaces the rig's.
    rig.provider.restoreFromXml (preset, 0, nullptr);
    EXPECT_EQ (rig.provider.getSound(), second);
}

TEST_F (Providers, SourcesAreMadeStartedAndFollowTheProvidersSound)
{
    SoundRig rig (writeFrames (fileNamed ("a.wav"), 100, rampLeft, rampLeft));
    PlayParameters voice;
    auto source = rig.provider.createSoundSource (voice);
    ASSERT_NE (source, nullptr);

    SSE2Buffer block (16);
    // No start() comes first: frame 5 of the first block is already frame 5 of the file, so
    // createSoundSource() returns a started source. False means that the voice goes on.
    EXPECT_FALSE (source->render (block));
    EXPECT_EQ (block[5].left, rampLeft (5));

    // Pointed at no sound, a started voice renders nothing and ends.
    rig.provider.setSound (nullptr, nullptr);
    source->start (voice);
    EXPECT_TRUE (source->render (block));
}

TEST_F (Providers, PerVoiceChainsKeepSeparateStateAndTheirStartValues)
{
    tarq::fx::MultiFXChain chain (true);
    auto* element = dynamic_cast<Accumulator*> (chain.addElement (std::make_unique<Accumulator>()));
    ASSERT_NE (element, nullptr);
    chain.prepareToPlay (44100.0, 64);

    dsp::PerVoiceChain first, second;
    // Storage is reserved before prepare(), which binds a voice only to a chain that fits into it.
    first.reserveFor (chain);
    second.reserveFor (chain);
    first.prepare (chain);
    second.prepare (chain);
    ASSERT_TRUE (first.isBound());

    auto a = constantBlock (4, 1.0);
    first.render (a);
    EXPECT_EQ (a[3].left, 4.0);

    auto b = constantBlock (4, 10.0);
    second.render (b);
    EXPECT_EQ (b[0].left, 10.0);       // nothing of the first note's sum

    a = constantBlock (4, 1.0);
    first.render (a);
    // The first note goes on from its own sum of 4, untouched by the second note's render in
    // between: 4 + 1 = 5. The block ends at 8.
    EXPECT_EQ (a[0].left, 5.0);

    // A parameter change reaches the next note, not the one that sounds.
    element->gain->setValue (0.5);
    a = constantBlock (2, 1.0);
    first.render (a);
    // The sum was 8, so two more frames reach 10. The new gain of 0.5 would have given 5.
    EXPECT_EQ (a[1].left, 10.0);
    dsp::PerVoiceChain third;
    third.reserveFor (chain);
    third.prepare (chain);
    auto c = constantBlock (2, 1.0);
    third.render (c);
    // The third note was prepared after the change: a sum of 2 times 0.5 is 1.0.
    EXPECT_EQ (c[1].left, 1.0);

    // A chain whose power is off leaves the block as it is.
    chain.setPower (false);
    c = constantBlock (2, 1.0);
    third.render (c);
    // Had the chain run, the sum would have gone on from 2 to 4 and given 2.0 at gain 0.5.
    EXPECT_EQ (c[1].left, 1.0);
    chain.setPower (true);

    {
        const ScopedAllocationCounter counter;
        for (int i = 0; i < 10; ++i)
        {
            // Both calls work in the storage that reserveFor() set aside, so preparing a note
            // again costs no allocation while the chain is unchanged.
            third.prepare (chain);
            third.render (c);
        }
        EXPECT_EQ (counter.getCount(), 0);
    }

    // Once an element is added the copied elements are stale: the voice plays on without them.
    chain.addElement (std::make_unique<Accumulator>());
    c = constantBlock (2, 1.0);
    third.render (c);
    EXPECT_EQ (c[1].left, 1.0);
    EXPECT_FALSE (third.isBound());

    // A chain larger than the reserved storage is not bound.
    dsp::PerVoiceChain small;
    // The chain holds two Accumulators by now, so room for one is too little; prepare() then
    // leaves the voice unbound and counts the skip.
    small.reserve (1, 1, 1);
    small.prepare (chain);
    EXPECT_FALSE (small.isBound());
    EXPECT_EQ (small.getSkippedCount(), 1);
}

TEST_F (Providers, ElementsRemovedWhileVoicesRenderAreNeverUsed)
{
    tarq::fx::MultiFXChain chain (true);
    chain.prepareToPlay (44100.0, 64);
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        dsp::PerVoiceChain voice;
        voice.reserve (64, 64, 64);
        auto block = constantBlock (64, 0.1);

        while (! stop)
        {
            voice.prepare (chain);
            // Several renders follow one prepare(), so an element can vanish between them while
            // the voice is still bound to the earlier chain.
            for (int i = 0; i < 4; ++i)
                voice.render (block);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        auto* added = chain.addElement (std::make_unique<Accumulator>());
        // Gives the render thread a chance to bind to the new element before it goes.
        juce::Thread::sleep (1);
        // The element leaves the chain before it is deleted; in the other order the chain would
        // still refer to freed memory.
        added->moveToList (nullptr, -1, nullptr);
        delete added;
    }

    // The lambda holds chain and stop by reference, so the thread has to end before they go out of
    // scope.
    stop = true;
    audio.join();
}
