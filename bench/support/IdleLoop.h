// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The idle cost of what the message thread runs: the message loop as a program's main loop runs
// it (blocking until something arrives, never looking on its own), and what the process spent
// meanwhile: its CPU time in percent of one core and how often its threads woke.

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

#include <sys/resource.h>

namespace juce
{
    // The platform's own message step, which JUCE declares only where it uses it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tarq::bench
{

/** Runs the message loop for the time given, sleeping until each event. */
inline void runMessageLoopFor (int milliseconds)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::Timer::callAfterDelay (juce::jmax (1, milliseconds), [done] { *done = true; });

    while (! *done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Voluntary context switches of every thread of the process so far: each is a sleep that a
    wake-up ends. */
inline double wakeupsSoFar()
{
    double n = 0.0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                n += line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

    return n;
}

inline double processCpuNow()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

struct IdleCost
{
    double cpuPercent = 0.0;
    double wakeupsPerSecond = 0.0;
};

/** The process over the time given of the blocking message loop. The wake-ups of the loop that
    ends the span (one timer) are part of the figure, as they are of every program's. */
inline IdleCost measureIdle (int milliseconds)
{
    const double wakeups = wakeupsSoFar();
    const double cpu = processCpuNow();
    const double start = juce::Time::getMillisecondCounterHiRes();
    runMessageLoopFor (milliseconds);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return { 100.0 * (processCpuNow() - cpu) / seconds, (wakeupsSoFar() - wakeups) / seconds };
}

} // namespace tarq::bench
