// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSourceProvider.h"

namespace tarq::modulation
{

class ModulationConnection;

/** An object that owns modulation connections (an effect, a bus, a source) and offers the
    sources that feed them. */
class ModulationConnectionSource : public ModulationSourceProvider
{
public:
    /** Adds the source of every owned connection (last connection first, each source once),
        leaving out built-in sources. */
    void getModulationSources (juce::Array<ModulationSource*>& sources) override;

    /** The connections this object owns. */
    virtual juce::Array<ModulationConnection*> getModulationConnections() = 0;
};

} // namespace tarq::modulation
