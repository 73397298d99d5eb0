// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageThreadLock.h"

#include "FrameConfig.h"

#include "Tarqlib/core/LockRanks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarq::frame
{

namespace
{
    std::atomic<int> defaultTimeoutMs { config::messageThreadWaitMs };
}

int MessageThreadLock::getDefaultTimeoutMs() noexcept                { return defaultTimeoutMs.load(); }
void MessageThreadLock::setDefaultTimeoutMs (int milliseconds) noexcept { defaultTimeoutMs.store (std::max (0, milliseconds)); }

MessageThreadLock::MessageThreadLock (int timeoutMs)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr || manager->isThisTheMessageThread())
        return;

    // Waiting for the message thread while holding a lock of ours could deadlock with it.
    core::lockranks::noteTaken (this, core::LockRank::messageThread);

    const auto limit = std::chrono::milliseconds (timeoutMs >= 0 ? timeoutMs : getDefaultTimeoutMs());
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;

    // The framework's lock gives up when it is aborted: a watcher aborts it at the time limit.
    std::thread watcher ([&]
    {
        std::unique_lock<std::mutex> guard (mutex);

        if (! answered.wait_for (guard, limit, [&] { return done; }))
            lock.abort();
    });

    entered = lock.tryEnter();

    {
        const std::lock_guard<std::mutex> guard (mutex);
        done = true;
    }

    answered.notify_all();
    watcher.join();

    held = entered;
    timedOut = ! entered;

    if (! entered)
        core::lockranks::noteReleased (this);
}

MessageThreadLock::~MessageThreadLock()
{
    if (entered)
    {
        lock.exit();
        core::lockranks::noteReleased (this);
    }
}

} // namespace tarq::frame
