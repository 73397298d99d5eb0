// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiveModifierKeys.h"

#include <atomic>

namespace tarq::gui
{

namespace
{
    // Written by the scopes (tests), read by any thread that asks.
    std::atomic<bool> isInjected { false };
    std::atomic<int> injectedFlags { 0 };

    // The keys held while injected; guarded by the lock.
    juce::SpinLock keysLock;
    juce::Array<int> injectedKeys;
}

juce::ModifierKeys LiveModifierKeys::get()
{
    if (isInjected.load())
        return juce::ModifierKeys (injectedFlags.load());

    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

bool LiveModifierKeys::isKeyDown (int keyCode)
{
    if (isInjected.load())
    {
        const juce::SpinLock::ScopedLockType sl (keysLock);
        return injectedKeys.contains (keyCode);
    }

    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

ScopedModifierKeys::ScopedModifierKeys (juce::ModifierKeys injected)
    : previousFlags (injectedFlags.load()),
      wasInjected (isInjected.load())
{
    {
        const juce::SpinLock::ScopedLockType sl (keysLock);
        previousKeys = injectedKeys;

        // A scope of its own starts with no keys held unless it inherits injected ones.
        if (! wasInjected)
            injectedKeys.clear();
    }

    set (injected);
}

ScopedModifierKeys::~ScopedModifierKeys()
{
    {
        const juce::SpinLock::ScopedLockType sl (keysLock);
        injectedKeys = previousKeys;
    }

    injectedFlags.store (previousFlags);
    isInjected.store (wasInjected);
}

void ScopedModifierKeys::setKeyDown (int keyCode, bool isDown)
{
    const juce::SpinLock::ScopedLockType sl (keysLock);

    if (isDown)
        injectedKeys.addIfNotAlreadyThere (keyCode);
    else
        injectedKeys.removeAllInstancesOf (keyCode);
}

void ScopedModifierKeys::set (juce::ModifierKeys injected)
{
    injectedFlags.store (injected.getRawFlags());
    isInjected.store (true);
}

} // namespace tarq::gui
