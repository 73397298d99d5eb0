// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationConnectionSource.h"
#include "ModulationNode.h"

#include <memory>

namespace tarq::modulation
{

class ModulationTarget;

/** The base of everything that produces modulation values (LFOs, envelopes, MIDI and host
    sources).

    This is the part of the source that targets, menus and lists call; the source class itself
    brings its buffers, its connection arrays, the per-block connection step, its list membership
    and its XML. [message thread unless noted]
*/
class ModulationSource : public ModulationNode,
                         public ModulationConnectionSource
{
public:
    ~ModulationSource() override;

    /** A new connection from this source to the target at targetIndex, not yet in any list, or
        null when the source makes none. */
    virtual std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) = 0;

    /** Whether getIdString() equals the text. */
    virtual bool hasId (const juce::String& idString) const     { return getIdString() == idString; }

    /** The id that connections store as "sourceid": 32 lower-case hexadecimal digits unless the
        source has a fixed id of its own. */
    virtual juce::String getIdString() const                    { return getIdText(); }

    /** Marks a source made for one connection: trashing that connection trashes the source too. */
    virtual void setOwned (bool shouldBeOwned) = 0;

    /** Built-in sources belong to a fixed set: they cannot be removed and connection owners do
        not offer them. */
    bool isBuiltIn() const noexcept                             { return builtIn; }

    /** Sources own no connections. */
    juce::Array<ModulationConnection*> getModulationConnections() override  { return {}; }

    juce::String getIconName() const override                   { return "start"; }

protected:
    void setBuiltIn (bool isPartOfFixedSet) noexcept            { builtIn = isPartOfFixedSet; }

private:
    bool builtIn = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSource)
};

} // namespace tarq::modulation
