// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyntheticInput.h"

namespace tarq::test
{

namespace
{
    // Event times: a clock of our own that only goes forward, so each press is a new click unless
    // doubleClick() asks otherwise.
    juce::int64 lastEventTime = 0;

    // Moves the clock on by at least the step, or up to the wall clock when that is further ahead.
    // Presses in quick succession therefore run ahead of real time: ten of them put the event
    // clock about ten seconds on.
    juce::int64 nextTime (juce::int64 step)
    {
        lastEventTime = juce::jmax (lastEventTime + step, juce::Time::currentTimeMillis());
        return lastEventTime;
    }

    juce::ModifierKeys withButton (juce::ModifierKeys mods)
    {
        // Shift alone becomes shift plus left button, while a right button that is already named
        // stays the only button.
        return mods.isAnyMouseButtonDown() ? mods : mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    }

    void send (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods, juce::int64 time)
    {
        auto* peer = c.getPeer();
        jassert (peer != nullptr);      // the component must be showing in a window

        if (peer == nullptr)
            return;

        // The framework takes the keys of an event from here and the buttons from the event.
        juce::ModifierKeys::currentModifiers = mods;
        // The peer takes positions relative to the component that owns the window, which may be a
        // parent of c.
        const auto inPeer = peer->getComponent().getLocalPoint (&c, position);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }
}

juce::Point<float> SyntheticInput::centreOf (const juce::Component& c)
{
    return c.getLocalBounds().toFloat().getCentre();
}

void SyntheticInput::move (juce::Component& c, juce::Point<float> position, juce::ModifierKeys keys)
{
    send (c, position, keys.withoutMouseButtons(), nextTime (20));
}

void SyntheticInput::press (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    const auto time = nextTime (1000);
    // The event without buttons comes first, so the mouse is already over the point with no button
    // down, and the next event counts as a new press. Both carry the same time.
    send (c, position, mods.withoutMouseButtons(), time);
    send (c, position, withButton (mods), time);
}

void SyntheticInput::drag (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    // The buttons are stated anew in every event: a drag after a right-button press must name the
    // right button again, or the left one is filled in.
    send (c, position, withButton (mods), nextTime (20));
}

void SyntheticInput::release (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    send (c, position, mods.withoutMouseButtons(), nextTime (20));
    // The current modifiers are global to the program, so they are cleared here, or held keys
    // would still seem down to whatever asks next.
    juce::ModifierKeys::currentModifiers = {};
}

void SyntheticInput::click (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    press (c, position, mods);
    release (c, position, mods);
}

void SyntheticInput::doubleClick (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    click (c, position, mods);
    // Sent directly, because press() would first step the clock by 1000 ms and start a new click.
    // With a first press at t, the release is at t + 20 and this press at t + 70, as long as the
    // wall clock has not overtaken them.
    send (c, position, withButton (mods), nextTime (50));
    release (c, position, mods);
}

void SyntheticInput::dragFromTo (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                                 juce::ModifierKeys mods, int steps)
{
    press (c, from, mods);

    // Counts from 1 so that the last drag lands exactly on the end point: from x = 0 to x = 80 in
    // 8 steps gives 10, 20, up to 80. With no steps, only the press and the release are sent.
    for (int i = 1; i <= steps; ++i)
        drag (c, from + (to - from) * ((float) i / (float) steps), mods);

    release (c, to, mods);
}

void SyntheticInput::wheel (juce::Component& c, juce::Point<float> position, float deltaY,
                            juce::ModifierKeys keys, float deltaX)
{
    // Brings the mouse to the point first, so that entering and hovering have happened before the
    // wheel turns.
    move (c, position, keys);

    if (auto* peer = c.getPeer())
    {
        juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
        juce::MouseWheelDetails wheel;
        wheel.deltaX = deltaX;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (&c, position), nextTime (20), wheel);
        juce::ModifierKeys::currentModifiers = {};
    }
}

void SyntheticInput::leaveWindow (juce::Component& c)
{
    if (auto* peer = c.getPeer())
    {
        // In the window's own coordinates, where the top left corner is (0, 0), so a negative
        // point lies outside whatever the window's size.
        const auto outside = juce::Point<float> (-100.0f, -100.0f);
        juce::ModifierKeys::currentModifiers = {};
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, outside, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, nextTime (20));
    }
}

bool SyntheticInput::pressKey (juce::Component& c, const juce::KeyPress& key)
{
    // The focus comes before the key, since the peer offers a key to the focused component and
    // then to its parents.
    c.grabKeyboardFocus();
    auto* peer = c.getPeer();

    if (peer == nullptr)
        return false;

    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const auto used = peer->handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

} // namespace tarq::test
