// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagListGUI.h"

#include "Tarqlib/library/TagGrit.h"
#include "Tarqlib/library/TagList.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

// Shows one column of the tag grid through a list box that is its own model. The row count comes
// from the grid, the cells from the column's list, whose change messages refresh the rows.
TagListGUI::TagListGUI (TagList* listToShow)
    : juce::ListBox ("col", nullptr), list (listToShow)
{
    setModel (this);
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
    setRowHeight (juce::jmax (1, gui::TobbelLook::getInstance()->rowHeight));

    if (listToShow != nullptr)
        listToShow->addChangeListener (this);

    updateContent();
}

TagListGUI::~TagListGUI()
{
    if (auto* l = list.get())
        l->removeChangeListener (this);

    // The model part of this object is destroyed before its list box base, so the list box must
    // let go of it here.
    setModel (nullptr);
}

TagList* TagListGUI::getList() const
{
    return list.get();
}

int TagListGUI::getNumRows()
{
    // Every column shows the grid's rows, so the columns line up.
    auto* l = list.get();
    return l != nullptr ? (int) l->getGrid().getRows().getValue() : 0;
}

juce::Component* TagListGUI::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (auto* l = list.get())
        return l->createRowComponent (row, existing);

    // The list box gives up the old cell with this call, so it is deleted when no list can reuse
    // it.
    delete existing;
    return nullptr;
}

void TagListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (list != nullptr)
        updateContent();
}

} // namespace tarq::library
