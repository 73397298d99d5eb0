// SPDX-License-Identifier: GPL-3.0-or-later
// The windowing library's own declarations are needed here, and only here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "QueuedWindowEventsWaker.h"

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
    // The framework's hidden window: it ignores the messages sent to it.
    extern ::Window juce_messageWindowHandle;
}
#endif

namespace tarq::gui
{

namespace
{
    constexpr int lookIntervalMs = 100;
}

QueuedWindowEventsWaker::QueuedWindowEventsWaker()    { startTimer (lookIntervalMs); }
QueuedWindowEventsWaker::~QueuedWindowEventsWaker()   { stopTimer(); }

void QueuedWindowEventsWaker::timerCallback()         { wakeIfEventsWait(); }

bool QueuedWindowEventsWaker::wakeIfEventsWait()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || juce::juce_messageWindowHandle == 0)
        return false;

    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what was already read: this neither reads the connection nor waits.
    if (x->xEventsQueued (display, QueuedAlready) <= 0)
        return false;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = juce::juce_messageWindowHandle;
    static const auto wakeType = x->xInternAtom (display, "TARQ_WAKE", False);
    wake.xclient.message_type = wakeType;
    wake.xclient.format = 32;
    x->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x->xFlush (display);
    return true;
   #else
    return false;
   #endif
}

} // namespace tarq::gui
