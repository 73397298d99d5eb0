// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Limits of the modulation subsystem. */
namespace tarq::modulation::config
{

/** A target's modulation menu numbers source j of source list i as 100 x (i + 1) + j and
    factory k as 1000 x (k + 1). The ids stay unique only while j is below 100 and i below 9, so
    the menu offers at most this many sources of each list and this many lists; sources beyond
    them are still connected by dropping them on a parameter. */
constexpr int maxMenuSourcesPerList = 100;
constexpr int maxMenuSourceLists = 9;

} // namespace tarq::modulation::config
