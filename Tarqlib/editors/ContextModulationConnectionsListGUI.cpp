// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextModulationConnectionsListGUI.h"

#include "WeakArrays.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationConnectionSource.h"

namespace tarq::editors
{

// Keeps a stacked column of row components in step with the modulation connections of one owner.
// The constructor registers for the owner's changes and builds once; later messages lead back to
// rebuild(), which stops early when the connections match those last shown. Otherwise it replaces
// the rows and fits the list's height to them. An owner that has gone counts as having no
// connections.
ContextModulationConnectionsListGUI::ContextModulationConnectionsListGUI (modulation::ModulationConnectionSource& o)
    : owner (&o)
{
    o.addChangeListener (this);
    rebuild();
}

ContextModulationConnectionsListGUI::~ContextModulationConnectionsListGUI()
{
    if (auto* o = owner.get())
        o->removeChangeListener (this);

    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);
}

juce::Array<modulation::ModulationConnection*> ContextModulationConnectionsListGUI::getCurrentConnections() const
{
    if (auto* o = dynamic_cast<modulation::ModulationConnectionSource*> (owner.get()))
        return o->getModulationConnections();

    return {};
}

int ContextModulationConnectionsListGUI::getNeededHeight() const
{
    const auto minimum = (int) (gui::TobbelLook::getInstance()->rowHeight * 0.5);
    int total = 0;

    for (auto* row : rows)
        total += juce::jmax (row->getHeight(), minimum);

    return total;
}

bool ContextModulationConnectionsListGUI::rebuild()
{
    const auto connections = getCurrentConnections();

    if (sameObjects (shownConnections, connections))
        return false;

    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);

    for (auto* connection : connections)
    {
        if (connection == nullptr)
            continue;

        if (auto row = connection->createEditor())
        {
            addAndMakeVisible (*row);
            rows.add (row.release());
        }
    }

    ++rebuilds;
    // Connections that gave no row are kept here too, so that the next comparison is between like
    // lists.
    shownConnections = weakCopy (connections);

    const auto total = getNeededHeight();

    // setBounds() calls resized() only when the size changes, so at an equal height the new rows
    // would otherwise stay without a position.
    if (total == getHeight())
        resized();
    else
        setBounds (getX(), getY(), getWidth(), total);

    return true;
}

void ContextModulationConnectionsListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void ContextModulationConnectionsListGUI::resized()
{
    const auto minimum = (int) (gui::TobbelLook::getInstance()->rowHeight * 0.5);
    int y = 0;

    for (auto* row : rows)
    {
        row->setBounds (0, y, getWidth(), row->getHeight());
        // Must add up as getNeededHeight() does, or the rows would not fit the list. With a
        // rowHeight of 20, a row 6 pixels tall still moves the next one down by 10.
        y += juce::jmax (row->getHeight(), minimum);
    }
}

} // namespace tarq::editors
