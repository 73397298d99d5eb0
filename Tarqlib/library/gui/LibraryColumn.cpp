// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryColumn.h"

#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

LibraryColumn::LibraryColumn (Tagomat& library)
    : typeFilters (&library), tagGrid (&library.getTagGrit()), fileList (library.getResults())
{
    setComponentID ("Library");
    fileList.setComponentID ("Results");
    addAndMakeVisible (typeFilters);
    addAndMakeVisible (tagGrid);
    addAndMakeVisible (fileList);

    // The grid sets its own height from its "rows".
    tagGrid.addComponentListener (this);
}

LibraryColumn::~LibraryColumn()
{
    // Done while the grid still exists: members are destroyed after this body, and the grid must
    // not call back into a column that is half gone.
    tagGrid.removeComponentListener (this);
}

int LibraryColumn::getPreferredWidth() const
{
    return 2 * gui::TobbelLook::getInstance()->rowHeight * typeFilters.getNumSwitches();
}

void LibraryColumn::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->baseColour.withMultipliedBrightness (0.5f));
}

void LibraryColumn::resized()
{
    const int h = gui::TobbelLook::getInstance()->rowHeight, w = getWidth();
    typeFilters.setBounds (0, 0, w, 2 * h);
    // Passes the grid's own height back unchanged. With a row height of 24 and a grid 100 high,
    // the grid spans 48 to 148 and the list starts at 148.
    tagGrid.setBounds (0, 2 * h, w, tagGrid.getHeight());
    const int top = tagGrid.getBottom();
    fileList.setBounds (0, top, w, juce::jmax (0, getHeight() - top));
}

void LibraryColumn::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // resized() sets the grid's bounds and so can lead back here; the repetition ends once the
    // list starts at the grid's bottom edge.
    if (&c == &tagGrid && wasResized && fileList.getY() != tagGrid.getBottom())
        resized();
}

} // namespace tarq::library
