// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::test
{

/** Mouse and key input made up by the test and handed to the framework as if the window had
    received it: events enter through the component's window, so hit testing, mouse enter and exit,
    capture while dragging, click counting and the keyboard focus all work as for the user. The
    component must be showing in a window (a TestHost).

    Positions are in the component's own coordinates. Modifier keys are given with each call;
    presses add the left button unless the modifiers name another one. Each new press starts a
    new click (no accidental double-clicks); doubleClick() makes a real one.

    What needs the windowing system itself (drag and drop between windows, a window's key
    mappings, the pointer's real position) goes through RealInput. [message thread]
*/
struct SyntheticInput
{
    static juce::Point<float> centreOf (const juce::Component& c);

    static void move (juce::Component& c, juce::Point<float> position, juce::ModifierKeys keys = {});
    static void press (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {});
    static void drag (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {});
    static void release (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {});

    /** Moves to the point, presses and releases there. */
    static void click (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {});
    static void click (juce::Component& c, juce::ModifierKeys mods = {})    { click (c, centreOf (c), mods); }

    /** Two clicks at the point, close enough in time to count as a double-click. */
    static void doubleClick (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {});

    /** Presses at from, drags in steps to to, and releases there. */
    static void dragFromTo (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                            juce::ModifierKeys mods = {}, int steps = 8);

    /** Turns the wheel over the point (deltaY 1 is a large step up). */
    static void wheel (juce::Component& c, juce::Point<float> position, float deltaY,
                       juce::ModifierKeys keys = {}, float deltaX = 0.0f);

    /** Moves the mouse out of the window, so no component is under it any longer. */
    static void leaveWindow (juce::Component& c);

    /** Gives the component the keyboard focus and presses the key there; answers whether a
        component used it. */
    static bool pressKey (juce::Component& c, const juce::KeyPress& key);
};

} // namespace tarq::test
