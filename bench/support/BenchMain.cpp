// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every benchmark executable: JUCE set up once around all benchmarks.

#include "BenchMain.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    std::vector<std::function<void()>>& endOfRunCalls()
    {
        // Built on the first call, so a fixture that registers during static initialisation in
        // another file still finds the list constructed.
        static std::vector<std::function<void()>> calls;
        return calls;
    }
}

void tarq::bench::atEndOfRun (std::function<void()> call)
{
    endOfRunCalls().push_back (std::move (call));
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The JUCE initialiser lives until main returns, so these calls still have it. Each call runs
    // before its entry is popped.
    for (auto& calls = endOfRunCalls(); ! calls.empty(); calls.pop_back())
        calls.back()();

    return 0;
}
