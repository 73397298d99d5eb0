// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tarq::test
{

/** Counts the heap allocations that the current thread makes while it lives (malloc included
    where the sanitizer's hooks are available, operator new otherwise). */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    long getCount() const;

private:
    long start;
};

/** Counts the heap allocations and frees that the current thread makes while it holds one
    particular lock (a JUCE critical section, a std::mutex ...), while it lives: "build aside,
    swap under the lock, free after it" means none. */
class ScopedAllocationsUnderLock
{
public:
    explicit ScopedAllocationsUnderLock (const void* lockToWatch);
    ~ScopedAllocationsUnderLock();

    long getCount() const;

    /** How often the thread took the lock meanwhile (re-entries of a lock it held not counted). */
    long getHoldCount() const;

private:
    long start, holdsStart;
    const void* previousLock;
    int previousDepth;
};

/** Counts the times the current thread had to wait for a mutex (any pthread mutex: JUCE's
    critical sections, std::mutex) while it lives, and how long the longest wait took. A lock
    that is free when asked for, or a lock that is only tried, is no wait. Other threads are not
    counted, so a test can count the audio thread's waits while its editor thread holds locks.
    Given a lock, it counts the waits for that lock alone: a test of the message thread counts
    its waits for a block's lock without the brief ones for the framework's message queue, which
    any thread posting a message can hold for a moment. */
class ScopedLockWaitCounter
{
public:
    ScopedLockWaitCounter();
    explicit ScopedLockWaitCounter (const juce::CriticalSection& onlyThisLock);
    ~ScopedLockWaitCounter();

    long getCount() const;
    double getLongestWaitMs() const;

    /** Whether waits can be seen in this build (the counting hook is in place). */
    static bool isAvailable();

private:
    long start;
    bool wasCounting;
    double longestBefore;
    const void* previousOnly;
};

/** Holds a lock on a thread of its own, as an edit on the message thread does: the lock is held
    once the constructor returns and until the destructor lets it go, so that a call made
    meanwhile that returns while isHeld() still answers true cannot have waited for it, however
    busy the machine. A call that does wait is let through after the safety limit, and isHeld()
    then answers false. The destructor waits for the thread to end. */
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere (juce::CriticalSection& lockToHold, int safetyLimitMs = 20000);
    ~LockHeldElsewhere();

    /** Whether the lock is still held: the safety limit has not let it go. */
    bool isHeld() const noexcept            { return holding.load(); }

private:
    juce::WaitableEvent held, release;
    std::atomic<bool> holding { false };
    std::thread holder;

    JUCE_DECLARE_NON_COPYABLE (LockHeldElsewhere)
};

/** Holds a lock on a thread of its own until letGo() (or its destructor), as an edit on the
    message thread does; the lock is held once the constructor returns. */
class LockHeldUntilLetGo
{
public:
    explicit LockHeldUntilLetGo (juce::CriticalSection& lockToHold);
    ~LockHeldUntilLetGo();

    /** Lets go of the lock and waits for the holder to end. */
    void letGo();

private:
    juce::WaitableEvent held, release;
    std::thread holder;

    JUCE_DECLARE_NON_COPYABLE (LockHeldUntilLetGo)
};

} // namespace tarq::test
