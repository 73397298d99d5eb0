// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetPropertyComp.h"

namespace tarq::gui
{

// Puts the preset bar into a property row 25 pixels high, titled with the list's type name.
PresetPropertyComp::PresetPropertyComp (frame::PresetListBase& list)
    : juce::PropertyComponent (list.getListTypeName(), 25), bar (list)
{
    addAndMakeVisible (bar);
}

PresetPropertyComp::~PresetPropertyComp() = default;

} // namespace tarq::gui
