// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::editors
{

/** Whether the remembered objects are exactly the current ones, in order. A remembered object
    that has gone counts as a change, so an object deleted and replaced at the same address is
    still a new one. Compared from the last. */
template <class T>
bool sameObjects (const juce::Array<juce::WeakReference<T>>& remembered, const juce::Array<T*>& current)
{
    if (remembered.size() != current.size())
        return false;

    for (int i = current.size(); --i >= 0;)
    {
        auto* r = remembered.getReference (i).get();

        if (r == nullptr || r != current.getUnchecked (i))
            return false;
    }

    return true;
}

template <class T>
juce::Array<juce::WeakReference<T>> weakCopy (const juce::Array<T*>& objects)
{
    juce::Array<juce::WeakReference<T>> copy;

    for (auto* o : objects)
        copy.add (o);

    return copy;
}

} // namespace tarq::editors
