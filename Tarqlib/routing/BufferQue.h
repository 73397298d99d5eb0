// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/LockSource.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tarq::routing
{

/** A locked queue of blocks (SSE2Buffer) that hands audio from one thread to another. The queue
    owns a pool of buffers made in preparation and queues references in arrival order; references
    to buffers owned elsewhere may be queued too.

    Threading: every queue operation takes the queue's lock for that one access (a short lock);
    hasBuffers() reads the count without it. Whoever must hold the lock longer (to use the first
    block while it stays queued) takes getLock(). Queueing never allocates as long as the queue
    holds no more buffers than the pool has; addBuffer() allocates.
*/
template <typename BufferType>
class BufferQue : public core::LockSource
{
public:
    BufferQue() = default;

    /** Deletes the pooled buffers, the last first. */
    ~BufferQue() override
    {
        const juce::ScopedLock sl (lock);
        queue.clear();

        while (! buffers.empty())
            buffers.pop_back();
    }

    juce::CriticalSection& getLock() override                 { return lock; }

    /** Adds a new buffer of n frames to the pool and answers it; the queue keeps room for every
        pooled buffer. [message thread] */
    BufferType& addBuffer (int numFrames)
    {
        auto buffer = std::make_unique<BufferType> (numFrames);
        auto& added = *buffer;
        const juce::ScopedLock sl (lock);
        buffers.push_back (std::move (buffer));
        queue.reserve (buffers.size());
        return added;
    }

    int getNumPooledBuffers() const noexcept                    { return (int) buffers.size(); }
    BufferType& getPooledBuffer (int index) noexcept            { return *buffers[(size_t) index]; }

    /** Appends a buffer to the queue. Answers false (and queues nothing) when that would need
        more room than the pool has. [any thread] */
    bool push (BufferType& buffer) noexcept
    {
        const juce::ScopedLock sl (lock);

        if (queue.size() >= queue.capacity())
            return false;

        queue.push_back (&buffer);
        count.store ((int) queue.size());
        return true;
    }

    /** The first queued buffer, or null; it stays queued. [any thread] */
    BufferType* getFirst() const noexcept
    {
        const juce::ScopedLock sl (lock);
        return queue.empty() ? nullptr : queue.front();
    }

    /** Removes and answers the first queued buffer, or null. [any thread] */
    BufferType* pop() noexcept
    {
        const juce::ScopedLock sl (lock);

        if (queue.empty())
            return nullptr;

        auto* first = queue.front();
        queue.erase (queue.begin());
        count.store ((int) queue.size());
        return first;
    }

    /** Empties the queue; the pool stays. [any thread] */
    void clear() noexcept
    {
        const juce::ScopedLock sl (lock);
        queue.clear();
        count.store (0);
    }

    /** Whether anything is queued, read without the lock. [any thread] */
    bool hasBuffers() const noexcept                            { return count.load() > 0; }

    int getNumQueued() const noexcept                           { return count.load(); }

private:
    juce::CriticalSection lock;
    std::vector<BufferType*> queue;                     // guarded by lock
    std::vector<std::unique_ptr<BufferType>> buffers;   // grown on the message thread under lock
    std::atomic<int> count { 0 };                       // written under lock, read anywhere

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferQue)
};

} // namespace tarq::routing
