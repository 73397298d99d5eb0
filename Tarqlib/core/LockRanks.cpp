// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockRanks.h"
#include "LockRankQueries.h"

#include <algorithm>
#include <atomic>

namespace tarq::core::lockranks
{

#if JUCE_DEBUG

namespace
{
    /** The locks one thread holds, innermost last. Plain data, so that the first use on a thread
        needs no constructor; deeper nesting than the capacity is not recorded. */
    struct HeldLocks
    {
        static constexpr int capacity = 64;

        struct Entry
        {
            const void* lock;
            int rank;
            int level;
        };

        static constexpr int maxInstances = 8;

        Entry entries[capacity];
        int count;
        int overflow;
        int level;
        int instanceLevels[maxInstances];   // the level at which each nested instrument began
        int instanceDepth;
        static constexpr int numRanks = (int) LockRank::modulationTarget + 1;
        long takes[numRanks];               // locks taken that were not held already, by rank
    };

    thread_local HeldLocks held {};
    std::atomic<int> violations { 0 };

    void reportViolation (LockRank taken, int heldRank) noexcept
    {
        violations.fetch_add (1, std::memory_order_relaxed);
        juce::ignoreUnused (taken, heldRank);
        DBG ("lock of rank " << (int) taken << " taken while holding one of rank " << heldRank
             << ": see Tarqlib/core/LockRanks.h\n" << juce::SystemStats::getStackBacktrace());
        jassertfalse;
    }
}

bool isChecking() noexcept      { return true; }

void noteTaken (const void* lock, LockRank rank) noexcept
{
    auto& h = held;
    const int r = (int) rank;
    int highest = 0;
    bool reentered = false;

    // An instrument nested in another: what the outer one holds has no order against it.
    const int instanceBase = h.instanceDepth > 0 ? h.instanceLevels[std::min (h.instanceDepth, HeldLocks::maxInstances) - 1] : 0;

    for (int i = 0; i < h.count; ++i)
    {
        const auto& e = h.entries[i];

        if (e.level < instanceBase && e.lock != lock)
            continue;

        // A nesting starts the order again from the chains down; what lies above them (frame,
        // web, nodes, the bus list) still comes first.
        if (e.lock == lock)
            reentered = true;
        else if ((e.level == h.level || e.rank < (int) LockRank::chain) && e.rank > highest)
            highest = e.rank;
    }

    // Equal ranks of two different locks have no order between them either.
    if (! reentered && highest >= r)
        reportViolation (rank, highest);

    if (! reentered && r >= 0 && r < HeldLocks::numRanks)
        ++h.takes[r];

    if (h.count < HeldLocks::capacity)
        h.entries[h.count++] = { lock, r, h.level };
    else
        ++h.overflow;
}

void noteReleased (const void* lock) noexcept
{
    auto& h = held;

    if (h.overflow > 0)
    {
        --h.overflow;
        return;
    }

    for (int i = h.count; --i >= 0;)
    {
        if (h.entries[i].lock == lock)
        {
            for (int j = i; j + 1 < h.count; ++j)
                h.entries[j] = h.entries[j + 1];

            --h.count;
            return;
        }
    }
}

int getViolationCount() noexcept    { return violations.load (std::memory_order_relaxed); }
int getNumHeldLocks() noexcept      { return held.count + held.overflow; }

long getNumTakes (LockRank rank) noexcept
{
    const int r = (int) rank;
    return r >= 0 && r < HeldLocks::numRanks ? held.takes[r] : 0;
}

bool holdsRank (LockRank rank) noexcept
{
    const auto& h = held;

    for (int i = 0; i < h.count; ++i)
        if (h.entries[i].rank == (int) rank)
            return true;

    return false;
}
void beginNesting() noexcept        { ++held.level; }
void endNesting() noexcept          { --held.level; }

void beginInstanceNesting() noexcept
{
    auto& h = held;
    ++h.level;

    if (h.instanceDepth < HeldLocks::maxInstances)
        h.instanceLevels[h.instanceDepth] = h.level;

    ++h.instanceDepth;
}

void endInstanceNesting() noexcept
{
    auto& h = held;
    --h.instanceDepth;
    --h.level;
}

#else

bool isChecking() noexcept                      { return false; }
void noteTaken (const void*, LockRank) noexcept {}
void noteReleased (const void*) noexcept        {}
int getViolationCount() noexcept                { return 0; }
int getNumHeldLocks() noexcept                  { return 0; }
bool holdsRank (LockRank) noexcept              { return false; }
long getNumTakes (LockRank) noexcept            { return 0; }
void beginNesting() noexcept                    {}
void endNesting() noexcept                      {}
void beginInstanceNesting() noexcept            {}
void endInstanceNesting() noexcept              {}

#endif

} // namespace tarq::core::lockranks
