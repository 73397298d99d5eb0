// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/modulation/MidiListener.h"
#include "Tarqlib/modulation/MidiRemoteHub.h"
#include "Tarqlib/routing/RoutingConfig.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/VoiceGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tarq;
using vrom::test::Instrument;

namespace
{
    constexpr float level = 0.5f;

    /** One pad on key 36 whose one layer loops a constant level: it sounds at that level from its
        note-on for as long as it is held, so any gap or lost note-off shows. */
    struct LoopedPad : Instrument
    {
        LoopedPad()
        {
            pad (0).setKey (36);
            layer = &addLayer (pad (0), vrom::test::writeStepWav ("loop.wav", 44100.0, 4410, level, 2));
            layer->getProvider().getSound()->getModeParameter().setValue ((double) sampler::TobbelSound::PlayMode::loop);
            tarq::test::pumpMessages();
        }

        sampler::VoiceGroup& group()        { return *product->getVoiceGroups().getTypedItem (0); }

        /** One block of the rig's size, the left channel back; counts what the block allocated
            and waited for. */
        std::vector<float> block (std::optional<juce::MidiMessage> message = {}, int position = 0)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            buffer.clear();

            if (message)
                midi.addEvent (*message, position);

            {
                const test::ScopedAllocationCounter counted;
                const test::ScopedLockWaitCounter waited;
                render (buffer, midi);
                allocations += counted.getCount();
                waits += waited.getCount();
            }

            return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
        }

        /** Whether every sample from `from` on sounds at the loop's level. */
        static bool loudFrom (const std::vector<float>& samples, int from = 0)
        {
            for (size_t i = (size_t) from; i < samples.size(); ++i)
                if (std::abs (samples[i]) < 0.5f * level)
                    return false;

            return true;
        }

        /** All sound off, then a few blocks: whether they end silent with no voice left in the
            group and every voice back in its pool. */
        bool endsWithAllSoundOff()
        {
            block (juce::MidiMessage::allSoundOff (1), 0);

            for (int i = 0; i < 4; ++i)
                block();

            return vrom::test::silentBetween (block(), 0, 256) && group().getNumActiveVoices() == 0 && poolsFull();
        }

        /** Every voice the note took is back in its pool. */
        bool poolsFull()
        {
            auto& padPool = static_cast<sampler::dsp::VoiceSource&> (pad (0));
            return padPool.getNumFreeVoices() == padPool.getNumVoices() && layer->getNumFreeVoices() == layer->getNumVoices();
        }

        sampler::SoundSetup* layer = nullptr;
        long allocations = 0, waits = 0;
    };

    struct HeldLock
    {
        const char* name;
        std::function<juce::CriticalSection& (LoopedPad&)> lockOf;
    };

    const std::vector<HeldLock>& locksThatEditsHold()
    {
        static const std::vector<HeldLock> locks {
            { "pad grid",           [] (LoopedPad& p) -> juce::CriticalSection& { return p.product->getPadGrid().getLock(); } },
            { "voice group list",   [] (LoopedPad& p) -> juce::CriticalSection& { return p.product->getVoiceGroups().getLock(); } },
            { "voice group",        [] (LoopedPad& p) -> juce::CriticalSection& { return p.group().getLock(); } },
            { "layer list",         [] (LoopedPad& p) -> juce::CriticalSection& { return p.pad (0).getSoundSetups().getLock(); } },
            { "pad's voice pool",   [] (LoopedPad& p) -> juce::CriticalSection& { return p.pad (0).getPoolLock(); } },
            { "layer's voice pool", [] (LoopedPad& p) -> juce::CriticalSection& { return p.layer->getPoolLock(); } },
            { "sound list",         [] (LoopedPad& p) -> juce::CriticalSection& { return p.product->getSoundList().getLock(); } },
        };

        return locks;
    }

    /** Takes a lock on its own thread when the instrument's block hands its MIDI to the hub's
        listeners, that is after the block began and before its notes are played: an edit that
        starts inside a block. */
    struct LockTakenInsideTheBlock : modulation::MidiListener
    {
        LockTakenInsideTheBlock (modulation::MidiRemoteHub& hub, juce::CriticalSection& lockToTake)
            : lock (lockToTake), sender (hub)
        {
            sender.registerListener (this);
            sender.setReceiving (this, true);
        }

        ~LockTakenInsideTheBlock() override
        {
            held.reset();
            sender.unregisterListener (this);
        }

        void handleBuffer (const juce::MidiBuffer&) override
        {
            if (held)
                return;

            // Starting the edit (its thread, and the event this waits for until the lock is
            // held) is the test's own doing, not a wait of the block's: only waits for a lock
            // that nothing takes are counted meanwhile.
            static juce::CriticalSection takenByNobody;
            const test::ScopedLockWaitCounter notTheEditsStart (takenByNobody);
            held.emplace (lock);
        }

        juce::CriticalSection& lock;
        modulation::MidiRemoteHub& sender;
        std::optional<test::LockHeldUntilLetGo> held;
    };
}

TEST (VromHeldLocksThreads, ANoteThatMeetsAnEditSoundsInTheNextBlockAndItsNoteOffIsNeverLost)
{
    for (const auto& c : locksThatEditsHold())
    {
        SCOPED_TRACE (c.name);
        LoopedPad p;
        auto& lock = c.lockOf (p);
        p.block();
        const int skippedBefore = p.product->getSkippedBlockCount();

        // The note-on meets the edit: the block is silent and counted, the note waits.
        {
            test::LockHeldUntilLetGo edit (lock);
            EXPECT_TRUE (vrom::test::silentBetween (p.block (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10), 0, 256));
            EXPECT_EQ (p.product->getSkippedBlockCount(), skippedBefore + 1);
        }

        // Let go, the next block plays it from its start, and it rings on without a gap.
        const auto first = p.block();
        EXPECT_EQ (vrom::test::firstNonZero (first), 0);
        EXPECT_TRUE (LoopedPad::loudFrom (first));
        EXPECT_TRUE (LoopedPad::loudFrom (p.block()));
        ASSERT_NE (p.group().getVoiceForKey (36), nullptr);

        // The note-off meets the edit too: the block is counted, and the note-off comes in the
        // next one, where the ringing voice goes on from where it was, fading in again after
        // the gap.
        {
            test::LockHeldUntilLetGo edit (lock);
            p.block (juce::MidiMessage::noteOff (1, 36), 20);
            EXPECT_EQ (p.product->getSkippedBlockCount(), skippedBefore + 2);
        }

        EXPECT_TRUE (LoopedPad::loudFrom (p.block(), routing::config::gapFadeSamples));
        EXPECT_EQ (p.group().getVoiceForKey (36), nullptr) << "the note-off was lost";
        ASSERT_EQ (p.group().getNumActiveVoices(), 1);
        EXPECT_TRUE (p.group().getActiveVoices().getFirst()->released);

        // The released loop ends with all sound off, and every voice is back in its pool.
        EXPECT_TRUE (p.endsWithAllSoundOff());
        EXPECT_EQ (p.product->getSkippedBlockCount(), skippedBefore + 2);
        EXPECT_EQ (p.allocations, 0);
        EXPECT_EQ (p.waits, 0);
    }
}

TEST (VromHeldLocksThreads, ANoteThatMeetsAnEditBegunInsideTheBlockIsPlayedAgainInTheNext)
{
    // The locks that a note of a pad with its own voice group takes, taken after the block
    // checked them.
    for (const auto& c : locksThatEditsHold())
    {
        if (! juce::StringArray { "voice group", "pad's voice pool", "layer's voice pool" }.contains (c.name))
            continue;

        SCOPED_TRACE (c.name);
        LoopedPad p;
        p.block();

        {
            LockTakenInsideTheBlock edit (p.product->getHub(), c.lockOf (p));
            p.block (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
            ASSERT_TRUE (edit.held.has_value());
            edit.held->letGo();
            EXPECT_EQ (p.product->getRetriedNoteCount(), 1);
        }

        const auto next = p.block();
        EXPECT_EQ (vrom::test::firstNonZero (next), 0);
        EXPECT_TRUE (LoopedPad::loudFrom (next));

        {
            LockTakenInsideTheBlock edit (p.product->getHub(), c.lockOf (p));
            p.block (juce::MidiMessage::noteOff (1, 36), 10);
            edit.held->letGo();
        }

        p.block();
        EXPECT_EQ (p.group().getVoiceForKey (36), nullptr) << "the note-off was lost";

        for (auto* voice : p.group().getActiveVoices())
            EXPECT_TRUE (voice->released);

        p.block (juce::MidiMessage::allSoundOff (1), 0);

        for (int i = 0; i < 5; ++i)
            p.block();

        EXPECT_EQ (p.group().getNumActiveVoices(), 0);
        EXPECT_TRUE (p.poolsFull());
    }
}

TEST (VromHeldLocksThreads, AVoiceGroupThatAnEditTakesInsideTheBlockFadesItsRingingVoiceInsteadOfCuttingIt)
{
    LoopedPad p;
    p.block (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    std::vector<float> heard = p.block();
    const int skippedBefore = p.product->getSkippedBlockCount();

    const auto hear = [&] (const std::vector<float>& samples) { heard.insert (heard.end(), samples.begin(), samples.end()); };

    {
        // Taken after the block checked its locks: the group misses the block's pieces; the
        // next block finds it held and is skipped.
        LockTakenInsideTheBlock edit (p.product->getHub(), p.group().getLock());
        hear (p.block (juce::MidiMessage::noteOff (1, 37), 0));     // a key without a pad
        ASSERT_TRUE (edit.held.has_value());
        hear (p.block());
        edit.held->letGo();
    }

    EXPECT_EQ (p.waits, 0);
    p.allocations = 0;      // the hook started the edit's thread inside the block

    hear (p.block());
    hear (p.block());
    EXPECT_EQ (p.product->getSkippedBlockCount(), skippedBefore + 2);

    // The constant loop has no step of its own: a cut would step by its level.
    EXPECT_LT (test::largestStep (heard), 2.0f * level / (float) routing::config::gapFadeSamples);
    EXPECT_TRUE (LoopedPad::loudFrom (heard, (int) heard.size() - 256));

    // The voice rings on and ends as it should, back in its pool.
    p.block (juce::MidiMessage::noteOff (1, 36), 0);
    EXPECT_TRUE (p.endsWithAllSoundOff());
    EXPECT_EQ (p.allocations, 0);
    EXPECT_EQ (p.waits, 0);
}

TEST (VromHeldLocksThreads, ABlockSkippedWhileALoopRingsFadesOutAndInWithoutAClick)
{
    struct Case { const char* held; std::function<juce::CriticalSection& (LoopedPad&)> lockOf; };

    const Case cases[] {
        { "the processor lock", [] (LoopedPad& p) -> juce::CriticalSection& { return p.frame.getLock(); } },
        { "the pad grid",       [] (LoopedPad& p) -> juce::CriticalSection& { return p.product->getPadGrid().getLock(); } },
        { "a layer's pool",     [] (LoopedPad& p) -> juce::CriticalSection& { return p.layer->getPoolLock(); } },
        { "the bus list",       [] (LoopedPad& p) -> juce::CriticalSection& { return p.product->getBusList().getLock(); } },
        { "the oversampler",    [] (LoopedPad& p) -> juce::CriticalSection& { return p.product->getOverSampler().getLock(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.held);
        LoopedPad p;
        p.block (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        std::vector<float> heard = p.block();

        {
            test::LockHeldUntilLetGo edit (c.lockOf (p));
            const auto skipped = p.block();
            heard.insert (heard.end(), skipped.begin(), skipped.end());
        }

        for (int i = 0; i < 2; ++i)
        {
            const auto next = p.block();
            heard.insert (heard.end(), next.begin(), next.end());
        }

        EXPECT_LT (test::largestStep (heard), 2.0f * level / (float) routing::config::gapFadeSamples);
        EXPECT_TRUE (LoopedPad::loudFrom (heard, (int) heard.size() - 256));
        EXPECT_EQ (p.allocations, 0);
        EXPECT_EQ (p.waits, 0);
    }
}

TEST (VromHeldLocks, BlocksSkippedWhileANewOversamplingFactorIsPreparedFadeOutWithoutAClick)
{
    LoopedPad p;
    p.block (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    std::vector<float> heard = p.block();
    const int skippedBefore = p.product->getSkippedOversampledBlockCount();

    // The new factor reaches the renderers at once; the instrument follows once the message
    // thread has prepared it, and the blocks until then cannot play.
    p.product->getOverSampler().setRatio (1);

    for (int i = 0; i < 3; ++i)
    {
        const auto skipped = p.block();
        heard.insert (heard.end(), skipped.begin(), skipped.end());
    }

    ASSERT_EQ (p.product->getSkippedOversampledBlockCount(), skippedBefore + 3);

    // The constant loop has no step of its own: a cut would step by its level.
    EXPECT_LT (test::largestStep (heard), 2.0f * level / (float) routing::config::gapFadeSamples);
    EXPECT_TRUE (vrom::test::silentBetween (heard, (int) heard.size() - 256, (int) heard.size()));

    // The new factor's filters start empty and delay the sound by their own latency: what comes
    // back fades in behind that delay, and then plays at the loop's level.
    tarq::test::pumpMessages();
    std::vector<float> after;

    for (int i = 0; i < 3; ++i)
    {
        const auto next = p.block();
        after.insert (after.end(), next.begin(), next.end());
    }

    EXPECT_EQ (p.product->getPreparedFactor(), 2);
    EXPECT_LT (std::abs (after[0]), 2.0f * level / (float) routing::config::gapFadeSamples);
    EXPECT_TRUE (LoopedPad::loudFrom (after, (int) after.size() - 256));
    EXPECT_EQ (p.allocations, 0);
    EXPECT_EQ (p.waits, 0);
}

TEST (VromHeldLocksThreads, AModulationWheelThatMeetsAnEditOfTheSoundListMovesTheScratchSoundsOnceItIsLetGo)
{
    LoopedPad p;
    auto& sound = *p.layer->getProvider().getSound();
    sound.getModeParameter().setValue ((double) sampler::TobbelSound::PlayMode::scratch);
    sound.getCrossfadeParameter().setValue (0.01);          // 441 frames at 44.1 kHz
    sound.getVinylMarker().setPosition (0.5, true);
    ASSERT_EQ (sound.getVinylLength(), 441);
    p.block();
    ASSERT_EQ (sound.getVinylTarget(), 3.0);

    {
        LockTakenInsideTheBlock edit (p.product->getHub(), p.product->getSoundList().getLock());
        p.block (juce::MidiMessage::controllerEvent (1, 1, 127), 10);
        edit.held->letGo();
    }

    EXPECT_EQ (sound.getVinylTarget(), 3.0);
    p.block();
    EXPECT_EQ (sound.getVinylTarget(), 441.0 - 3.0);
}

TEST (VromHeldLocksThreads, NotesKeptByTheInstrumentComeBeforeThoseTheFrameKeptAfterThem)
{
    LoopedPad p;
    p.block();

    // The note-on waits in the instrument (its grid is held), then its note-off in the frame
    // (its lock is held): the next block plays them in that order.
    {
        test::LockHeldUntilLetGo edit (p.product->getPadGrid().getLock());
        p.block (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
    }

    {
        test::LockHeldUntilLetGo edit (p.frame.getLock());
        p.block (juce::MidiMessage::noteOff (1, 36), 10);
    }

    p.block();
    EXPECT_EQ (p.group().getVoiceForKey (36), nullptr) << "the note-off overtook its note-on";
    ASSERT_EQ (p.group().getNumActiveVoices(), 1);
    EXPECT_TRUE (p.group().getActiveVoices().getFirst()->released);
}

TEST (VromHeldLocksThreads, ANoteOffNeverOvertakesTheNoteOnThatWaitsForAnEdit)
{
    LoopedPad p;
    p.block();

    // The note-on meets an edit of the pad's pool in two blocks running; the note-off, which
    // needs no pool, comes in the second.
    for (const auto& message : { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 36) })
    {
        LockTakenInsideTheBlock edit (p.product->getHub(), p.pad (0).getPoolLock());
        p.block (message, 10);
        edit.held->letGo();
    }

    p.block();
    EXPECT_EQ (p.group().getVoiceForKey (36), nullptr) << "the note-off overtook its note-on";

    for (auto* voice : p.group().getActiveVoices())
        EXPECT_TRUE (voice->released);

    EXPECT_EQ (p.product->getRetriedNoteCount(), 3);
}
