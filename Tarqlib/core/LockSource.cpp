// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockSource.h"

namespace tarq::core
{

// Made at program start, so that every caller sees the same lock whatever thread asks first.
static juce::CriticalSection fallbackLock;

juce::CriticalSection& LockSource::getFallbackLock()
{
    return fallbackLock;
}

juce::CriticalSection& LockSource::findLock (const juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* source = dynamic_cast<LockSource*> (parent))
            return source->getLock();

    return fallbackLock;
}

} // namespace tarq::core
