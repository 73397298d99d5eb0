// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerTestRig.h"
#include "SoundTestRig.h"

#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationSourceRenderer.h"
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Tarqlib/sampler/dsp/SoundLockRun.h"
#include "Tarqlib/core/LockRanks.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <thread>

using namespace tarq::sampler;
using namespace tarq::test;
using tarq::sampler::dsp::LayerVoice;
using tarq::sampler::dsp::PadVoice;
using tarq::sampler::dsp::Voice;

namespace
{
    // Plays notes through single layers and through pad voices that start several layers, then
    // checks positions, levels, voice counts and locks in the recorded output. The samples have
    // constant levels, so a recorded value tells which voices sound and at what gain. Most tests
    // add sounds and layers, prepare the instrument, start notes and render, in that order. A
    // modulation source that logs its clients' calls shows where in a sub-block a release takes
    // effect.
    constexpr float leftLevel = 0.5f, rightLevel = 0.25f;

    /** What the per-voice clients of a source were told, in order. */
    struct ClientLog
    {
        juce::StringArray events;
    };

    // Keeps a reference to its source's log, so the source must outlive the client. It never
    // reports itself finished, so it gives a voice no reason to end.
    class LoggingClient : public tarq::modulation::ModulationSourceRenderer
    {
    public:
        explicit LoggingClient (ClientLog& l) : log (l) {}

        void start() override       { log.events.add ("start"); }
        void release() override     { log.events.add ("release"); }
        bool isFinished() const override { return false; }

        void render (int numSamples, int offset, const tarq::modulation::PlayPosition&) override
        {
            // Written as length@offset: 32 samples from offset 100 become "render 32@100".
            log.events.add ("render " + juce::String (numSamples) + "@" + juce::String (offset));
        }

        ClientLog& log;
    };

    /** A polyphonic source that only hands out logging clients. */
    class LoggingSource : public tarq::modulation::ModulationSource
    {
    public:
        std::unique_ptr<tarq::modulation::ModulationConnection> createConnection (tarq::modulation::ModulationTarget& target, int) override
        {
            return std::make_unique<tarq::modulation::ModulationConnection> (*this, target);
        }

        std::unique_ptr<tarq::modulation::ModulationSourceRenderer> createPolyClient() override
        {
            // All clients of the source share one log, so a test that compares the order of events
            // plays a single voice.
            return std::make_unique<LoggingClient> (log);
        }

        ClientLog log;
    };

    /** A pad's voice pool: pad voices over the layers of a list. */
    class PadPool : public dsp::VoiceSource
    {
    public:
        // The voices are made in this constructor, after layers is set, because createVoice reads
        // it and a base constructor could not reach the overrides. The destructor finishes the
        // voices for the same reason: this part of the object still exists there.
        explicit PadPool (SoundSetups& l) : layers (l)     { ensureVoiceCount(); }
        ~PadPool() override                                 { finishAllVoices(); }

        std::unique_ptr<Voice> createVoice() override       { return std::make_unique<PadVoice> (layers.getLayerPools()); }
        int getWantedVoiceCount() const override            { return 4; }

        SoundSetups& layers;
    };

    class LayerVoices : public SampleFileTest
    {
    protected:
        /** A looped sound of constant levels (the values given, else the defaults). */
        TobbelSound& constantSound (float left = leftLevel, float right = rightLevel,
                                    TobbelSound::PlayMode mode = TobbelSound::PlayMode::loop, int frames = 4800)
        {
            // The counter gives each sound a file of its own, so a second sound in a test does not
            // overwrite the first. The file has the instrument's default rate of 48 kHz, so sample
            // counts in the file and in the recording agree.
            const auto file = writeFrames (fileNamed ("constant" + juce::String (++made) + ".wav"), frames,
                                           [left] (int) { return left; }, [right] (int) { return right; }, 2, 48000.0);
            return instrument.addSound (file, mode);
        }

        SoundSetup& layer (TobbelSound& sound)
        {
            return instrument.addLayer (layers, sound);
        }

        VoiceGroup& group()             { return instrument.firstGroup(); }

        // Null when the group gives no voice or one of another type, so tests check the result
        // before using it. Layers that belong to one note are played with the same trigger; a new
        // note gets a new one.
        LayerVoice* play (SoundSetup& setup, int key = 60, std::uint32_t trigger = 1, VoiceGroup* in = nullptr)
        {
            auto* g = in != nullptr ? in : &group();
            return dynamic_cast<LayerVoice*> (g->noteOn (key, pad, setup, trigger));
        }

        void stop (Voice& voice)
        {
            // The voice must still belong to a group, since its lock is taken through the voice.
            const juce::ScopedLock sl (voice.group->getLock());
            voice.stop();
        }

        int made = 0;
        // The order matters at the end of a test: layers is declared after the instrument and the
        // source, so it is destroyed while both still exist.
        TestInstrument instrument;
        LoggingSource source;
        SoundSetups layers { instrument };
        PlayParameters pad;
    };
}

TEST_F (LayerVoices, AVoiceWithoutPredelaySoundsAtOnceWithTheSamplesLevels)
{
    auto& setup = layer (constantSound());
    instrument.prepare (&layers);
    ASSERT_NE (play (setup), nullptr);

    instrument.renderFrames (512);
    EXPECT_EQ (instrument.firstSound(), 0);
    EXPECT_FLOAT_EQ (instrument.recordedLeft[300], leftLevel);
    EXPECT_FLOAT_EQ (instrument.recordedRight[300], rightLevel);
}

TEST_F (LayerVoices, LayerAndPadPredelaysAddInSignedSquaresAndTheLatencyMakesRoomForEarlyOnes)
{
    struct Case { double layerPredelay, padPredelay; int latency, compensation, expected; };

    // Each predelay is squared with its sign kept, and then they are added: 0.1 and 0.1 give 480 +
    // 480 = 960 samples, where squaring the sum would give 1920. In the last case -0.2 gives
    // -1920, which with 480 of latency is -1440 and becomes 0.
    for (auto c : { Case { 0.1, 0.0, 0, 0, 480 },           // 0.1 x 0.1 s at 48 kHz
                    Case { 0.0, -0.1, 480, 0, 0 },          // earlier by all the latency allows
                    Case { 0.1, 0.1, 0, 0, 960 },           // the pad's and the layer's add
                    Case { 0.0, 0.0, 100, 64, 164 },        // latency and compensation delay every layer
                    Case { 0.0, -0.2, 480, 0, 0 } })        // never below nothing
    {
        SCOPED_TRACE (juce::String (c.layerPredelay) + " " + juce::String (c.padPredelay) + " " + juce::String (c.latency));
        // A new rig for each case starts an empty recording, so firstSound is directly the delay
        // of that case.
        TestInstrument rig;
        SoundSetups list { rig };
        const auto file = writeFrames (fileNamed ("predelay" + juce::String (++made) + ".wav"), 4800, [] (int) { return leftLevel; },
                                       [] (int) { return rightLevel; }, 2, 48000.0);
        auto& setup = rig.addLayer (list, rig.addSound (file, TobbelSound::PlayMode::loop));
        setup.getPredelayParameter().setValue (c.layerPredelay);
        setup.setLatencyCompensation (c.compensation);
        rig.latency = c.latency;
        PlayParameters played;
        played.getPredelay().setValue (c.padPredelay);
        rig.prepare (&list);

        auto* voice = rig.firstGroup().noteOn (60, played, setup, 1);
        ASSERT_NE (voice, nullptr);
        EXPECT_EQ (voice->predelayTotal, c.expected);

        // Long enough for the longest delay of the table, 960 samples.
        rig.renderFrames (1024);
        EXPECT_EQ (rig.firstSound(), c.expected);
    }
}

TEST_F (LayerVoices, APredelayLongerThanASubBlockLeavesTheRestForTheNext)
{
    auto& setup = layer (constantSound());
    // With no predelay set, the latency alone makes the voice wait 300 samples: 256 pass in the
    // first sub-block and 44 are left for the second.
    instrument.latency = 300;
    instrument.prepare (&layers);
    auto* voice = play (setup);
    ASSERT_NE (voice, nullptr);

    instrument.renderFrames (256, 256);
    EXPECT_EQ (voice->predelayRemaining, 44);
    EXPECT_TRUE (instrument.silentBetween (0, 256));

    instrument.renderFrames (256, 256);
    EXPECT_EQ (voice->predelayRemaining, 0);
    EXPECT_EQ (instrument.firstSound(), 256 + 44);
}

TEST_F (LayerVoices, ANoteOffInsideThePredelayKeepsTheNotesLength)
{
    source.prepareToPlay (48000.0, 512);

    auto& setup = layer (constantSound());
    setup.getPredelayParameter().setValue (0.1);       // 480 samples
    // The connection gives the voice a client of the logging source, through which the test sees
    // when the release happens.
    ASSERT_NE (setup.getPredelayParameter().connectTo (&source, 0, nullptr), nullptr);
    instrument.prepare (&layers);
    pumpMessages();

    auto* voice = play (setup);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getNumClients(), 1);
    EXPECT_EQ (voice->predelayTotal, 480);

    instrument.renderFrames (100, 100);
    group().noteOff (60, 1);
    // The countdown is the time the key was held, 100 samples, and not the 380 samples of predelay
    // still to come.
    EXPECT_EQ (voice->getReleaseCountdown(), 100);

    // 380 samples of predelay are left; the release comes 100 samples after the sound began.
    source.log.events.clear();
    instrument.renderFrames (256, 256);                // still waiting: 124 left
    EXPECT_TRUE (source.log.events.isEmpty());
    instrument.renderFrames (256, 256);                // sounds 132 samples from offset 124
    // The client first renders all 132 sounding samples. The release falls 100 samples in, so
    // after it the remaining 32 are rendered again from offset 100. Offsets count from the start
    // of the sounding part, not from the start of the sub-block.
    EXPECT_EQ (source.log.events.joinIntoString (", "), "render 132@0, release, render 32@100");
    EXPECT_EQ (instrument.firstSound(), 480);

    setup.getPredelayParameter().removeAllConnections (nullptr);
}

TEST_F (LayerVoices, AReleaseThatFallsOnTheEndOfASubBlockTakesEffectBeforeTheNext)
{
    source.prepareToPlay (48000.0, 512);

    auto& setup = layer (constantSound());
    // The root undoes the squaring, for a predelay of about 128 samples. Rounding may shift it by
    // one, so the test goes on with the voice's own predelayTotal.
    setup.getPredelayParameter().setValue (std::sqrt (128.0 / 48000.0));
    ASSERT_NE (setup.getPredelayParameter().connectTo (&source, 0, nullptr), nullptr);
    instrument.prepare (&layers);
    pumpMessages();

    auto* voice = play (setup);
    ASSERT_NE (voice, nullptr);
    const int predelay = voice->predelayTotal;
    ASSERT_GT (predelay, 100);

    // After 64 samples, 64 of the predelay have passed: the release comes 64 samples into the
    // sound, the end of the first sounding sub-block of 64.
    instrument.renderFrames (64, 64);
    group().noteOff (60, 1);
    EXPECT_EQ (voice->getReleaseCountdown(), 64);

    // Uses up the rest of the predelay exactly, so the sound begins on the first sample of the
    // next sub-block.
    instrument.renderFrames (predelay - 64, 64);
    source.log.events.clear();
    instrument.renderFrames (128, 64);
    // The countdown of 64 runs out where the first sub-block ends, so no tail is left to render
    // again and the release stands between two whole sub-blocks.
    EXPECT_EQ (source.log.events.joinIntoString (", "), "render 64@0, release, render 64@0");

    setup.getPredelayParameter().removeAllConnections (nullptr);
}

TEST_F (LayerVoices, AStopInsideThePredelayEndsTheVoiceWithoutASound)
{
    auto& setup = layer (constantSound());
    setup.getPredelayParameter().setValue (0.1);
    instrument.prepare (&layers);
    // Taken before the note, to show that the stopped voice goes back to the layer's pool.
    const int free = setup.getNumFreeVoices();
    auto* voice = play (setup);
    ASSERT_NE (voice, nullptr);

    instrument.renderFrames (100, 100);
    stop (*voice);
    // Nothing has sounded yet, so there is nothing to fade: the voice ends within stop, without
    // another render.
    EXPECT_FALSE (voice->isActive());
    EXPECT_EQ (group().getNumActiveVoices(), 0);
    EXPECT_EQ (setup.getNumFreeVoices(), free);

    // Runs well past sample 480, where the sound would have begun.
    instrument.renderFrames (2048);
    EXPECT_EQ (instrument.firstSound(), -1);
}

TEST_F (LayerVoices, AStoppedVoiceFadesOverTheGroupsFadeLengthAndEnds)
{
    auto& setup = layer (constantSound());
    instrument.prepare (&layers);
    auto* voice = play (setup);
    ASSERT_NE (voice, nullptr);
    instrument.renderFrames (512);

    stop (*voice);
    EXPECT_TRUE (voice->isStopping());
    instrument.renderFrames (512);

    // The gain falls from the first sample on: k = 0 is at 479/480, k = 239 at one half (0.25
    // here) and k = 479 at zero.
    for (int k = 0; k < 480; ++k)
        ASSERT_NEAR (instrument.recordedLeft[(size_t) (512 + k)], leftLevel * (1.0f - (float) (k + 1) / 480.0f), 1.0e-5f) << k;

    EXPECT_TRUE (instrument.silentBetween (512 + 480, 1024));
    EXPECT_EQ (group().getNumActiveVoices(), 0);
    EXPECT_FALSE (voice->isActive());
}

TEST_F (LayerVoices, WhenTheSampleEndsTheVoiceFadesAndEnds)
{
    auto& setup = layer (constantSound (leftLevel, rightLevel, TobbelSound::PlayMode::shot, 1000));
    instrument.prepare (&layers);
    auto* voice = play (setup);
    ASSERT_NE (voice, nullptr);

    // The sample ends at frame 1000, inside the fourth sub-block (768 to 1023). That sub-block is
    // still mixed at full gain, and the fade starts with the next one.
    instrument.renderFrames (1024, 256);
    EXPECT_EQ (group().getNumActiveVoices(), 1);       // the end is fading
    EXPECT_TRUE (voice->isStopping());
    EXPECT_FLOAT_EQ (voice->getFadeGain(), 1.0f);      // its last sub-block was mixed at full gain

    instrument.renderFrames (512, 256);
    EXPECT_EQ (group().getNumActiveVoices(), 0);
    EXPECT_FLOAT_EQ (instrument.recordedLeft[500], leftLevel);
}

TEST_F (LayerVoices, TwoLayersOfOnePadInOneGroupBothSoundForOneNote)
{
    auto& kick = layer (constantSound (0.5f, 0.5f));
    auto& click = layer (constantSound (0.125f, 0.125f));
    instrument.prepare (&layers);
    ASSERT_EQ (kick.getVoiceGroup(), click.getVoiceGroup());

    // Both layers use trigger 9, which marks them as one note, so the second does not choke the
    // first. Their levels add up to 0.5 + 0.125 = 0.625.
    auto* a = play (kick, 60, 9);
    auto* b = play (click, 60, 9);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    instrument.renderFrames (512);
    EXPECT_FLOAT_EQ (instrument.recordedLeft[400], 0.625f);
    EXPECT_FALSE (a->isStopping());
    EXPECT_EQ (a->getReleaseCountdown(), 0);

    // The next note on the pad chokes both and sounds both again.
    play (kick, 60, 10);
    play (click, 60, 10);
    // The two choked voices are still fading, so they count beside the two new ones.
    EXPECT_EQ (group().getNumActiveVoices(), 4);
}

TEST_F (LayerVoices, APadVoiceStartsEveryAudibleLayerInThePadsGroupAndEndsWithTheLast)
{
    auto& a = layer (constantSound (0.5f, 0.5f));
    auto& b = layer (constantSound (0.25f, 0.25f));
    auto& c = layer (constantSound (0.125f, 0.125f));
    b.setMuted (true);                                  // a muted layer stays silent in a pad voice

    auto* other = new VoiceGroup();
    other->moveToList (&instrument.groups, -1, nullptr);
    // The layer's own group does not matter inside a pad voice: c sounds with the pad, and the
    // count of this other group stays at 0 below.
    c.getVoiceGroupClient().setItemDirect (other);

    auto* padGroup = new VoiceGroup();
    padGroup->moveToList (&instrument.groups, -1, nullptr);
    instrument.prepare (&layers);

    // Local to the test, so the pool finishes its voices before the fixture's layers and groups
    // are destroyed.
    PadPool pool (layers);
    auto* voice = dynamic_cast<PadVoice*> (padGroup->noteOn (36, pad, pool, 1));
    ASSERT_NE (voice, nullptr);
    // Layers a and c, since b is muted: 0.5 + 0.125 gives the 0.625 expected below.
    EXPECT_EQ (voice->getNumLayerVoices(), 2);
    EXPECT_EQ (padGroup->getNumActiveVoices(), 1);     // only the pad voice is listed
    EXPECT_EQ (other->getNumActiveVoices(), 0);
    // A pad voice borrows from the layers' own pools: a has lent one voice, while the muted b has
    // lent none.
    EXPECT_EQ (a.getNumFreeVoices(), a.getNumVoices() - 1);
    EXPECT_EQ (b.getNumFreeVoices(), b.getNumVoices());

    instrument.renderFrames (512);
    EXPECT_FLOAT_EQ (instrument.recordedLeft[400], 0.625f);

    {
        const juce::ScopedLock sl (padGroup->getLock());
        voice->stop();
    }

    // The 512 frames cover the fade of 480 samples, after which the pad voice returns its layer
    // voices and then goes back to its own pool.
    instrument.renderFrames (512);
    EXPECT_EQ (padGroup->getNumActiveVoices(), 0);
    EXPECT_EQ (voice->getNumLayerVoices(), 0);
    EXPECT_FALSE (voice->isActive());
    EXPECT_EQ (pool.getNumFreeVoices(), 4);

    for (auto* setup : { &a, &b, &c })
        EXPECT_EQ (setup->getNumFreeVoices(), setup->getNumVoices());

    // Unmuted, the layer is back with the next note.
    b.setMuted (false);
    auto* next = dynamic_cast<PadVoice*> (padGroup->noteOn (36, pad, pool, 2));
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (next->getNumLayerVoices(), 3);
    instrument.renderFrames (512);
    // Two renders of 512 came before, so index 1024 + 400 lies in the new note. All three layers
    // sound: 0.5 + 0.25 + 0.125 = 0.875.
    EXPECT_FLOAT_EQ (instrument.recordedLeft[1024 + 400], 0.875f);
}

TEST_F (LayerVoices, AResetPadVoiceHandsItsLayerVoicesBack)
{
    auto& a = layer (constantSound());
    auto& b = layer (constantSound());
    auto* padGroup = new VoiceGroup();
    padGroup->moveToList (&instrument.groups, -1, nullptr);
    instrument.prepare (&layers);

    PadPool pool (layers);
    ASSERT_NE (padGroup->noteOn (36, pad, pool, 1), nullptr);
    EXPECT_EQ (a.getNumFreeVoices(), a.getNumVoices() - 1);

    padGroup->releaseResources();                      // finishes the pad voice, which resets
    // The layer voices are free again without another render, so no fade has to run out first.
    EXPECT_EQ (a.getNumFreeVoices(), a.getNumVoices());
    EXPECT_EQ (b.getNumFreeVoices(), b.getNumVoices());
    EXPECT_EQ (pool.getNumFreeVoices(), 4);
}

TEST_F (LayerVoices, AChangedSampleLetsSoundingNotesEndAndTheNextNoteUsesAFreshVoice)
{
    auto& setup = layer (constantSound (0.5f, 0.5f));
    auto& quieter = constantSound (0.25f, 0.25f);
    instrument.prepare (&layers);
    auto* old = play (setup, 60, 1);
    ASSERT_NE (old, nullptr);
    instrument.renderFrames (256);

    setup.getProvider().setSound (&quieter, nullptr);
    pumpMessages();
    EXPECT_TRUE (old->isActive());
    EXPECT_EQ (setup.getNumFreeVoices(), setup.getNumVoices());   // the pool is all new

    // Another key and another trigger, so the new note does not choke the old one.
    auto* fresh = play (setup, 61, 2);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (fresh, old);
    instrument.renderFrames (256);
    // Index 400 lies in the second render, where both notes sound: 0.5 + 0.25.
    EXPECT_FLOAT_EQ (instrument.recordedLeft[400], 0.75f);        // the old note plays on

    stop (*old);
    // Longer than the old note's fade, so the last recorded sample holds the new sound alone.
    instrument.renderFrames (1024);
    EXPECT_FLOAT_EQ (instrument.recordedLeft.back(), 0.25f);
    EXPECT_EQ (group().getNumActiveVoices(), 1);
}

TEST_F (LayerVoices, NotesAndRenderingAllocateNothing)
{
    auto& a = layer (constantSound());
    auto& b = layer (constantSound());
    // About 120 samples of predelay (0.05 squared, at 48 kHz), so the counted notes also go
    // through the waiting part of a voice.
    a.getPredelayParameter().setValue (0.05);
    instrument.prepare (&layers);
    instrument.renderFrames (512);
    // The recording grows while allocations are counted. It reaches 512 + 40 x 256 = 10752
    // samples, well below the 65536 reserved, so the vectors themselves do not allocate.
    instrument.recordedLeft.reserve (1 << 16);
    instrument.recordedRight.reserve (1 << 16);

    long allocations = 0;

    {
        ScopedAllocationCounter counter;

        for (std::uint32_t note = 1; note <= 40; ++note)
        {
            // Eight keys in turn, 36 to 43: note 1 plays 37, note 8 plays 36 and note 9 plays 37
            // again, so keys return while the run goes on.
            const int key = 36 + (int) note % 8;
            play (a, key, note);
            play (b, key, note);
            instrument.renderFrames (256, 64);
            group().noteOff (key, note);
        }

        // Read inside the scope and checked outside it, so the test macros' own allocations are
        // not counted.
        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (group().getNumActiveVoices(), 0);
}

// Voices of one sound rendering in a row keep its lock from one to the next; a voice of another
// sound, one that ends and one whose effects take their own locks each let it go first, so the
// order of the locks holds and nothing stays held after the group's render.
TEST_F (LayerVoices, VoicesOfOneSoundInARowKeepItsLockAndTheGroupLeavesNothingHeld)
{
    auto& looped = layer (constantSound (0.125f, 0.0625f));
    auto& shortShot = layer (constantSound (0.25f, 0.125f, TobbelSound::PlayMode::shot, 300));
    instrument.prepare (&layers);
    // The violations are compared with the count before the notes, so earlier ones do not fail
    // this test.
    const int violations = tarq::core::lockranks::getViolationCount();

    for (int key : { 60, 61, 62 })
        ASSERT_NE (play (looped, key, (std::uint32_t) key), nullptr);

    // Placed between voices of the looped sound, so the group has to change from one sound's lock
    // to the other's and back within a sub-block.
    ASSERT_NE (play (shortShot, 63, 63), nullptr);
    ASSERT_NE (play (looped, 64, 64), nullptr);

    instrument.renderFrames (512, 256);

    // Four looped voices and the one-shot: 0.5 + 0.25 = 0.75. The one-shot has 300 frames, so at
    // index 400 the four looped voices are left with 0.5.
    EXPECT_FLOAT_EQ (instrument.recordedLeft[100], 4 * 0.125f + 0.25f);
    EXPECT_FLOAT_EQ (instrument.recordedLeft[400], 4 * 0.125f);      // the one-shot ended
    EXPECT_FALSE (group().getSoundLockRun().isHolding());
    EXPECT_EQ (tarq::core::lockranks::getNumHeldLocks(), 0);
    EXPECT_EQ (tarq::core::lockranks::getViolationCount(), violations);
}

TEST (SoundLockRun, KeepsOneLockUntilAnotherIsAskedForOrItIsReleased)
{
    juce::CriticalSection a, b;
    tarq::sampler::dsp::SoundLockRun run;

    auto takenElsewhere = [] (juce::CriticalSection& lock)
    {
        bool taken = false;
        // Tried from another thread because a CriticalSection is re-entrant: the thread that holds
        // it could enter again, and the lock would look free.
        std::thread other ([&] { if (lock.tryEnter()) { taken = true; lock.exit(); } });
        other.join();
        return taken;
    };

    EXPECT_TRUE (run.hold (a));
    EXPECT_TRUE (run.hold (a));                 // kept, not entered twice
    EXPECT_FALSE (takenElsewhere (a));

    EXPECT_TRUE (run.hold (b));                 // a let go first
    // Also shows that the second hold of a did not enter it again: one exit would then have left
    // it taken.
    EXPECT_TRUE (takenElsewhere (a));
    EXPECT_FALSE (takenElsewhere (b));

    run.release();
    EXPECT_FALSE (run.isHolding());
    EXPECT_TRUE (takenElsewhere (b));

    // A lock that another thread holds is not held, and the one before is let go all the same.
    EXPECT_TRUE (run.hold (a));
    juce::WaitableEvent entered, done;
    std::thread holder ([&] { const juce::ScopedLock sl (b); entered.signal(); done.wait(); });
    // Waits until the other thread really owns b. It keeps b until done is signalled, so the next
    // hold has to fail.
    entered.wait();
    // The hold returns false instead of waiting. If it waited, done would never be signalled and
    // the test would hang.
    EXPECT_FALSE (run.hold (b));
    EXPECT_FALSE (run.isHolding());
    EXPECT_TRUE (takenElsewhere (a));
    // Must come before the join, since the thread ends only after this signal.
    done.signal();
    holder.join();
}
