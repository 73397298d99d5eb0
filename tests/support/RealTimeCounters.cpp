// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealTimeCounters.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define TARQ_SANITIZER_MALLOC_HOOKS 1
// From the sanitizer runtime (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
#endif

namespace
{
    thread_local long allocations = 0;

    // The one lock whose holding is watched on this thread, how deep the thread holds it, and
    // the allocations and frees made meanwhile.
    thread_local const void* watchedLock = nullptr;
    thread_local int watchedDepth = 0;
    thread_local long allocationsUnderLock = 0;
    thread_local long holdsOfWatchedLock = 0;

    void countAllocation() noexcept
    {
        ++allocations;

        if (watchedDepth > 0)
            ++allocationsUnderLock;
    }

    void countFree() noexcept
    {
        if (watchedDepth > 0)
            ++allocationsUnderLock;
    }

    // Lock waits of the thread; counted only while a counter lives on it.
    thread_local bool countingWaits = false;
    thread_local long lockWaits = 0;
    thread_local double longestWaitMs = 0.0;

    // When set, the one mutex whose waits are counted.
    thread_local const void* waitsCountedOnlyOn = nullptr;
}

//==============================================================================
#if TARQ_SANITIZER_MALLOC_HOOKS
namespace
{
    void countMalloc (const volatile void*, std::size_t)     { countAllocation(); }
    void countFreeHook (const volatile void*)                { countFree(); }

    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countMalloc, countFreeHook);
}
#else
void* operator new (std::size_t size)
{
    countAllocation();

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)                 { return operator new (size); }
void operator delete (void* p) noexcept                 { if (p != nullptr) countFree(); std::free (p); }
void operator delete[] (void* p) noexcept               { operator delete (p); }
void operator delete (void* p, std::size_t) noexcept    { operator delete (p); }
void operator delete[] (void* p, std::size_t) noexcept  { operator delete (p); }
#endif

//==============================================================================
// Every mutex lock of the test program passes here on its way to the C library (or to the
// sanitizer that stands in front of it). A thread that counts first tries the mutex; only when
// that fails does it wait, and the wait is counted and timed.
namespace
{
    using LockFunction = int (*) (pthread_mutex_t*);

    LockFunction findNext (std::atomic<LockFunction>& cache, const char* name) noexcept
    {
        auto found = cache.load (std::memory_order_acquire);

        if (found == nullptr)
        {
            found = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
            cache.store (found, std::memory_order_release);
        }

        return found;
    }

    std::atomic<LockFunction> nextLock { nullptr }, nextTryLock { nullptr }, nextUnlock { nullptr };

    LockFunction findNextLock() noexcept      { return findNext (nextLock, "pthread_mutex_lock"); }

    void noteLocked (const void* mutex) noexcept
    {
        if (mutex == watchedLock && watchedDepth++ == 0)
            ++holdsOfWatchedLock;
    }
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    const int result = findNext (nextTryLock, "pthread_mutex_trylock") (mutex);

    if (result == 0)
        noteLocked (mutex);

    return result;
}

extern "C" int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    if (mutex == watchedLock && watchedDepth > 0)
        --watchedDepth;

    return findNext (nextUnlock, "pthread_mutex_unlock") (mutex);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    auto next = findNextLock();

    if (! countingWaits || (waitsCountedOnlyOn != nullptr && mutex != waitsCountedOnlyOn))
    {
        const int result = next (mutex);

        if (result == 0)
            noteLocked (mutex);

        return result;
    }

    // A lock that is free is had at once (and noted by the try); only a taken one is a wait.
    if (pthread_mutex_trylock (mutex) == 0)
        return 0;

    const auto start = std::chrono::steady_clock::now();
    const int result = next (mutex);
    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;

    ++lockWaits;

    if (waited.count() > longestWaitMs)
        longestWaitMs = waited.count();

    if (result == 0)
        noteLocked (mutex);

    return result;
}

namespace tarq::test
{

ScopedAllocationCounter::ScopedAllocationCounter() : start (allocations) {}
ScopedAllocationCounter::~ScopedAllocationCounter() = default;

long ScopedAllocationCounter::getCount() const
{
    return allocations - start;
}

//==============================================================================
ScopedAllocationsUnderLock::ScopedAllocationsUnderLock (const void* lockToWatch)
    : start (allocationsUnderLock), holdsStart (holdsOfWatchedLock), previousLock (watchedLock), previousDepth (watchedDepth)
{
    watchedLock = lockToWatch;
    watchedDepth = 0;
}

ScopedAllocationsUnderLock::~ScopedAllocationsUnderLock()
{
    watchedLock = previousLock;
    watchedDepth = previousDepth;
}

long ScopedAllocationsUnderLock::getCount() const
{
    return allocationsUnderLock - start;
}

long ScopedAllocationsUnderLock::getHoldCount() const
{
    return holdsOfWatchedLock - holdsStart;
}

//==============================================================================
ScopedLockWaitCounter::ScopedLockWaitCounter()
    : start (lockWaits), wasCounting (countingWaits), longestBefore (longestWaitMs),
      previousOnly (waitsCountedOnlyOn)
{
    longestWaitMs = 0.0;
    countingWaits = true;
    waitsCountedOnlyOn = nullptr;
}

// A critical section here is its pthread mutex and nothing else, so its address is the mutex's.
ScopedLockWaitCounter::ScopedLockWaitCounter (const juce::CriticalSection& onlyThisLock)
    : ScopedLockWaitCounter()
{
    static_assert (sizeof (juce::CriticalSection) == sizeof (pthread_mutex_t));
    waitsCountedOnlyOn = &onlyThisLock;
}

ScopedLockWaitCounter::~ScopedLockWaitCounter()
{
    countingWaits = wasCounting;
    waitsCountedOnlyOn = previousOnly;
    longestWaitMs = longestWaitMs > longestBefore ? longestWaitMs : longestBefore;
}

long ScopedLockWaitCounter::getCount() const
{
    return lockWaits - start;
}

double ScopedLockWaitCounter::getLongestWaitMs() const
{
    return longestWaitMs;
}

bool ScopedLockWaitCounter::isAvailable()
{
    return findNextLock() != nullptr;
}

//==============================================================================
LockHeldElsewhere::LockHeldElsewhere (juce::CriticalSection& lockToHold, int safetyLimitMs)
    : holder ([&lockToHold, safetyLimitMs, this]
      {
          const juce::ScopedLock sl (lockToHold);
          holding = true;
          held.signal();
          release.wait (safetyLimitMs);
          holding = false;
      })
{
    held.wait (-1);
}

LockHeldElsewhere::~LockHeldElsewhere()
{
    release.signal();
    holder.join();
}

LockHeldUntilLetGo::LockHeldUntilLetGo (juce::CriticalSection& lockToHold)
    : holder ([&lockToHold, this]
      {
          const juce::ScopedLock sl (lockToHold);
          held.signal();
          release.wait (-1);
      })
{
    held.wait (-1);
}

LockHeldUntilLetGo::~LockHeldUntilLetGo()
{
    letGo();
}

void LockHeldUntilLetGo::letGo()
{
    release.signal();

    if (holder.joinable())
        holder.join();
}

} // namespace tarq::test
