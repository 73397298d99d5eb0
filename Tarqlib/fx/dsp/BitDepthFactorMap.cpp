// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitDepthFactorMap.h"

#include <atomic>
#include <cmath>

namespace tarq::fx
{

namespace
{
    std::atomic<int> builds { 0 };
}

BitDepthFactorMap::BitDepthFactorMap()
{
    for (int i = 0; i < numEntries; ++i)
        table[(size_t) i] = std::pow (2.0, 1.0 + 23.0 * i / (numEntries - 1));

    ++builds;
}

const BitDepthFactorMap& BitDepthFactorMap::getInstance()
{
    // Built on first use; the language makes other threads wait for it.
    static const BitDepthFactorMap instance;
    return instance;
}

int BitDepthFactorMap::getNumBuilds() noexcept
{
    return builds.load();
}

double BitDepthFactorMap::getFactor (double depth) const noexcept
{
    // Not (depth > 0) catches NaN as well.
    const double b = ! (depth > 0.0) ? 0.0 : (depth > 1.0 ? 1.0 : depth);
    const double x = (double) indexScale * b;
    const int i = (int) x;
    const double t = x - i;
    const double upper = table[(size_t) ((i + 1) % numEntries)];
    return (1.0 - t) * table[(size_t) i] + t * upper;
}

} // namespace tarq::fx
