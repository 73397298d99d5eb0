// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

/** Something that guards an object with a lock that views find among their parent components. */
class LockSource
{
public:
    virtual ~LockSource() = default;
    virtual juce::CriticalSection& getLock() = 0;

    /** The lock of the nearest ancestor of the component (not the component itself) that is a
        lock source, or the process-wide fallback lock when there is none. The lock is not taken. */
    static juce::CriticalSection& findLock (const juce::Component& component);

    /** The process-wide lock answered when no lock source is found; parameter sliders use it too. */
    static juce::CriticalSection& getFallbackLock();
};

} // namespace tarq::core
