// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::modulation
{

class ModulationSource;

/** Anything that can name a set of modulation sources (source lists, connection owners). */
class ModulationSourceProvider
{
public:
    virtual ~ModulationSourceProvider() = default;

    /** Appends this provider's sources to the array. */
    virtual void getModulationSources (juce::Array<ModulationSource*>& sources) = 0;
};

} // namespace tarq::modulation
