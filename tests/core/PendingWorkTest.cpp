// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/core/StepWhileMoving.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace juce
{
    // Written out by hand so the test can call JUCE's own definition; name and parameter must
    // match it, or the link fails.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using tarq::core::PendingWork;

namespace
{
    struct Counting : public PendingWork::Client
    {
        Counting()                              { PendingWork::addClient (this); }
        ~Counting() override                    { PendingWork::removeClient (this); }
        // The count goes up before the hook runs, so a hook sees its own delivery counted. Calling
        // an empty std::function throws, hence the check.
        void deliverPendingWork() override      { ++deliveries; if (onDelivery) onDelivery(); }

        int deliveries = 0;
        std::function<void()> onDelivery;
    };
}

TEST (PendingWork, ARequestFromAnotherThreadWakesTheSleepingLoopAndReachesEveryClient)
{
    // Pumped before the clients exist, so a delivery left over from earlier work cannot reach them
    // and spoil the exact counts below.
    tarq::test::pumpMessages (50);
    Counting first, second;
    // A failed ASSERT returns from the test, so it stands before the threads start: destroying a
    // joinable std::thread would end the whole program.
    ASSERT_TRUE (PendingWork::isWakingTheLoop());

    // The loop sleeps until something arrives; only the request comes (a safety message would
    // end the wait if it never did).
    std::atomic<bool> safetyNeeded { false };
    // The 30 ms give the loop below time to fall asleep first, so the request has to wake it.
    std::thread audio ([] { juce::Thread::sleep (30); PendingWork::request(); });
    std::thread safety ([&safetyNeeded]
    {
        juce::Thread::sleep (5000);
        juce::MessageManager::callAsync ([&safetyNeeded] { safetyNeeded = true; });
    });

    // With false the call blocks while the queue is empty, and the two conditions are looked at
    // again only after it returns. A request that posted nothing would therefore leave it sleeping
    // until the safety message.
    while (first.deliveries == 0 && ! safetyNeeded)
        juce::dispatchNextMessageOnSystemQueue (false);

    audio.join();
    EXPECT_FALSE (safetyNeeded.load());
    EXPECT_EQ (first.deliveries, 1);
    EXPECT_EQ (second.deliveries, 1);
    EXPECT_FALSE (PendingWork::isPending());

    // This thread sleeps its full five seconds even on success. The pump after the join then runs
    // its posted lambda while safetyNeeded, which it writes by reference, still exists.
    safety.join();
    tarq::test::pumpMessages (20);
}

TEST (PendingWork, RequestsMadeTogetherAreOneDeliveryAndNothingIsDeliveredUnasked)
{
    Counting client;
    tarq::test::pumpMessages (100);
    // Later counts are measured from here, after pumping, so earlier requests do not matter.
    const int before = client.deliveries;

    // Nothing asked: nothing delivered.
    tarq::test::pumpMessages (100);
    EXPECT_EQ (client.deliveries, before);

    // No message is pumped between these calls, so the hundred requests are still waiting together
    // when the loop next runs.
    for (int i = 0; i < 100; ++i)
        PendingWork::request();

    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return client.deliveries > before; }));
    // Pumping on after the first delivery gives a surplus second one time to show up.
    tarq::test::pumpMessages (100);
    EXPECT_EQ (client.deliveries, before + 1);

    // Asked again at once: delivered too (gathered for the end of the interval).
    PendingWork::request();
    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return client.deliveries == before + 2; }));
    // The request was already served by the pump, so delivering by hand must find nothing pending
    // and leave the count alone.
    PendingWork::deliverNow();
    EXPECT_EQ (client.deliveries, before + 2);
}

TEST (PendingWork, AClientThatGoesDuringADeliveryIsNotToldAndOneThatComesWaitsForTheNext)
{
    // Registered ahead of the leaving client, because its hook has to run first and destroy the
    // other before that one's turn.
    Counting staying;
    auto leaving = std::make_unique<Counting>();
    std::unique_ptr<Counting> coming;
    bool leavingTold = false;
    leaving->onDelivery = [&leavingTold] { leavingTold = true; };
    staying.onDelivery = [&leaving, &coming]
    {
        leaving.reset();

        // The hook runs again in the second round, where resetting an empty pointer does nothing;
        // without this check the newcomer would be replaced and its count lost.
        if (coming == nullptr)
            coming = std::make_unique<Counting>();
    };
    tarq::test::pumpMessages (50);

    PendingWork::request();
    // The results are checked with no pumping in between, so the delivery has to be finished when
    // this call returns.
    PendingWork::deliverNow();
    EXPECT_EQ (leaving, nullptr);
    EXPECT_FALSE (leavingTold);
    EXPECT_EQ (staying.deliveries, 1);
    ASSERT_NE (coming, nullptr);
    EXPECT_EQ (coming->deliveries, 0);

    PendingWork::request();
    PendingWork::deliverNow();
    EXPECT_EQ (staying.deliveries, 2);
    EXPECT_EQ (coming->deliveries, 1);
}

TEST (StepWhileMoving, StepsUntilAStepChangesNothingAndAWakeFromAnotherThreadStartsItAgain)
{
    // Atomic because another thread changes it while the step reads it; the plain ints are not
    // touched by that thread.
    std::atomic<int> input { 3 };
    int state = 0, steps = 0;
    tarq::core::StepWhileMoving stepping ([&]
    {
        ++steps;

        if (state == input.load())
            return false;

        ++state;
        return true;
    }, 5);

    EXPECT_TRUE (stepping.isStepping());
    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return ! stepping.isStepping(); }));
    EXPECT_EQ (state, 3);
    // From 0 to 3 takes three steps that change something, and one more that finds nothing to do
    // and returns false.
    const int stepsAtRest = steps;
    tarq::test::pumpMessages (50);
    EXPECT_EQ (steps, stepsAtRest);

    std::thread audio ([&] { input = 5; stepping.wake(); stepping.wake(); });
    audio.join();
    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return state == 5 && ! stepping.isStepping(); }));
    // Going from 3 to 5 is two changing steps plus the one that ends the run, so the second wake
    // must not add a step.
    EXPECT_EQ (steps, stepsAtRest + 3);

    // Woken while it steps, it goes on as before.
    input = 6;
    stepping.wake();
    EXPECT_TRUE (tarq::test::pumpMessagesUntil ([&] { return state == 6 && ! stepping.isStepping(); }));
}
