// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarq::bench
{

/** A generated library database in the benchmark's own temporary folder (deleted at exit):
    numFiles rows of table data, 150 tags, about three links per file, a tenth of the rows
    deleted, ratings mixed (NULL, 0, -1 and 0 to 1), from a fixed seed, in WAL mode. Made once
    per size and process. */
juce::File getGeneratedLibrary (int numFiles);

/** The benchmark's temporary folder. */
juce::File getBenchFolder();

/** Points the user and factory data folders at "user" and "factory" inside the folder. */
void useDataFoldersIn (const juce::File& folder);

/** The mean time of one call in seconds, over enough calls to last about a tenth of a second
    (at least minCalls). */
double secondsPerCall (const std::function<void()>& call, int minCalls = 20);

} // namespace tarq::bench
