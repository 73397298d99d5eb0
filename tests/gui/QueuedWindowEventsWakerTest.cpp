// SPDX-License-Identifier: GPL-3.0-or-later
// The test framework comes first: the windowing library's declarations define plain names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Tarqlib/gui/QueuedWindowEventsWaker.h"

#include "support/TestHelpers.h"

#if JUCE_LINUX || JUCE_BSD

// A resize whose notice the windowing library has read ahead into its own queue is handled once
// the waker lives; without it the notice waits on a quiet display.
TEST (QueuedWindowEventsWaker, EventsReadAheadAreHandledOnAQuietDisplay)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        GTEST_SKIP() << "no display";

    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    tarq::test::pumpMessages (300);
    ASSERT_EQ (window.getWidth(), 300);

    auto* x = juce::X11Symbols::getInstance();
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xResizeWindow (display, handle, 420, 260);

        // The answer to a round trip comes after the resize's notice: both are read now.
        x->xSync (display, False);
        ASSERT_GT (x->xEventsQueued (display, QueuedAlready), 0);
    }

    tarq::test::pumpMessages (300);

    if (window.getWidth() != 300)
        GTEST_SKIP() << "the display woke the loop by itself";

    {
        const tarq::gui::QueuedWindowEventsWaker waker;

        for (int attempt = 0; attempt < 40 && window.getWidth() == 300; ++attempt)
            tarq::test::pumpMessages (50);
    }

    EXPECT_EQ (window.getWidth(), 420);
    EXPECT_EQ (window.getHeight(), 260);
}

#endif
