// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Parameter.h"

namespace tarq::routing
{

/** Restores a parameter from its own "parameter" child of an owner's element. The parameter's
    generic search would take any child whose "name" matches, so an item named like the
    parameter ("out", "sends") could be read in its place. Nothing happens without that child. */
inline void restoreParameterChild (core::Parameter& parameter, const juce::XmlElement& ownerElement,
                                   int restoreMode, core::TarqHistory* history)
{
    for (auto* child : ownerElement.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("parameter")
            && child->getStringAttribute ("name") == parameter.getName())
        {
            parameter.restoreParameterXml (*child, restoreMode, history);
            return;
        }
    }
}

} // namespace tarq::routing
