// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::modulation
{

class ModulationSource;

/** Anything that can name a set of modulation sources (source lists, connection owners).

    It sends a change message when its sources (or, for a connection owner, its connections)
    change, and views hold it weakly, since it may be deleted before them. [message thread] */
class ModulationSourceProvider : public virtual juce::ChangeBroadcaster
{
public:
    ~ModulationSourceProvider() override = default;

    /** Appends this provider's sources to the array. */
    virtual void getModulationSources (juce::Array<ModulationSource*>& sources) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSourceProvider)
};

} // namespace tarq::modulation
