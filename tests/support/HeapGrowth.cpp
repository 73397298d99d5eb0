// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapGrowth.h"

#include <atomic>
#include <cstddef>

#include <malloc.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define TARQ_HEAP_HOOKS 1
// From the sanitizer runtime (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size (const volatile void*);
#endif

namespace
{
    std::atomic<bool> watching { false };
    std::atomic<juce::int64> live { 0 }, highest { 0 };

   #if TARQ_HEAP_HOOKS
    void onMalloc (const volatile void*, std::size_t size)
    {
        if (! watching.load (std::memory_order_relaxed))
            return;

        const auto now = live.fetch_add ((juce::int64) size) + (juce::int64) size;
        auto seen = highest.load();

        // A failed exchange loads the newer peak into seen, so the loop ends when this thread has
        // stored its value or another has stored one at least as high.
        while (now > seen && ! highest.compare_exchange_weak (seen, now)) {}
    }

    void onFree (const volatile void* p)
    {
        // The hook runs before the memory is given back, so the size can still be asked. Blocks
        // made before the watch are subtracted too, so live can go below 0.
        if (watching.load (std::memory_order_relaxed) && p != nullptr)
            live.fetch_sub ((juce::int64) __sanitizer_get_allocated_size (p));
    }

    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
   #endif

    juce::int64 heapInUse()
    {
        // Large blocks that are mapped on their own are counted only in hblkhd, so both fields are
        // needed.
        const auto info = mallinfo2();
        return (juce::int64) info.uordblks + (juce::int64) info.hblkhd;
    }
}

namespace tarq::test
{

ScopedHeapGrowth::ScopedHeapGrowth()
{
    // The counters are cleared before watching is set; the other way round, allocations by other
    // threads in between would be lost.
    live = 0;
    highest = 0;
    startBytes = heapInUse();
    watching = true;
}

ScopedHeapGrowth::~ScopedHeapGrowth()
{
    watching = false;
}

juce::int64 ScopedHeapGrowth::getPeakBytes() const
{
   #if TARQ_HEAP_HOOKS
    (void) hooksInstalled;
    return highest.load();
   #else
    return juce::jmax ((juce::int64) 0, getCurrentBytes());
   #endif
}

juce::int64 ScopedHeapGrowth::getCurrentBytes() const
{
   #if TARQ_HEAP_HOOKS
    return live.load();
   #else
    return heapInUse() - startBytes;
   #endif
}

} // namespace tarq::test
