// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{
class ModulationConnection;
}

namespace tarq::editors
{

/** Whether any of the connections carries the hover flag, looked at from the last. */
bool anyHighlighted (const juce::Array<modulation::ModulationConnection*>& connections);

/** The hover highlight of sources, connections and sliders: the whole component in the accent
    colour at alpha 0.3, with rounded corners. */
void paintHoverHighlight (juce::Graphics& g, const juce::Component& component);

/** Whether the event's position lies inside the component: a mouse exit towards one of its
    children does not leave it. */
bool pointerIsInside (const juce::Component& component, const juce::MouseEvent& e);

/** The width that is left, never below 0. */
inline int nonNegative (int width) noexcept     { return juce::jmax (0, width); }

} // namespace tarq::editors
