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
}

juce::ModifierKeys LiveModifierKeys::get()
{
    if (isInjected.load())
        return juce::ModifierKeys (injectedFlags.load());

    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

ScopedModifierKeys::ScopedModifierKeys (juce::ModifierKeys injected)
    : previousFlags (injectedFlags.load()),
      wasInjected (isInjected.load())
{
    set (injected);
}

ScopedModifierKeys::~ScopedModifierKeys()
{
    injectedFlags.store (previousFlags);
    isInjected.store (wasInjected);
}

void ScopedModifierKeys::set (juce::ModifierKeys injected)
{
    injectedFlags.store (injected.getRawFlags());
    isInjected.store (true);
}

} // namespace tarq::gui
