// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::core
{

/** Wakes the message thread for what other threads left it (a pad's activity, MIDI that views
    show, a host's parameter values and states), instead of timers that look for it whether or
    not anything came: an idle instance wakes nobody.

    A thread that stored something for the message thread calls request(). That sets a flag and,
    when the flag was clear, writes to an event descriptor that the message loop watches (in a
    plug-in the host's run loop watches it once the framework has handed its descriptors over);
    it takes no lock and allocates nothing, so the audio thread may call it. The message thread
    then tells every client (deliverPendingWork()), at most maxDeliveriesPerSecond times a
    second: requests that come sooner are gathered by a one-shot timer, which runs only then.
    Where the message loop watches no descriptors (another platform), a timer at that rate looks
    at the flag while clients are registered.

    Threading: request() and isPending() [any thread, real time]. addClient(), removeClient() and
    the deliveries [message thread, or a thread that holds the message manager's lock].
*/
class PendingWork
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;

        /** Takes what other threads left (each client looks at its own flags). [message thread] */
        virtual void deliverPendingWork() = 0;
    };

    static constexpr int maxDeliveriesPerSecond = 30;

    /** After storing what the message thread must take: has it delivered soon. */
    static void request() noexcept;

    /** Whether a request waits for its delivery. */
    static bool isPending() noexcept;

    /** Each client is added once; it must be removed before it goes. */
    static void addClient (Client* client);
    static void removeClient (Client* client);
    static int getNumClients();

    /** Delivers at once when a request waits (tests, and callers that need the work taken
        before they go on). */
    static void deliverNow();

    /** Whether requests wake the message loop through its descriptors (otherwise a timer
        looks). */
    static bool isWakingTheLoop();
};

} // namespace tarq::core
