// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationSourceList.h"

#include "ModulationConfig.h"
#include "ModulationSource.h"
#include "ModulationTarget.h"

namespace tarq::modulation
{

// Looks up sources by id and offers them in a target's menu, where a source already connected
// shows a removal entry instead of a plain one. The change hooks and the XML creation are empty
// defaults for subclasses to override.
ModulationSourceList::~ModulationSourceList()
{
    masterReference.clear();
}

ModulationSource* ModulationSourceList::findSourceById (const juce::String& idString) const
{
    // Searches from the end, so the later of two sources with the same id wins.
    for (int i = getNumSources(); --i >= 0;)
        if (auto* source = getSource (i))
            if (source->hasId (idString))
                return source;

    return nullptr;
}

void ModulationSourceList::sourceChanged (ModulationSource*) {}
void ModulationSourceList::connectionChanged (ModulationConnection*) {}

void ModulationSourceList::addSourcesToMenu (juce::PopupMenu& menu, int listIndex, ModulationTarget& target, int targetIndex)
{
    // Beyond the bound the ids would run into the next list's.
    for (int i = 0; i < getNumSources() && i < config::maxMenuSourcesPerList; ++i)
    {
        auto* source = getSource (i);

        if (source == nullptr)
            continue;

        // List 0 starts at 100 and list 2 at 200 + 100, so its source at index 3 gets 303. Ids
        // thus stay clear of 0, which a popup menu returns when it is dismissed. Skipped null
        // entries still use up their index.
        const int itemId = 100 * listIndex + i + 100;

        if (target.findConnection (source, targetIndex) != nullptr)
        {
            juce::PopupMenu sub;
            sub.addItem (itemId, "remove connection");
            menu.addSubMenu (source->getName(), sub);
        }
        else
        {
            // Greyed out when no list accepts a connection from this source to the target.
            menu.addItem (itemId, source->getName(), target.findAcceptingList (source) != nullptr, false);
        }
    }
}

ModulationSource* ModulationSourceList::createSourceFromXml (const juce::XmlElement&, core::TarqHistory*)
{
    return nullptr;
}

void ModulationSourceList::getModulationSources (juce::Array<ModulationSource*>& sources)
{
    // Appends in list order and keeps what the array already holds, so several lists can be
    // gathered into one array.
    for (int i = 0; i < getNumSources(); ++i)
        sources.add (getSource (i));
}

} // namespace tarq::modulation
