// SPDX-License-Identifier: GPL-3.0-or-later
// The audio side of modulation never waits for a connection that is being changed, and the
// message side only swaps under the nodes' locks: it neither allocates nor frees there.

#include "ModulationTestRig.h"

#include "support/RealTimeCounters.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

TEST (ModulationThreads, AFillWhileTheTargetIsBeingChangedGivesItsPlainValueAtOnce)
{
    ModulationRig rig;
    rig.connect (rig.cutoff);
    rig.lfo->render (std::vector<double> (64, 0.5));
    ASSERT_DOUBLE_EQ (ModulationRig::fill (rig.cutoff, 64)[10], 0.75);

    std::vector<double> values;

    {
        const LockHeldElsewhere change (rig.cutoff.getLock());
        values = ModulationRig::fill (rig.cutoff, 64);
        EXPECT_TRUE (change.isHeld());
    }

    EXPECT_EQ (values[10], 0.25);
    EXPECT_EQ (values[63], 0.25);
    EXPECT_GE (modulation::ModulationFill::getSkippedFillCount(), 1);
    EXPECT_DOUBLE_EQ (ModulationRig::fill (rig.cutoff, 64)[10], 0.75);
}

TEST (ModulationThreads, ASourceWhoseConnectionsAreBeingChangedDoesNotWaitToStepThem)
{
    ModulationRig rig;
    auto* connection = rig.connect (rig.cutoff);
    connection->getSpeedParameter().setValue (0.5);     // smoothed: the step writes its values
    rig.lfo->render (std::vector<double> (64, 0.5));

    {
        const LockHeldElsewhere change (rig.lfo->getLock());
        rig.lfo->render (std::vector<double> (64, 1.0));
        EXPECT_TRUE (change.isHeld());
    }

    EXPECT_EQ (rig.lfo->getSkippedStepCount(), 1);
}

TEST (ModulationThreads, ConnectingAndDisconnectingOnlySwapUnderTheLocksOfBothEnds)
{
    ModulationRig rig;

    // Each end's lock is watched in turn: nothing is made or freed while it is held.
    for (auto* watched : { &rig.lfo->getLock(), &rig.cutoff.getLock() })
    {
        const ScopedAllocationsUnderLock underLock (watched);

        for (int i = 0; i < 4; ++i)
        {
            auto* connection = rig.connect (rig.cutoff);
            ASSERT_NE (connection, nullptr);
            connection->getSpeedParameter().setValue (i % 2 == 0 ? 0.5 : 1.0);
            connection->setPolyphonic (i % 2 == 0);
            connection->prepareToPlay (44100.0, 512 + 64 * i);
            rig.cutoff.removeAllConnections (nullptr);
        }

        rig.prepare (44100.0, 2048);
        EXPECT_EQ (underLock.getCount(), 0);
    }
}

// A target that nothing modulates per sample is filled with its plain value without its lock:
// an edit holding the lock does not even make its fill a skipped one.
TEST (ModulationThreads, AnUnmodulatedTargetIsFilledWithoutTryingItsLock)
{
    ModulationRig rig;
    rig.lfo->render (std::vector<double> (64, 0.5));
    EXPECT_FALSE (rig.cutoff.mayHaveSampleConnections());

    auto fillWhileHeld = [&rig] (std::vector<double>& values)
    {
        const LockHeldElsewhere change (rig.cutoff.getLock());
        const int skippedBefore = modulation::ModulationFill::getSkippedFillCount();
        values = ModulationRig::fill (rig.cutoff, 64);
        return modulation::ModulationFill::getSkippedFillCount() - skippedBefore;
    };

    std::vector<double> values;
    EXPECT_EQ (fillWhileHeld (values), 0);
    EXPECT_EQ (values[10], 0.25);

    rig.connect (rig.cutoff);
    EXPECT_TRUE (rig.cutoff.mayHaveSampleConnections());
    EXPECT_EQ (fillWhileHeld (values), 1);              // modulated: the fill tries the lock
    EXPECT_DOUBLE_EQ (ModulationRig::fill (rig.cutoff, 64)[10], 0.75);

    rig.cutoff.removeAllConnections (nullptr);
    EXPECT_FALSE (rig.cutoff.mayHaveSampleConnections());
    EXPECT_EQ (fillWhileHeld (values), 0);
    EXPECT_EQ (values[10], 0.25);
}
