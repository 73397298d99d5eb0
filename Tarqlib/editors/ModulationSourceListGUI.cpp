// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationSourceListGUI.h"

#include "ModulationSourceGUI.h"
#include "WeakArrays.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationSourceProvider.h"

namespace tarq::editors
{

// ListBoxModel is the first base class, so it is already constructed when ListBox receives this
// object as its model.
ModulationSourceListGUI::ModulationSourceListGUI (modulation::ModulationSourceProvider& p)
    : juce::ListBox ({}, this),
      provider (&p)
{
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    p.addChangeListener (this);
    // Goes through this class's own setRowHeight, which calls refresh, so the provider must be set
    // before this line.
    setRowHeight (gui::TobbelLook::getInstance()->rowHeight);
}

ModulationSourceListGUI::~ModulationSourceListGUI()
{
    if (auto* p = provider.get())
        p->removeChangeListener (this);
}

juce::Array<modulation::ModulationSource*> ModulationSourceListGUI::getCurrentSources() const
{
    juce::Array<modulation::ModulationSource*> sources;

    if (auto* p = provider.get())
        p->getModulationSources (sources);

    return sources;
}

void ModulationSourceListGUI::setRowHeight (int rowHeight)
{
    juce::ListBox::setRowHeight (juce::jmax (1, rowHeight));
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    refresh();
}

int ModulationSourceListGUI::getNumRows()
{
    return getCurrentSources().size();
}

juce::Component* ModulationSourceListGUI::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    const auto sources = getCurrentSources();
    // A JUCE array answers null for an index out of range, which covers a row asked for after its
    // source has gone.
    auto* wanted = sources[row];

    // The framework asks again on every update, resize and scroll: a row that already shows the
    // source stays, with whatever gesture runs inside it.
    if (auto* shown = dynamic_cast<ModulationSourceGUI*> (existing); shown != nullptr && wanted != nullptr
         && shown->getSource() == wanted)
        return existing;

    // The list box hands over the old component with this call, so one that is not returned has to
    // be deleted here.
    delete existing;

    if (wanted == nullptr)
        return nullptr;

    // Releasing the pointer passes ownership of the new row to the list box.
    return wanted->createInlineEditor().release();
}

bool ModulationSourceListGUI::refresh()
{
    const auto sources = getCurrentSources();
    const auto height = getRowHeight() * sources.size();

    // The height is compared as well, because a new row height calls for new bounds even with the
    // same sources: three rows going from 20 to 25 pixels need 75 instead of 60.
    if (getHeight() == height && sameObjects (shownSources, sources))
        return false;

    // Kept as weak references, since a source may be deleted before the next comparison.
    shownSources = weakCopy (sources);
    ++rebuilds;
    updateContent();
    setBounds (getX(), getY(), getWidth(), height);
    return true;
}

void ModulationSourceListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

} // namespace tarq::editors
