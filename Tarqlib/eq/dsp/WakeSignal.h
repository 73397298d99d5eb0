// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <semaphore.h>
#endif

namespace tarq::eq
{

/** Wakes a worker thread from the audio thread without taking a lock: a counting semaphore
    (wakes are counted, so none is lost while the worker is busy).

    Threading: post() [any thread, the audio thread included], never blocks; wait() [the
    worker]. */
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();

    void post() noexcept;

    /** Waits for a post (one that came earlier counts). */
    void wait() noexcept;

private:
   #if JUCE_LINUX
    sem_t semaphore;
   #else
    juce::WaitableEvent event;   // elsewhere the framework's event, which takes a short lock
   #endif

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};

} // namespace tarq::eq
