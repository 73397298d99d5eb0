// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/VoiceGroup.h"

#include "support/RealTimeCounters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarq::sampler;
using tarq::sampler::dsp::SamplerTransport;
using tarq::sampler::dsp::Voice;

namespace
{
    // Raised by the constructor and lowered by the destructor, so a test can see when a pool
    // really deletes voices. The fixture's own pool already accounts for 8, so tests compare with
    // a value taken at their start.
    int liveVoices = 0;

    /** A voice that keeps count of what it is told: it waits its predelay, sounds until it is
        stopped, then fades for its group's fade length and ends. */
    class CountingVoice : public Voice
    {
    public:
        explicit CountingVoice (int predelaySamples) : predelay (predelaySamples)  { ++liveVoices; }
        ~CountingVoice() override                                               { --liveVoices; }

        bool isActive() const noexcept override     { return key >= 0; }

        bool render (int numSamples, int, const SamplerTransport&, bool) noexcept override
        {
            ++renders;

            // A block that begins inside the predelay is spent on it whole. With 480 samples left,
            // blocks of 256 leave 224 and then 0; the 32 samples over are not carried on.
            if (predelayRemaining > 0)
            {
                predelayRemaining = juce::jmax (0, predelayRemaining - numSamples);
                return false;
            }

            if (fadeLeft > 0)
            {
                fadeLeft -= numSamples;

                // The fade is counted in whole blocks: 480 - 256 leaves 224, and the next block
                // takes it to -32, so the voice ends there. True is returned only for the block
                // that ends the voice.
                if (fadeLeft <= 0)
                {
                    finish();
                    return true;
                }
            }

            return false;
        }

        void release (int delaySamples) noexcept override
        {
            ++releases;
            releaseDelay = delaySamples;
        }

        void stop() noexcept override
        {
            ++stops;

            // Nothing has sounded yet during the predelay, so there is nothing to fade and the
            // voice ends inside this call, without waiting for a render.
            if (predelayRemaining != 0)
            {
                finish();
                return;
            }

            // A second stop during a fade leaves the countdown alone. As the group's length is at
            // least 1, a voice stopped here reports isStopping() at once.
            if (fadeLeft == 0)
                fadeLeft = group->getCrossfadeLength();
        }

        void reset() noexcept override
        {
            fadeLeft = 0;
            predelayTotal = predelayRemaining = 0;
            ++resets;
        }

        bool isStopping() const noexcept override   { return fadeLeft > 0; }

        void start (const PlayParameters&) noexcept override
        {
            ++starts;
            // These counts are per note, so a reused voice begins again from 0, while renders,
            // starts and resets run on through its reuse.
            releases = stops = 0;
            releaseDelay = -1;
            predelayTotal = predelayRemaining = predelay;
        }

        int predelay;
        int fadeLeft = 0;
        int renders = 0, releases = 0, stops = 0, starts = 0, resets = 0;
        // Stays -1 until a release, because 0 is a real delay: the one a voice without predelay is
        // given.
        int releaseDelay = -1;
    };

    class CountingPool : public dsp::VoiceSource
    {
    public:
        explicit CountingPool (int numWanted = 8, int predelaySamples = 0)
            : wanted (numWanted), predelay (predelaySamples)
        {
            ensureVoiceCount();
        }

        // Ends voices that a group still plays before the pool goes. Tests with a local pool
        // depend on this, because the fixture's group outlives it.
        ~CountingPool() override                    { finishAllVoices(); }

        std::unique_ptr<Voice> createVoice() override   { return std::make_unique<CountingVoice> (predelay); }
        int getWantedVoiceCount() const override        { return wanted; }

        int wanted, predelay;
    };

    // The cast is unchecked and holds because the pools here create nothing but CountingVoice.
    // Null stays null, so a refused note can be passed through.
    CountingVoice* counting (Voice* voice)       { return static_cast<CountingVoice*> (voice); }

    // Gives each test a prepared group and a pool of 8 voices without predelay. The pool is
    // declared before the group so that the group is destroyed first, while the voices it may
    // refer to still exist.
    class VoiceGroupTest : public ::testing::Test
    {
    protected:
        VoiceGroupTest()
        {
            // At 48000 Hz the default choke time of 0.01 s makes a fade of 480 samples, so a
            // stopped voice needs two blocks of 256 to end.
            group.prepareToPlay (48000.0, 256);
        }

        ~VoiceGroupTest() override
        {
            group.releaseResources();
        }

        // The trigger stands for one note event: calls that share it are layers of one note, and a
        // new number on a held key is a new note that chokes the old one.
        CountingVoice* play (int key, std::uint32_t trigger, CountingPool& from)
        {
            return counting (group.noteOn (key, parameters, from, trigger));
        }

        CountingVoice* play (int key, std::uint32_t trigger)     { return play (key, trigger, pool); }

        void render (int numSamples)
        {
            group.render (numSamples, 0, transport, true);
        }

        PlayParameters parameters;
        SamplerTransport transport;
        CountingPool pool;
        VoiceGroup group;
    };
}

TEST_F (VoiceGroupTest, TheFadeLengthFollowsChokeTimeAndTheRateAndIsNeverBelowOneSample)
{
    VoiceGroup fresh;
    fresh.recalculate (nullptr);
    EXPECT_EQ (fresh.getCrossfadeLength(), 1);          // no rate yet
    EXPECT_EQ (fresh.getChokeTimeParameter().getName(), "chktime");
    EXPECT_DOUBLE_EQ (fresh.getChokeTimeParameter().getValue(), 0.01);

    EXPECT_EQ (group.getCrossfadeLength(), 480);
    EXPECT_FLOAT_EQ (group.getCrossfadeStep(), 1.0f / 480.0f);

    // A time of 0 would give 0 samples and a step of 1/0; with the floor of 1 the fade is over in
    // a single full step.
    group.getChokeTimeParameter().setValue (0.0);
    EXPECT_EQ (group.getCrossfadeLength(), 1);
    EXPECT_FLOAT_EQ (group.getCrossfadeStep(), 1.0f);

    group.getChokeTimeParameter().setValue (0.5);
    EXPECT_EQ (group.getCrossfadeLength(), 24000);
}

TEST_F (VoiceGroupTest, ANewGroupKeepsSixtyFourVoicesAndSoundsOnlyOncePrepared)
{
    VoiceGroup fresh;
    EXPECT_EQ (fresh.getName(), "voicegroup");
    EXPECT_EQ (fresh.getStoredVoiceCount(), 64);
    // The stored count and the working limit are separate: the limit stays 0 until prepareToPlay()
    // brings in the stored 64, and until then a note gets null.
    EXPECT_EQ (fresh.getVoiceLimit(), 0);
    EXPECT_EQ (fresh.noteOn (60, parameters, pool, 1), nullptr);

    fresh.prepareToPlay (48000.0, 256);
    EXPECT_EQ (fresh.getVoiceLimit(), 64);
    EXPECT_NE (fresh.noteOn (60, parameters, pool, 1), nullptr);
    fresh.releaseResources();
}

TEST_F (VoiceGroupTest, AtALimitOfTwoTheThirdNoteStopsTheOldestWhichLeavesWhenItsFadeEnds)
{
    group.setVoiceLimit (2);
    auto* first = play (60, 1);
    auto* second = play (61, 2);
    EXPECT_FALSE (first->isStopping());

    auto* third = play (62, 3);
    ASSERT_NE (third, nullptr);
    EXPECT_TRUE (first->isStopping());
    EXPECT_FALSE (second->isStopping());
    EXPECT_FALSE (third->isStopping());
    EXPECT_EQ (group.getNumActiveVoices(), 3);      // the stolen voice fades

    render (256);
    EXPECT_EQ (group.getNumActiveVoices(), 3);
    render (256);                                   // 480 samples of fade are over
    EXPECT_EQ (group.getNumActiveVoices(), 2);
    EXPECT_FALSE (first->isActive());
    EXPECT_EQ (group.getActiveVoices().getFirst(), second);
}

TEST_F (VoiceGroupTest, VoicesThatAlreadyFadeCountTowardsTheSurplusAndNoOtherIsStopped)
{
    group.setVoiceLimit (2);
    auto* first = play (60, 1);
    auto* second = play (61, 2);

    {
        const juce::ScopedLock sl (group.getLock());
        first->stop();
        second->stop();
    }

    // The third note makes a surplus of 3 - 2 = 1 and the fourth 4 - 2 = 2. Two voices already
    // fade, which covers both cases, so neither note stops another.
    auto* third = play (62, 3);
    auto* fourth = play (63, 4);
    EXPECT_EQ (first->stops, 1);
    EXPECT_EQ (second->stops, 1);
    EXPECT_FALSE (third->isStopping());
    EXPECT_FALSE (fourth->isStopping());
    EXPECT_EQ (group.getNumActiveVoices(), 4);
}

TEST_F (VoiceGroupTest, ALoweredLimitTakesEffectAtTheNextStart)
{
    for (int key = 0; key < 4; ++key)
        play (key, (std::uint32_t) key + 1);

    group.setVoiceLimit (2);
    EXPECT_EQ (group.getVoiceLimit(), 2);

    for (auto* voice : group.getActiveVoices())
        EXPECT_FALSE (voice->isStopping());

    // Five voices against a limit of 2 leave a surplus of 3, and the three oldest are stopped. The
    // list is in order of start, so they sit at indices 0 to 2.
    play (10, 10);
    const auto voices = group.getActiveVoices();
    EXPECT_TRUE (voices[0]->isStopping());
    EXPECT_TRUE (voices[1]->isStopping());
    EXPECT_TRUE (voices[2]->isStopping());
    EXPECT_FALSE (voices[3]->isStopping());
    EXPECT_FALSE (voices[4]->isStopping());
}

TEST_F (VoiceGroupTest, ASecondNoteOnAKeyReleasesTheHeldVoiceWithThePartOfItsPredelayThatPassed)
{
    CountingPool delayed (8, 480);
    auto* first = play (60, 1, delayed);
    render (100);
    EXPECT_EQ (first->predelayRemaining, 380);

    // The delay handed to release() is the part of the predelay that has passed: 480 - 380 = 100.
    auto* second = play (60, 2, delayed);
    EXPECT_EQ (first->releases, 1);
    EXPECT_EQ (first->releaseDelay, 100);
    EXPECT_FALSE (first->isStopping());             // it sounds through its release
    EXPECT_EQ (second->releases, 0);
    EXPECT_EQ (group.getVoiceForKey (60), second);
    EXPECT_EQ (group.getNumActiveVoices(), 2);
}

TEST_F (VoiceGroupTest, VoicesOfOneNoteEventDoNotChokeEachOther)
{
    // Two layers of one pad share the group: one note starts a voice of each.
    CountingPool otherLayer;
    auto* a = play (60, 7);
    auto* b = play (60, 7, otherLayer);
    EXPECT_EQ (a->releases, 0);
    EXPECT_EQ (b->releases, 0);

    group.noteOff (60, 7);
    EXPECT_EQ (a->releases, 1);
    EXPECT_EQ (b->releases, 1);
    EXPECT_EQ (a->releaseDelay, 0);
    EXPECT_EQ (group.getVoiceForKey (60), nullptr);
}

TEST_F (VoiceGroupTest, ANoteOffReleasesOnlyTheVoicesOfItsOwnEventAndNoVoiceTwice)
{
    auto* first = play (60, 1);
    auto* second = play (60, 2);
    EXPECT_EQ (first->releases, 1);                 // choked

    // Event 1 matches the first voice alone, and that one was released by the choke, so no count
    // moves and the second voice keeps the key.
    group.noteOff (60, 1);                          // the first note's late note-off
    EXPECT_EQ (first->releases, 1);
    EXPECT_EQ (second->releases, 0);
    EXPECT_EQ (group.getVoiceForKey (60), second);

    group.noteOff (60, 2);
    EXPECT_EQ (second->releases, 1);
    EXPECT_EQ (group.getVoiceForKey (60), nullptr);

    // A note after the note-off chokes nothing: the key is free.
    auto* third = play (60, 3);
    EXPECT_EQ (second->releases, 1);
    EXPECT_EQ (third->releases, 0);
}

TEST_F (VoiceGroupTest, AStopInsideThePredelayEndsTheVoiceAtOnceAndItReturnsToItsPool)
{
    CountingPool delayed (2, 480);
    auto* voice = play (60, 1, delayed);
    EXPECT_EQ (delayed.getNumFreeVoices(), 1);
    render (100);

    {
        // stop() is called directly here and takes the voice out of the group's list at once, so
        // the group's lock is held around it.
        const juce::ScopedLock sl (group.getLock());
        voice->stop();
    }

    EXPECT_FALSE (voice->isActive());
    EXPECT_EQ (group.getNumActiveVoices(), 0);
    EXPECT_EQ (group.getVoiceForKey (60), nullptr);
    EXPECT_EQ (delayed.getNumFreeVoices(), 2);
}

TEST_F (VoiceGroupTest, AFinishedVoiceGoesBackToItsPoolAndServesTheNextNoteWithoutAllocating)
{
    // One voice against a group limit of 64: the second note is refused by the empty pool, not by
    // the limit.
    CountingPool one (1);
    Voice* first = nullptr;
    Voice* again = nullptr;
    Voice* none = nullptr;
    long allocations = 0;

    {
        // Results are kept in locals and checked after this scope, so that nothing the test macros
        // allocate is counted.
        tarq::test::ScopedAllocationCounter counter;
        first = group.noteOn (60, parameters, one, 1);
        none = group.noteOn (61, parameters, one, 2);   // the pool has nothing free

        {
            const juce::ScopedLock sl (group.getLock());
            first->stop();
        }

        render (256);
        render (256);
        again = group.noteOn (62, parameters, one, 3);
        render (256);
        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (one.getMissedNoteCount(), 1);
    EXPECT_EQ (again, first);
    EXPECT_EQ (again->key, 62);
    EXPECT_EQ (one.getNumVoices(), 1);
}

TEST_F (VoiceGroupTest, ReleasingResourcesEndsEveryVoiceUntilTheNextPreparation)
{
    play (60, 1);
    play (61, 2);
    // Set before the release to show that the stored 5 survives it while the working limit drops
    // to 0; the next preparation takes it up again.
    group.setVoiceLimit (5);
    group.releaseResources();

    EXPECT_EQ (group.getNumActiveVoices(), 0);
    EXPECT_EQ (group.getVoiceLimit(), 0);
    EXPECT_EQ (group.getStoredVoiceCount(), 5);
    EXPECT_EQ (group.getVoiceForKey (60), nullptr);
    EXPECT_EQ (pool.getNumFreeVoices(), pool.getNumVoices());
    EXPECT_EQ (play (62, 3), nullptr);

    group.prepareToPlay (48000.0, 256);
    EXPECT_EQ (group.getVoiceLimit(), 5);
    EXPECT_NE (play (62, 3), nullptr);
}

TEST_F (VoiceGroupTest, ReleasingAllVoicesLetsSoundingOnesPlayToTheirEndAndDeletesThemAfterwards)
{
    const int before = liveVoices;
    auto* sounding = play (60, 1);
    EXPECT_EQ (pool.getNumVoices(), 8);

    // Of 8 voices, 7 are free and deleted here, and the sounding one becomes an orphan that the
    // pool no longer counts. Refilling makes 8 more, hence before - 7 + 8 = before + 1 until the
    // orphan goes.
    pool.releaseAllVoices();
    EXPECT_EQ (pool.getNumVoices(), 0);
    EXPECT_EQ (liveVoices, before - 7);             // the free ones went at once
    EXPECT_TRUE (sounding->isActive());

    pool.ensureVoiceCount();                        // fresh voices for the next notes
    EXPECT_EQ (pool.getNumVoices(), 8);
    auto* next = play (61, 2);
    EXPECT_NE (next, sounding);

    {
        const juce::ScopedLock sl (group.getLock());
        sounding->stop();
    }

    render (256);
    render (256);                                   // the old voice ended; it is not reused
    EXPECT_EQ (group.getNumActiveVoices(), 1);
    EXPECT_EQ (pool.getNumFreeVoices(), 7);
    EXPECT_EQ (liveVoices, before + 1);

    pool.ensureVoiceCount();                        // the ended orphan is deleted here
    EXPECT_EQ (liveVoices, before);
}

TEST_F (VoiceGroupTest, FinishingAllVoicesEndsSoundingOnesAtOnce)
{
    {
        CountingPool doomed (4);
        play (60, 1, doomed);
        play (61, 2, doomed);
        EXPECT_EQ (group.getNumActiveVoices(), 2);
    }

    EXPECT_EQ (group.getNumActiveVoices(), 0);
    EXPECT_EQ (group.getVoiceForKey (60), nullptr);
}

TEST_F (VoiceGroupTest, NotesWhileAnEditHoldsTheGroupDoNotSoundAndAreCounted)
{
    Voice* voice = nullptr;

    {
        tarq::test::LockHeldElsewhere edit (group.getLock());
        voice = group.noteOn (60, parameters, pool, 1);
        render (64);
    }

    EXPECT_EQ (voice, nullptr);
    // Neither call waits for the lock; each gives up and is counted, so one note and one render
    // make 2. No voice has left the pool.
    EXPECT_EQ (group.getSkippedCount(), 2);
    EXPECT_EQ (pool.getNumFreeVoices(), 8);
}

TEST_F (VoiceGroupTest, TheXmlKeepsTheVoiceCountAndChokeTime)
{
    group.setVoiceLimit (5);
    group.getChokeTimeParameter().setValue (0.2);
    group.setName ("hats", true);

    juce::XmlElement parent ("groups");
    group.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->getTagName().equalsIgnoreCase ("VoiceGroup"));
    EXPECT_TRUE (element->getStringAttribute ("type").equalsIgnoreCase ("VoiceGroup"));
    EXPECT_EQ (element->getIntAttribute ("voices"), 5);

    VoiceGroup restored;
    restored.readXmlAttributes (*element, 0, nullptr);
    EXPECT_EQ (restored.getStoredVoiceCount(), 5);
    EXPECT_DOUBLE_EQ (restored.getChokeTimeParameter().getValue(), 0.2);
    EXPECT_EQ (restored.getName(), "hats");

    // Without the attribute the count is read as 8, not as the 64 a new group starts with.
    element->removeAttribute ("voices");
    VoiceGroup older;
    older.readXmlAttributes (*element, 0, nullptr);
    EXPECT_EQ (older.getStoredVoiceCount(), 8);
}

TEST_F (VoiceGroupTest, TheListAlwaysHoldsAGroup)
{
    tarq::sampler::VoiceGroups list;
    EXPECT_EQ (list.getMinimumItems(), 1);
    list.ensureMinimumItems();
    ASSERT_EQ (list.getTypedItems().size(), 1);
    EXPECT_EQ (list.getTypedItems().getFirst()->getName(), "voicegroup");
}
