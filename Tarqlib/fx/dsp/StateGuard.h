// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <cmath>

namespace tarq::fx
{

/** Keeps a bad input sample from poisoning recursive state for good: effects check their
    state once per block and put it back to its start values when a NaN or an infinity got
    in, so the next finite block sounds again. [audio thread] */
namespace stateguard
{

/** Whether every double of the pairs is finite. */
inline bool isFinite (const routing::SSE2Frame* pairs, int numPairs) noexcept
{
    for (int i = 0; i < numPairs; ++i)
        if (! std::isfinite (pairs[i].right) || ! std::isfinite (pairs[i].left))
            return false;

    return true;
}

/** Sets the pairs to start when any of them is not finite; answers whether it did. */
inline bool resetIfNotFinite (routing::SSE2Frame* pairs, int numPairs, routing::SSE2Frame start = {}) noexcept
{
    if (isFinite (pairs, numPairs))
        return false;

    for (int i = 0; i < numPairs; ++i)
        pairs[i] = start;

    return true;
}

} // namespace stateguard

} // namespace tarq::fx
