// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::gui
{

/** Appends a weak reference to the object unless one to it is already there (null is never
    added); answers whether it was added. */
template <class Object>
bool appendWeakReferenceOnce (juce::Array<juce::WeakReference<Object>>& array, Object* object)
{
    if (object == nullptr)
        return false;

    for (auto& reference : array)
        if (reference.get() == object)
            return false;

    array.add (object);
    return true;
}

} // namespace tarq::gui
