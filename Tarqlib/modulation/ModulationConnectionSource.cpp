// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationConnectionSource.h"

#include "ModulationConnection.h"
#include "ModulationSource.h"

namespace tarq::modulation
{

// Walks the owned connections backwards and appends to the caller's array without clearing it, so
// entries already there stay and also count as duplicates; null connections and connections whose
// source has gone are skipped.
void ModulationConnectionSource::getModulationSources (juce::Array<ModulationSource*>& sources)
{
    const auto owned = getModulationConnections();

    for (int i = owned.size(); --i >= 0;)
    {
        if (auto* connection = owned.getUnchecked (i))
            if (auto* source = connection->getSource())
                if (! source->isBuiltIn())
                    sources.addIfNotAlreadyThere (source);
    }
}

} // namespace tarq::modulation
