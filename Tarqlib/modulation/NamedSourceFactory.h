// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OwnedModulationSourceList.h"

namespace tarq::modulation
{

/** The "create new source" entry of an owning source list under a name other than the list's
    ("lfo" for the list "lfos"): it makes the source through the list. [message thread] */
class NamedSourceFactory : public ModulationSourceFactory
{
public:
    NamedSourceFactory (OwnedModulationSourceList& listToUse, const juce::String& nameToUse)
        : list (listToUse), name (nameToUse) {}

    ModulationSource* createSource (int subIndex, ModulationTarget* target, juce::Component* component) override
    {
        return list.createSource (subIndex, target, component);
    }

    juce::String getName() const override   { return name; }

private:
    OwnedModulationSourceList& list;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE (NamedSourceFactory)
};

/** What the concrete source lists do with a stored source element: only an element of their own
    source's tag makes a source (through the list's own creation), any other gives null.
    [message thread] */
inline ModulationSource* createSourceOfTag (OwnedModulationSourceList& list, const juce::XmlElement& element,
                                            const juce::String& tag, core::TarqHistory* history)
{
    if (! element.hasTagName (tag))
        return nullptr;

    return list.OwnedModulationSourceList::createSourceFromXml (element, history);
}

} // namespace tarq::modulation
