// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Keeps window events from waiting unseen. The windowing library reads events ahead while it
    waits for an answer to a request; those then sit in its own queue, where the message loop,
    which only wakes when the connection has something new to read, does not look. On a quiet
    display nothing new comes, and a close request (or a resize) waits until the next mouse move.
    While it lives, a timer looks at that queue and, when events wait there, has the display send
    the program a harmless message of its own, so that the loop wakes and handles them all.

    Threading: message thread only. Does nothing where the windowing system has no such queue.
*/
class QueuedWindowEventsWaker : private juce::Timer
{
public:
    QueuedWindowEventsWaker();
    ~QueuedWindowEventsWaker() override;

    /** Looks once: when events wait in the library's queue, wakes the message loop. Answers
        whether events waited. */
    static bool wakeIfEventsWait();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QueuedWindowEventsWaker)
};

} // namespace tarq::gui
