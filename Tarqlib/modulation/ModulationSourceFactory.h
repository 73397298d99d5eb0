// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{

class ModulationSource;
class ModulationTarget;

/** Makes a new modulation source for the "create new source" entries of a target's menu.
    The factory places the source in its own list (undoably, with the history found above the
    component), which then owns it. [message thread] */
class ModulationSourceFactory
{
public:
    virtual ~ModulationSourceFactory() = default;

    /** The new source, owned by the factory's list, or null. */
    virtual ModulationSource* createSource (int subIndex, ModulationTarget* target, juce::Component* component) = 0;

    virtual juce::String getName() const = 0;

    /** The icon id of the menu entry; the name by default. */
    virtual juce::String getIconName() const    { return getName(); }
};

} // namespace tarq::modulation
