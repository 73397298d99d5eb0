// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/ModulationConnection.h"

namespace tarq::editors
{

// Small stateless helpers for hover handling: a search for a highlighted connection, which skips
// null entries, the painting of the highlight, and a test of the pointer's position.
bool anyHighlighted (const juce::Array<modulation::ModulationConnection*>& connections)
{
    for (int i = connections.size(); --i >= 0;)
        if (auto* c = connections.getUnchecked (i); c != nullptr && c->isHighlighted())
            return true;

    return false;
}

void paintHoverHighlight (juce::Graphics& g, const juce::Component& component)
{
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) component.getWidth(), (float) component.getHeight(),
                                     gui::TobbelLook::getInstance()->highlightColour.withAlpha (0.3f), 5.0f);
}

bool pointerIsInside (const juce::Component& component, const juce::MouseEvent& e)
{
    // Goes through screen coordinates because the event's own position is relative to the
    // component it was sent to, which may be a child.
    return component.getLocalBounds().contains (component.getLocalPoint (nullptr, e.getScreenPosition()));
}

} // namespace tarq::editors
