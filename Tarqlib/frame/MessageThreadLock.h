// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::frame
{

/** Holds the framework's message-thread lock while it lives when it is made on another thread (a
    plug-in host builds, restores and deletes processors on threads of its own, while the plug-in's
    message thread runs timers and views on the same model); on the message thread, or when there
    is no message manager, it does nothing and counts as held.

    It waits for the message thread only so long: a host whose message thread waits for the very
    thread that asks (it saves or closes a project on a worker and blocks until that is done)
    would otherwise never get an answer. After the time limit the lock is not held, and the
    caller goes on without it (isHeld() tells). Never made on the audio thread.
*/
class MessageThreadLock
{
public:
    /** Waits at most the given time (config::messageThreadWaitMs by default). */
    explicit MessageThreadLock (int timeoutMs = -1);
    ~MessageThreadLock();

    /** Whether the caller may touch what the message thread owns: it is the message thread, or
        the lock was had in time. */
    bool isHeld() const noexcept                { return held; }

    /** Whether the lock was asked for and not had in time. */
    bool hasTimedOut() const noexcept           { return timedOut; }

    /** The time limit of locks made without one: config::messageThreadWaitMs unless changed
        (a test that blocks its message thread on purpose shortens it). [any thread] */
    static int getDefaultTimeoutMs() noexcept;
    static void setDefaultTimeoutMs (int milliseconds) noexcept;

private:
    juce::MessageManager::Lock lock;
    bool entered = false;
    bool held = true;
    bool timedOut = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadLock)
};

} // namespace tarq::frame
