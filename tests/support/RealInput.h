// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::test
{

/** Real pointer and key events, made by the X server's test extension on the test display: they
    reach the program exactly as the user's do, so drag and drop between components and windows,
    the keyboard focus and a window's key mappings can be tested. Each call waits until the
    program has handled what it caused (it pumps the message queue for a moment).

    Positions are in the component's own coordinates; the component must be on screen. When the
    display has no test extension, isAvailable() is false and every call does nothing.
    [message thread]
*/
struct RealInput
{
    static bool isAvailable();

    /** Moves the real pointer to the far corner of the screen, away from every test window. */
    static void parkPointer();

    static void moveTo (juce::Component& c, juce::Point<int> position);

    /** Moves the real pointer to a point of the screen (for windows of other programs, or of a
        plug-in's own copy of the framework, which this process's components do not know). */
    static void moveToScreenPoint (juce::Point<int> screen);

    /** Presses the button at the first screen point, moves in steps to the second and releases
        it there. */
    static void dragOnScreen (juce::Point<int> start, juce::Point<int> end, int steps = 10, int button = 1);
    static void pressButton (int button = 1);
    static void releaseButton (int button = 1);

    /** Moves there, then presses and releases the button. */
    static void click (juce::Component& c, juce::Point<int> position, int button = 1);

    /** Moves there, presses the button, moves in steps to the end point and releases it there. */
    static void dragFromTo (juce::Component& from, juce::Point<int> start,
                            juce::Component& to, juce::Point<int> end, int steps = 10);

    /** Presses and releases a key, with its modifier keys held around it. Keys: letters, digits,
        space, return, escape, tab, backspace, delete and the arrows. */
    static void typeKey (const juce::KeyPress& key);

    /** Holds or lets go of a modifier key (Shift, Ctrl or Alt). */
    static void holdModifiers (juce::ModifierKeys keys, bool isDown);

    /** Pumps the message queue until the condition holds or the time is up; answers the condition. */
    static bool waitUntil (std::function<bool()> condition, int timeoutMs = 1000);
};

} // namespace tarq::test
