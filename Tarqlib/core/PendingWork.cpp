// SPDX-License-Identifier: GPL-3.0-or-later
#include "PendingWork.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

namespace tarq::core
{

namespace
{
    // Carries a wake-up from whichever thread left work to the message thread, through one hub for
    // the process. A request raises an atomic flag, and the one that finds it clear also writes to
    // the descriptor; the loop's callback then delivers, or starts a timer for the rest of the
    // interval. Where no descriptor is watched, a repeating timer tests the flag instead. Delivery
    // clears the flag first and then calls the clients. Only the flag and the descriptor are
    // atomic; the client list, the delivery time and the watching flag rely on the threading rule
    // for clients and deliveries.
    constexpr double intervalMs = 1000.0 / PendingWork::maxDeliveriesPerSecond;

    /** The process's one descriptor, the flag and the clients. The descriptor is made with the
        first client and kept until the process ends, so that a late request never writes to a
        closed one; it is watched while clients are registered. */
    class Hub : private juce::Timer
    {
    public:
        ~Hub() override
        {
            // The callback captures this object and reads the descriptor, so it is unregistered
            // before the descriptor is closed.
            stopTimer();
            unwatch();

           #if JUCE_LINUX || JUCE_BSD
            if (const int fd = descriptor.exchange (-1); fd >= 0)
                ::close (fd);
           #endif
        }

        void request() noexcept
        {
            // An old value of true means an earlier request still waits, and its wake-up serves
            // this one too: ten requests before a delivery cause one write.
            if (pending.exchange (true, std::memory_order_acq_rel))
                return;

           #if JUCE_LINUX || JUCE_BSD
            // Before the first client there is no descriptor (-1); the flag then stays set and
            // watch() makes up for the wake-up.
            if (const int fd = descriptor.load (std::memory_order_acquire); fd >= 0)
            {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
            }
           #endif
        }

        bool isPending() const noexcept      { return pending.load (std::memory_order_acquire); }

        void add (PendingWork::Client* client)
        {
            if (clients.contains (client))
                return;

            clients.add (client);

            if (clients.size() == 1)
                watch();
        }

        void remove (PendingWork::Client* client)
        {
            clients.removeAllInstancesOf (client);

            // The flag is left as it is, so a request still waiting is delivered once a client is
            // added again.
            if (clients.isEmpty())
            {
                unwatch();
                stopTimer();
            }
        }

        int getNumClients() const           { return clients.size(); }
        bool isWaking() const noexcept      { return watching; }

        /** Delivers when a request waits. */
        void deliver()
        {
            // Cleared before the clients are told, so a request made while they take their work
            // sets it again and leads to another delivery.
            if (! pending.exchange (false, std::memory_order_acq_rel))
                return;

            lastDelivery = juce::Time::getMillisecondCounterHiRes();

            // A client may add or remove clients (its own among them) while it takes its work:
            // those that were there when the delivery began are told, unless they went.
            const auto told = clients;

            for (auto* client : told)
                if (clients.contains (client))
                    client->deliverPendingWork();
        }

    private:
        void watch()
        {
           #if JUCE_LINUX || JUCE_BSD
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            {
                int fd = descriptor.load();

                if (fd < 0)
                {
                    // Non-blocking, so that neither the write in request() nor the read in
                    // descriptorReady() can stall its thread.
                    fd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
                    descriptor.store (fd, std::memory_order_release);
                }

                if (fd >= 0)
                {
                    juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { descriptorReady(); });
                    watching = true;

                    // Work left before the loop watched.
                    if (isPending())
                    {
                        // With the flag already set, request() returns early and would never
                        // write, so the wake-up is written here.
                        const std::uint64_t one = 1;
                        [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
                    }

                    return;
                }
            }
           #endif

            // 1000 / 30 is 33.3, cut to a repeating 33 ms.
            startTimer ((int) intervalMs);
        }

        void unwatch()
        {
           #if JUCE_LINUX || JUCE_BSD
            if (watching)
            {
                watching = false;

                if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                    juce::LinuxEventLoop::unregisterFdCallback (descriptor.load());
            }
           #endif
        }

        void descriptorReady()
        {
           #if JUCE_LINUX || JUCE_BSD
            // Reading resets the counter to zero; otherwise the descriptor would stay readable and
            // the loop would call back again and again.
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read (descriptor.load(), &count, sizeof (count));
           #endif

            // What is left of the interval: 10 ms after a delivery, 23.3 ms remain and the timer
            // is set to 24.
            const double wait = lastDelivery + intervalMs - juce::Time::getMillisecondCounterHiRes();

            if (wait <= 0.0)
                deliver();
            else if (! isTimerRunning())
                startTimer (juce::jmax (1, (int) std::ceil (wait)));
        }

        void timerCallback() override
        {
            // Watching, the timer is a one-shot that ends a gathering; otherwise it polls.
            if (watching)
                stopTimer();

            deliver();
        }

        std::atomic<int> descriptor { -1 };
        std::atomic<bool> pending { false };
        juce::Array<PendingWork::Client*> clients;
        // Far in the past, so the first request is not held back.
        double lastDelivery = -1.0e9;
        bool watching = false;
    };

    Hub& hub()
    {
        static Hub instance;
        return instance;
    }
}

void PendingWork::request() noexcept                        { hub().request(); }
bool PendingWork::isPending() noexcept                      { return hub().isPending(); }
void PendingWork::addClient (Client* client)                { hub().add (client); }
void PendingWork::removeClient (Client* client)             { hub().remove (client); }
int PendingWork::getNumClients()                            { return hub().getNumClients(); }
void PendingWork::deliverNow()                              { hub().deliver(); }
bool PendingWork::isWakingTheLoop()                         { return hub().isWaking(); }

} // namespace tarq::core
