// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace tarq::test
{

/** For a fuzz target's LLVMFuzzerInitialize: given an argument "--write-seeds=FOLDER", writes
    each seed into FOLDER ("seed0", "seed1" ...) and ends the program (scripts/fuzz.sh asks so). */
inline void writeSeedsWhenAsked (int argc, char** argv, const std::function<std::vector<juce::MemoryBlock>()>& makeSeeds)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (! arg.startsWith ("--write-seeds="))
            continue;

        const juce::File folder (arg.fromFirstOccurrenceOf ("=", false, false));
        folder.createDirectory();
        int n = 0;

        for (auto& seed : makeSeeds())
            folder.getChildFile ("seed" + juce::String (n++)).replaceWithData (seed.getData(), seed.getSize());

        std::exit (0);
    }
}

} // namespace tarq::test
