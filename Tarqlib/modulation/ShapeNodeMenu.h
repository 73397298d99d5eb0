// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::modulation
{

class AutomationNode;

/** The menu of a right click on a node of a map's curve: "delete" (disabled on a fixed node)
    moves every selected node of the curve except the fixed ones, last first, to the trash of the
    history found above the clicked component, as the step "remove nodes". Other clicks and a
    missing history do nothing. Shown through the user-choice service. [message thread] */
void showDeleteNodesMenu (AutomationNode& node, const juce::MouseEvent& event);

} // namespace tarq::modulation
