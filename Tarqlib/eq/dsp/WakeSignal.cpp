// SPDX-License-Identifier: GPL-3.0-or-later
#include "WakeSignal.h"

#include <cerrno>

namespace tarq::eq
{

#if JUCE_LINUX
WakeSignal::WakeSignal()            { sem_init (&semaphore, 0, 0); }
WakeSignal::~WakeSignal()           { sem_destroy (&semaphore); }
void WakeSignal::post() noexcept    { sem_post (&semaphore); }

void WakeSignal::wait() noexcept
{
    // A signal handler can interrupt sem_wait, which then fails with EINTR and has taken no post.
    // The loop waits again, so an interruption does not reach the worker as a wake.
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
}
#else
WakeSignal::WakeSignal()            {}
WakeSignal::~WakeSignal()           {}
void WakeSignal::post() noexcept    { event.signal(); }
void WakeSignal::wait() noexcept    { event.wait (-1); }
#endif

} // namespace tarq::eq
