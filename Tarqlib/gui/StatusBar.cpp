// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusBar.h"

namespace tarq::gui
{

// Gives the help bar the ID by which the UI finds it, and sizes a text component once from its
// layout, so painting needs no new layout.
StatusBar::StatusBar()
{
    setComponentID (componentId);
}

//==============================================================================
RichTextComp::RichTextComp (const juce::AttributedString& text, int maximumWidth)
{
    // The huge height leaves the width as the only real limit.
    layout.createLayout (text, (float) maximumWidth, 10000000.0f);
    setSize ((int) layout.getWidth(), (int) layout.getHeight());
}

void RichTextComp::paint (juce::Graphics& g)
{
    layout.draw (g, getLocalBounds().toFloat());
}

} // namespace tarq::gui
