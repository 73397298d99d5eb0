// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagGritGUI.h"

#include "TagListGUI.h"

#include "Tarqlib/library/TagGrit.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

// Builds a column view for each column of a weakly held grid and shares the width equally among
// them. The constructor and later change messages use the same rebuild, which also sets the height
// from the grid's row count; the width is left to the parent.
TagGritGUI::TagGritGUI (TagGrit* gridToShow)
    : grid (gridToShow)
{
    setComponentID ("TagGrid");
    setWantsKeyboardFocus (false);

    if (gridToShow != nullptr)
        gridToShow->addChangeListener (this);

    changeListenerCallback (gridToShow);
}

TagGritGUI::~TagGritGUI()
{
    if (auto* g = grid.get())
        g->removeChangeListener (this);

    columns.clear();
}

void TagGritGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Cleared before the check, so that no columns stay on screen once the grid has gone.
    columns.clear();
    auto* g = grid.get();

    if (g == nullptr)
        return;

    for (int c = 0; c < g->getNumColumns(); ++c)
    {
        auto* column = columns.add (new TagListGUI (g->getColumn (c)));
        column->setComponentID ("TagColumn" + juce::String (c));
        addAndMakeVisible (column);
    }

    const int height = (int) g->getRows().getValue() * gui::TobbelLook::getInstance()->rowHeight;

    // setSize() calls resized() only when the size changes, so at an equal height the new columns
    // need the direct call to get their bounds.
    if (height != getHeight())
        setSize (getWidth(), height);
    else
        resized();
}

void TagGritGUI::resized()
{
    const int n = columns.size();

    if (n == 0)
        return;

    // Whole pixels: 328 over 5 columns gives 65 each and leaves 3 at the right.
    const int width = getWidth() / n;

    for (int c = n; --c >= 0;)
        columns.getUnchecked (c)->setBounds (c * width, 0, width, getHeight());
}

void TagGritGUI::paintOverChildren (juce::Graphics& g)
{
    gui::TobbelLook::getInstance()->drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                                     10.0f, -1.0f, juce::Colour (0x00ffffff));
}

} // namespace tarq::library
