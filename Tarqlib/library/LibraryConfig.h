// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::library::config
{

/** How long a statement waits for another connection's lock before it gives up. Writes in WAL
    mode never wait for the search's read; this covers other programs and the odd checkpoint. */
constexpr int busyTimeoutMs = 2000;

/** The seed list's grid: line k of "defaultTags.txt" is the tag of column k / rows, row k % rows. */
constexpr int seedColumns = 3;
constexpr int seedRows = 50;

/** The ranges of the tag grid's "cols" and "rows". */
constexpr int maxGridColumns = 3;
constexpr int defaultGridColumns = 2;
constexpr int maxGridRows = 50;
constexpr int defaultGridRows = 15;

} // namespace tarq::library::config
