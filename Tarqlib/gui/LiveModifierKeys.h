// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The one place that reads the modifier keys, mouse buttons and other keys held right now (not
    those of an event being handled: use the event's own for that), so that tests can inject them.

    Threading: any thread; the production answer asks the windowing system, so it belongs on the
    message thread.
*/
struct LiveModifierKeys
{
    /** The keys and buttons held now: the injected value while a ScopedModifierKeys lives, else
        juce::ModifierKeys::getCurrentModifiersRealtime(). */
    static juce::ModifierKeys get();

    /** Whether the key (a juce::KeyPress key code, e.g. KeyPress::spaceKey) is held now: the
        injected keys while a ScopedModifierKeys lives (none unless it names them), else
        juce::KeyPress::isKeyCurrentlyDown(). */
    static bool isKeyDown (int keyCode);
};

/** Makes LiveModifierKeys::get() answer a given value for as long as it lives, then restores the
    value before it (scopes nest; destroy them in reverse order). */
class ScopedModifierKeys
{
public:
    explicit ScopedModifierKeys (juce::ModifierKeys injected);
    ~ScopedModifierKeys();

    /** Changes the injected value (a key pressed or released during the test). */
    void set (juce::ModifierKeys injected);

    /** Holds or releases a key (a juce::KeyPress key code) for isKeyDown(). */
    void setKeyDown (int keyCode, bool isDown);

private:
    int previousFlags;
    bool wasInjected;
    juce::Array<int> previousKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedModifierKeys)
};

} // namespace tarq::gui
