// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/modulation/ModulationBuffer.h"

#include <gtest/gtest.h>

using tarq::modulation::ModulationBuffer;

TEST (ModulationBuffer, StorageOnlyGrows)
{
    ModulationBuffer buffer;
    EXPECT_EQ (buffer.getNumSamples(), 0);
    EXPECT_EQ (buffer.getLastIndex(), -1.0f);

    struct Case { int size; int expectSamples; int expectCapacity; };

    for (auto c : { Case { 512, 512, 512 }, Case { 256, 256, 512 }, Case { 0, 0, 512 },
                    Case { 1000, 1000, 1000 }, Case { -3, 0, 1000 } })
    {
        SCOPED_TRACE (c.size);
        buffer.setSize (c.size);
        EXPECT_EQ (buffer.getNumSamples(), c.expectSamples);
        EXPECT_EQ (buffer.getCapacity(), c.expectCapacity);
        EXPECT_EQ (buffer.getLastIndex(), (float) (c.expectSamples - 1));
    }
}

TEST (ModulationBuffer, ShrinkingKeepsTheSameStorage)
{
    ModulationBuffer buffer;
    buffer.setSize (512);
    auto* storage = buffer.getData();
    buffer.fill (0.25);

    buffer.setSize (100);
    EXPECT_EQ (buffer.getData(), storage);
    EXPECT_EQ (buffer.getData()[99], 0.25);

    buffer.release();
    EXPECT_TRUE (buffer.isEmpty());
    EXPECT_EQ (buffer.getLastIndex(), -1.0f);
    EXPECT_EQ (buffer.getCapacity(), 512);
}
