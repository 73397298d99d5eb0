// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LockRanks.h"

namespace tarq::core::lockranks
{

/** Whether the calling thread holds a lock of this rank, as the debug builds record it (see
    LockRanks.h); false in builds that do not check the order. [any thread]; allocates nothing. */
bool holdsRank (LockRank rank) noexcept;

/** How often the calling thread has taken a lock of this rank that it did not hold already (a
    re-entry does not count), as the debug builds record it; 0 in builds that do not check.
    [any thread]; allocates nothing. */
long getNumTakes (LockRank rank) noexcept;

} // namespace tarq::core::lockranks
