// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationBuffer.h"

#include "Tarqlib/core/IdObject.h"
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

/** The common base of modulation sources and targets: the node's per-sample values, its lock and
    the connections in which it is the source or the target.

    The node never owns its connections: a connection registers itself with both of its ends
    when it joins a connection list and unregisters when it leaves it. The node only asks for a
    name: targets keep their own, sources have the one of their audio item.

    Threading: everything here runs on the message thread, except that the audio thread writes
    and reads values while it renders. The node lock is a short lock: connections hold it while
    they swap in the node's new connection arrays, the audio thread while it walks them (a
    source's block step, a consumer's fill), which only tries it; nothing else is ever locked
    inside it. Sources rank before targets (Tarqlib/core/LockRanks.h).
*/
class ModulationNode : public virtual juce::ChangeBroadcaster,
                       public virtual core::NamableObject,
                       public virtual core::IdObject,
                       public virtual core::IconSource
{
public:
    ModulationNode();
    ~ModulationNode() override;

    /** The owner's name while the owner lives, else the node's own name. */
    virtual juce::String getDisplayName() const;

    /** Empty; sources size their buffers here. [message thread], audio stopped */
    virtual void prepareToPlay (double sampleRate, int blockSize);

    /** The node's editor, or null when it has none. */
    virtual std::unique_ptr<juce::Component> createEditor();

    virtual bool isVoiceConstantCapable() const     { return voiceConstantCapable; }
    virtual bool isPolyphonic() const               { return polyphonic; }

    /** Hooks called after a connection registered with or unregistered from this node. */
    virtual void connectionAdded (ModulationConnection* connection);
    virtual void connectionRemoved (ModulationConnection* connection);

    /** Stores the flag and makes every connection of the node (last first) follow it. Effect
        chain elements call it from prepareToPlay with true inside per-voice chains. */
    void setPolyphonic (bool shouldBePolyphonic);

    /** Sets the display-only active flag of every connection (last first) whose flag differs. */
    void setConnectionsActive (bool active);

    /** A copy of the connections registered with this node, in registration order. */
    juce::Array<ModulationConnection*> getConnections() const   { return connections; }
    int getNumConnections() const                               { return connections.size(); }

    /** Moves every connection (last first) to the history's trash as undoable steps. */
    void removeAllConnectionsUndoable (core::TarqHistory* history);

    /** Registers a connection (once) and calls connectionAdded; called by the connection when it
        joins a connection list. */
    void registerConnection (ModulationConnection* connection);

    /** Unregisters a connection and calls connectionRemoved when it was registered; called by
        the connection when it leaves its list or is deleted. */
    void unregisterConnection (ModulationConnection* connection);

    /** The object whose name the node shows; held weakly. */
    void setOwner (core::NamableObject* newOwner)       { owner = newOwner; }
    core::NamableObject* getOwner() const               { return owner.get(); }

    /** The per-sample values of the current block: a source's output, or a target's modulated
        values filled by the consumer. */
    ModulationBuffer& getValues() noexcept              { return values; }
    const ModulationBuffer& getValues() const noexcept  { return values; }

    /** The short lock around the node's connection arrays (see the class comment). */
    juce::CriticalSection& getLock() noexcept           { return lock; }

protected:
    void setVoiceConstantCapable (bool capable)         { voiceConstantCapable = capable; }

    /** Written on the audio thread while the owner renders; sized on the message thread. */
    ModulationBuffer values;

private:
    juce::WeakReference<core::NamableObject> owner;
    juce::CriticalSection lock;
    juce::Array<ModulationConnection*> connections;
    bool polyphonic = false;
    bool voiceConstantCapable = false;

    JUCE_DECLARE_NON_COPYABLE (ModulationNode)
};

} // namespace tarq::modulation
