// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealInput.h"

#include "TestHelpers.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// X names its event types with macros that clash with the framework's classes.
#undef KeyPress
#undef KeyRelease

namespace tarq::test
{

namespace
{
    /** Our own connection to the display, apart from the framework's. */
    struct Connection
    {
        Connection()
        {
            display = XOpenDisplay (nullptr);

            int eventBase = 0, errorBase = 0, major = 0, minor = 0;

            // The four output values are required by the call and not used afterwards. A display
            // without the extension is closed and set to null, so the rest of the code has one
            // test for both failures.
            if (display != nullptr && ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            {
                XCloseDisplay (display);
                display = nullptr;
            }

            // A key held while a busy machine delivers its release late would otherwise repeat.
            // The test server is ours alone, so switching its repeat off harms nothing.
            if (display != nullptr)
            {
                XAutoRepeatOff (display);
                // Xlib only queues the request above; the flush sends it before any key event can
                // follow.
                XFlush (display);
            }
        }

        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display = nullptr;
    };

    Display* getDisplay()
    {
        // Opened by the first call and kept until the program ends. A failed attempt is kept as
        // well, so a null display stays null for the whole run.
        static Connection connection;
        return connection.display;
    }

    // Lets the program take in what the server sent it.
    void settle (int milliseconds = 30)
    {
        // XSync sends the queued events and waits until the server has processed them, so the pump
        // below has something to find. False keeps events that already arrived in the queue.
        // Without a display the pump still runs, which waitUntil() relies on.
        if (auto* d = getDisplay())
            XSync (d, False);

        pumpMessages (milliseconds);
    }

    void moveToScreen (juce::Point<int> screen)
    {
        if (auto* d = getDisplay())
        {
            // Screen -1 means the one the pointer is on, and CurrentTime asks for no delay.
            XTestFakeMotionEvent (d, -1, screen.x, screen.y, CurrentTime);
            settle();
        }
    }

    KeySym keySymFor (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();

        struct Entry { int juceCode; KeySym sym; };
        const Entry table[] = {
            { juce::KeyPress::spaceKey, XK_space },       { juce::KeyPress::returnKey, XK_Return },
            { juce::KeyPress::escapeKey, XK_Escape },     { juce::KeyPress::tabKey, XK_Tab },
            { juce::KeyPress::backspaceKey, XK_BackSpace }, { juce::KeyPress::deleteKey, XK_Delete },
            { juce::KeyPress::leftKey, XK_Left },         { juce::KeyPress::rightKey, XK_Right },
            { juce::KeyPress::upKey, XK_Up },             { juce::KeyPress::downKey, XK_Down },
        };

        for (const auto& e : table)
            if (e.juceCode == code)
                return e.sym;

        // Letters map to the lower-case symbol, since Shift is pressed separately by
        // holdModifiers(): 'C' gives XK_a + 2, which is XK_c.
        if (code >= 'A' && code <= 'Z')
            return (KeySym) (XK_a + (code - 'A'));

        // X uses the ASCII codes as the symbols of these characters, so the cast is enough.
        if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
            return (KeySym) code;

        return NoSymbol;
    }

    void sendKey (KeySym sym, bool isDown)
    {
        auto* d = getDisplay();

        if (d == nullptr || sym == NoSymbol)
            return;

        // The key code depends on the server's keyboard mapping, and 0 means that no key gives
        // this symbol. The event is only queued here: the caller must settle() afterwards, which
        // lets several keys go out together.
        if (const auto keyCode = XKeysymToKeycode (d, sym); keyCode != 0)
            XTestFakeKeyEvent (d, keyCode, isDown ? True : False, CurrentTime);
    }
}

bool RealInput::isAvailable()
{
    return getDisplay() != nullptr;
}

void RealInput::parkPointer()
{
    if (auto* d = getDisplay())
    {
        const auto screen = DefaultScreen (d);
        moveToScreen ({ DisplayWidth (d, screen) - 1, DisplayHeight (d, screen) - 1 });
    }
}

void RealInput::moveTo (juce::Component& c, juce::Point<int> position)
{
    moveToScreen (c.localPointToGlobal (position));
}

void RealInput::moveToScreenPoint (juce::Point<int> screen)
{
    moveToScreen (screen);
}

void RealInput::dragOnScreen (juce::Point<int> start, juce::Point<int> end, int steps, int button)
{
    moveToScreen (start);
    pressButton (button);

    // Starts at 1 because the pointer is already at the start point. Multiplying before dividing
    // keeps the rounding from adding up: 25 pixels in 10 steps give 2, 5, 7 and so on, and the
    // last step lands exactly on the end. With no steps, the button is released where it was
    // pressed.
    for (int i = 1; i <= steps; ++i)
        moveToScreen (start + (end - start) * i / steps);

    releaseButton (button);
}

void RealInput::pressButton (int button)
{
    if (auto* d = getDisplay())
    {
        XTestFakeButtonEvent (d, (unsigned int) button, True, CurrentTime);
        settle();
    }
}

void RealInput::releaseButton (int button)
{
    if (auto* d = getDisplay())
    {
        XTestFakeButtonEvent (d, (unsigned int) button, False, CurrentTime);
        settle();
    }
}

void RealInput::click (juce::Component& c, juce::Point<int> position, int button)
{
    moveTo (c, position);
    pressButton (button);
    releaseButton (button);
}

void RealInput::dragFromTo (juce::Component& from, juce::Point<int> start,
                            juce::Component& to, juce::Point<int> end, int steps)
{
    // Both points become screen positions before the first move, so a component that shifts during
    // the drag does not change the path.
    dragOnScreen (from.localPointToGlobal (start), to.localPointToGlobal (end), steps);
}

void RealInput::holdModifiers (juce::ModifierKeys keys, bool isDown)
{
    if (keys.isShiftDown())   sendKey (XK_Shift_L, isDown);
    if (keys.isCtrlDown())    sendKey (XK_Control_L, isDown);
    if (keys.isAltDown())     sendKey (XK_Alt_L, isDown);
    settle();
}

void RealInput::typeKey (const juce::KeyPress& key)
{
    // The modifiers must be down and handled before the key, and go up after it. Ctrl+Z is sent as
    // Control down, z down, z up, Control up.
    holdModifiers (key.getModifiers(), true);
    sendKey (keySymFor (key), true);
    settle (10);
    sendKey (keySymFor (key), false);
    settle();
    holdModifiers (key.getModifiers(), false);
}

bool RealInput::waitUntil (std::function<bool()> condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the clock, so one that already holds returns without pumping,
    // and one that comes true during the last pump still counts.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        settle (10);
    }

    return true;
}

} // namespace tarq::test
