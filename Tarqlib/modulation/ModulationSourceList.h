// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSourceProvider.h"

#include "Tarqlib/core/Mixins.h"
#include "Tarqlib/core/NamedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::modulation
{

class ModulationConnection;
class ModulationTarget;

/** The read side of a set of modulation sources, as targets, menus and providers walk it.

    This is the base of the source lists: the concrete lists bring the storage, the ownership,
    the item creation and the list views. [message thread]
*/
class ModulationSourceList : public virtual juce::ChangeBroadcaster,
                             public virtual core::IconSource,
                             public ModulationSourceProvider,
                             public virtual core::NamedObject
{
public:
    ~ModulationSourceList() override;

    virtual int getNumSources() const = 0;

    /** The source at index, or null outside the list. */
    virtual ModulationSource* getSource (int index) const = 0;

    /** The last source whose hasId() accepts the text, or null. */
    virtual ModulationSource* findSourceById (const juce::String& idString) const;

    /** Hooks called by a connection's reconnect: first for its source, then for itself. */
    virtual void sourceChanged (ModulationSource* source);
    virtual void connectionChanged (ModulationConnection* connection);

    /** Adds one entry per source to the menu: id 100 x (listIndex + 1) + i, for the first
        config::maxMenuSourcesPerList sources. A source already connected to the target at
        targetIndex is a sub-menu holding "remove connection" under that id; any other source is
        an item, enabled when a connection list accepts it. */
    virtual void addSourcesToMenu (juce::PopupMenu& menu, int listIndex, ModulationTarget& target, int targetIndex);

    /** A source made from a stored element, or null; the base makes none. */
    virtual ModulationSource* createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history);

    /** Appends every source, asking for the count again after each one. */
    void getModulationSources (juce::Array<ModulationSource*>& sources) override;

    juce::String getIconName() const override           { return "star"; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSourceList)
};

} // namespace tarq::modulation
