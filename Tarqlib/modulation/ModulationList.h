// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::modulation
{

class ModulationConnection;
class ModulationSource;
class ModulationTarget;

/** The list that owns the connections of one instrument or one sound: it decides which source
    may connect to which target and keeps the targets whose stored connections still wait for
    their sources.

    This is the base that targets work against; the concrete list brings the storage and
    ownership of its connections, the audible set, the connection listeners and the views.
    Waiting targets are not owned: a target takes itself out when it is deleted or leaves the
    list. [message thread]
*/
class ModulationList : public virtual juce::ChangeBroadcaster
{
public:
    ~ModulationList() override;

    /** Whether a connection from the source to the target may be made in this list. */
    virtual bool acceptsConnection (ModulationSource* source, ModulationTarget* target) = 0;

    virtual int getNumConnections() const = 0;

    /** The connection at index, or null outside the list. */
    virtual ModulationConnection* getConnection (int index) const = 0;

    /** Remembers the connections whose target is the given one, for the views that show it. */
    virtual void collectConnectionsFor (ModulationTarget* target) = 0;

    /** Adds a target that waits for sources, once. */
    void addWaitingTarget (ModulationTarget* target);

    /** Forgets a waiting target. */
    void removeWaitingTarget (ModulationTarget* target);

    bool isWaiting (const ModulationTarget* target) const   { return waitingTargets.contains (const_cast<ModulationTarget*> (target)); }
    int getNumWaitingTargets() const                         { return waitingTargets.size(); }

    /** Lets every waiting target (last first) try to resolve its pending connections again;
        targets that still miss sources put themselves back. */
    void retryWaitingTargets (int restoreMode, core::TarqHistory* history);

private:
    juce::Array<ModulationTarget*> waitingTargets;

    // Targets taken out while a retry walks its copy: they may have been deleted since.
    juce::Array<ModulationTarget*> removedDuringRetry;
    int retryDepth = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationList)
};

} // namespace tarq::modulation
