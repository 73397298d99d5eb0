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

    // Lock waits of the thread; counted only while a counter lives on it.
    thread_local bool countingWaits = false;
    thread_local long lockWaits = 0;
    thread_local double longestWaitMs = 0.0;
}

//==============================================================================
#if TARQ_SANITIZER_MALLOC_HOOKS
namespace
{
    void countMalloc (const volatile void*, std::size_t)     { ++allocations; }
    void ignoreFree (const volatile void*)                   {}

    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countMalloc, ignoreFree);
}
#else
void* operator new (std::size_t size)
{
    ++allocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)                 { return operator new (size); }
void operator delete (void* p) noexcept                 { std::free (p); }
void operator delete[] (void* p) noexcept               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept  { std::free (p); }
#endif

//==============================================================================
// Every mutex lock of the test program passes here on its way to the C library (or to the
// sanitizer that stands in front of it). A thread that counts first tries the mutex; only when
// that fails does it wait, and the wait is counted and timed.
namespace
{
    using LockFunction = int (*) (pthread_mutex_t*);

    LockFunction findNextLock() noexcept
    {
        static std::atomic<LockFunction> next { nullptr };
        auto found = next.load (std::memory_order_acquire);

        if (found == nullptr)
        {
            found = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            next.store (found, std::memory_order_release);
        }

        return found;
    }
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    auto next = findNextLock();

    if (! countingWaits)
        return next (mutex);

    if (pthread_mutex_trylock (mutex) == 0)
        return 0;

    const auto start = std::chrono::steady_clock::now();
    const int result = next (mutex);
    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;

    ++lockWaits;

    if (waited.count() > longestWaitMs)
        longestWaitMs = waited.count();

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
ScopedLockWaitCounter::ScopedLockWaitCounter()
    : start (lockWaits), wasCounting (countingWaits), longestBefore (longestWaitMs)
{
    longestWaitMs = 0.0;
    countingWaits = true;
}

ScopedLockWaitCounter::~ScopedLockWaitCounter()
{
    countingWaits = wasCounting;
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

} // namespace tarq::test
