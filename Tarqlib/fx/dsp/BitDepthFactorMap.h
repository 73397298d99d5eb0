// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

namespace tarq::fx
{

/** The grid factors of the bitcrusher, one table for the whole process: entry i is
    2^(1 + 23 i / 5119), the steps per unit of a bit depth of 1 + 23 i / 5119 bits, from 2
    (1 bit) to 2^24 (24 bits).

    Threading: getInstance() makes the table on first use, once, under a lock (any thread);
    after that the table is read-only and read without locks. */
class BitDepthFactorMap
{
public:
    static constexpr int numEntries = 5120;

    /** The process-wide table. Lives until the process ends, so no user can outlive it. */
    static const BitDepthFactorMap& getInstance();

    /** How many times a table was built in this process (once). */
    static int getNumBuilds() noexcept;

    /** The index scale, the number of entries minus one, in single precision. */
    static constexpr float indexScale = (float) (numEntries - 1);

    double getEntry (int index) const noexcept          { return table[(std::size_t) index]; }

    /** The factor for a depth of 0 (1 bit) to 1 (24 bits), interpolated linearly between
        neighbouring entries; depths outside 0..1 are clamped, so modulation that overshoots
        never wraps around to a coarse grid. [audio thread] */
    double getFactor (double depth) const noexcept;

private:
    BitDepthFactorMap();

    std::array<double, numEntries> table;
};

} // namespace tarq::fx
