// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationInfo.h"
#include "ModulationNode.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/XmlAble.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace tarq::modulation
{

class ModulationConnection;
class ModulationList;
class ModulationSource;
class ModulationSourceList;

/** The node that receives modulation; every parameter is one.

    Through its context (the ModulationInfo part) the target knows the connection list in which
    its connections live, the source lists that may feed it and the factories that can make a new
    source. It connects and disconnects sources, builds the modulation part of a parameter's menu
    and writes and reads its connections as a "modulations" element. Stored connections whose
    source cannot be found yet are kept in a pending copy, and the target waits in the
    connection list until a retry finds their sources.

    Threading: all operations run on the message thread. The audio thread reads the audio value
    (lock-free), the two additive flags, the depth maximum and the connection arrays, the latter
    under the node lock, which it only tries (ModulationFill). Menu-driven connection changes
    hold the lock of the edited object.
*/
class ModulationTarget : public ModulationNode,
                         public virtual core::SimpleNamableObject,
                         public virtual core::XmlAble,
                         public ModulationInfo
{
    TARQ_XMLABLE (ModulationTarget)

public:
    ModulationTarget();
    ~ModulationTarget() override;

    //==============================================================================
    /** Whether the sources may connect here: walking from the last, with requireAll false at
        the first refusal, otherwise true at the first acceptance; an empty array answers
        requireAll. */
    virtual bool acceptsSources (const juce::Array<ModulationSource*>& sources, bool requireAll);

    /** Whether a live connection list accepts the source for this target. */
    virtual bool acceptsSource (ModulationSource* source);

    //==============================================================================
    /** Connects the source to this target at targetIndex and places the connection at the end of
        the accepting connection list (undoably with a history). Answers null when there is no
        connection list, the source already feeds that index, no list accepts the pair or the
        source makes no connection. */
    ModulationConnection* connectTo (ModulationSource* source, int targetIndex, core::TarqHistory* history);

    /** The first connection of the connection list (walked from its last) from the source to
        this target at targetIndex; -1 matches any index. */
    ModulationConnection* findConnection (ModulationSource* source, int targetIndex) const;

    /** The connection list when it is alive and accepts the source for this target. */
    ModulationList* findAcceptingList (ModulationSource* source) const;

    /** The source list (walked from its last) holding a source with that id (walked from the
        last source), and the source's index in it. */
    std::optional<std::pair<ModulationSourceList*, int>> findSourceList (const juce::String& idString) const;

    /** connectTo (source, 0, history) for every source, last first; answers the connections made. */
    juce::Array<ModulationConnection*> addConnections (const juce::Array<ModulationSource*>& sources, core::TarqHistory* history);

    /** Removes every connection of the target, last first: to the history's trash when a history
        is given, otherwise out of its list and deleted. */
    void removeAllConnections (core::TarqHistory* history);

    //==============================================================================
    /** Appends a "modulations" child to the parent with one "modulationconnection" per
        connection (last first), followed by the stored connections that still wait for their
        sources, so that saving never drops them. */
    void writeModulationsXml (juce::XmlElement& parent, int restoreMode);

    /** Removes every connection, then, when the parent has a "modulations" child, keeps a copy of
        it as the pending description and connects what it can. */
    void restoreModulationsXml (const juce::XmlElement& parent, int restoreMode, core::TarqHistory* history);

    /** Connects the pending connections whose sources can be found (last first); those still
        missing their source stay pending and the target waits in the connection list. Does
        nothing without a pending copy, a connection list or source lists. */
    void resolvePendingModulations (int restoreMode, core::TarqHistory* history);

    /** The copy of the stored connections still waiting for their sources, or null. */
    const juce::XmlElement* getPendingModulations() const   { return pendingModulations.get(); }

    /** A target that read its connections before it knew its connection list and sources (an
        element read inside a chain that takes its context afterwards) connects them now. */
    void infoChanged() override;

    //==============================================================================
    /** Adds the "modulation" section: one sub-menu per non-empty source list (item id
        100 x (list + 1) + source), then "create new source" with id 1000 x (factory + 1) per
        factory. Adds nothing without a connection list or source lists. */
    void addModulationMenuItems (juce::PopupMenu& menu, int targetIndex);

    /** Acts on a result of the entries above: removes or adds the connection to the chosen
        source, or creates a new source with the chosen factory and connects it, each as an undo
        step ("remove modulation", "add modulation") on the history found above the component and
        under the lock found there. Ignores 0, results below 100 and indices out of range. */
    void handleModulationMenuResult (int result, juce::Component* component, int targetIndex);

    //==============================================================================
    /** The parameter's value as the audio thread reads it. [any thread], lock-free */
    float getAudioValue() const noexcept                { return audioValue.load (std::memory_order_relaxed); }

    /** [message thread]; the audio thread sees the value at once. */
    void setAudioValue (float newValue) noexcept        { audioValue.store (newValue, std::memory_order_relaxed); }

    /** True: connections add depth x value; false: they scale the values. */
    bool isAdditiveModulation() const noexcept          { return additiveModulation; }
    void setAdditiveModulation (bool shouldAdd) noexcept { additiveModulation = shouldAdd; }

    /** True: a block starts from offset + audio value; false: from factor x audio value. */
    bool isAdditiveBase() const noexcept                { return additiveBase; }
    void setAdditiveBase (bool shouldAdd) noexcept      { additiveBase = shouldAdd; }

    /** The range and default of the depth of every connection made to this target. */
    void setDepthRange (float minimum, float maximum, float defaultDepth);
    float getDepthMinimum() const noexcept              { return depthMinimum; }
    float getDepthMaximum() const noexcept              { return depthMaximum; }
    float getDepthDefault() const noexcept              { return depthDefault; }

    bool allowsVoiceConstantConnections() const noexcept    { return allowsVoiceConstant; }
    void setAllowsVoiceConstant (bool allowed) noexcept     { allowsVoiceConstant = allowed; }

    /** A new connection is voice-constant exactly when this is false. */
    bool isPerSampleByDefault() const noexcept              { return perSampleByDefault; }
    void setPerSampleByDefault (bool perSample) noexcept    { perSampleByDefault = perSample; }

    /** Sources that may never modulate this target (an envelope segment lists its envelope). */
    juce::Array<ModulationSource*>& getExcludedSources() noexcept   { return excludedSources; }

    /** The voice-constant and per-sample connections to this target; maintained by the
        connections as they connect and disconnect, iterated by the consumers. */
    juce::Array<ModulationConnection*>& getVoiceConstantConnections() noexcept  { return voiceConstantConnections; }
    juce::Array<ModulationConnection*>& getSampleConnections() noexcept         { return sampleConnections; }

    /** Called under the target's lock after every change of getSampleConnections(). */
    void sampleConnectionsChanged() noexcept    { sampleConnected.store (! sampleConnections.isEmpty(), std::memory_order_release); }

    /** False when the target has no per-sample connection: a fill then needs neither its lock
        nor its connections. A connection being made meanwhile counts from the next block.
        [any thread] */
    bool mayHaveSampleConnections() const noexcept  { return sampleConnected.load (std::memory_order_acquire); }

    /** Connections told after every value change of the parameter (host automation). */
    void addValueObserver (ModulationConnection* connection)        { valueObservers.addIfNotAlreadyThere (connection); }
    void removeValueObserver (ModulationConnection* connection)     { valueObservers.removeAllInstancesOf (connection); }
    const juce::Array<ModulationConnection*>& getValueObservers() const  { return valueObservers; }

    //==============================================================================
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Leaves the waiting targets of a connection list that this target no longer uses. */
    void connectionListDropped (ModulationList& list) override;

private:
    void removeConnectionNow (ModulationConnection& connection);
    void handleSourceChoice (int result, juce::Component* component, int targetIndex);
    void handleFactoryChoice (int result, juce::Component* component, int targetIndex);

    juce::Array<ModulationSource*> excludedSources;
    juce::Array<ModulationConnection*> voiceConstantConnections;
    juce::Array<ModulationConnection*> sampleConnections;
    juce::Array<ModulationConnection*> valueObservers;
    bool allowsVoiceConstant = true;
    bool perSampleByDefault = true;

    // Written on the message thread by the parameter, read by the audio thread.
    std::atomic<float> audioValue { 0.0f };
    std::atomic<bool> sampleConnected { false };

    float depthMinimum = -1.0f;
    float depthMaximum = 1.0f;
    float depthDefault = 1.0f;
    std::unique_ptr<juce::XmlElement> pendingModulations;
    int pendingRestoreMode = 0;
    bool additiveModulation = true;
    bool additiveBase = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationTarget)
    JUCE_DECLARE_NON_COPYABLE (ModulationTarget)
};

} // namespace tarq::modulation
