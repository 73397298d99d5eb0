// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationConnectionSource.h"
#include "ModulationNode.h"

#include "Tarqlib/routing/AudioItem.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::modulation
{

class ModulationSourceList;
class ModulationSourceRenderer;
class ModulationTarget;

/** The base of everything that produces modulation values (LFOs, envelopes, MIDI and host
    sources).

    Each block the source writes one value per sample into its values, hands voice-constant
    connections their value, and then calls processConnections(), which steps every connection.
    A polyphonic source's per-voice clients write a voice's values into the polyphonic buffer
    just before that voice reads them.

    The source never owns its connections: they register with it when they join a connection
    list. Muting the source disconnects them all; trashing it (with a history) trashes them too.
    As an audio item it lives in a source list (whose mute/solo set it joins), can be locked
    against removal and is referred to by clients.

    Threading: the buffers are sized by prepareToPlay() (made aside, swapped in under the node
    lock) and written on the audio thread; processConnections() runs on the audio thread and
    tries the node lock, which connections take on the message thread only to swap in the
    arrays below.
*/
class ModulationSource : public ModulationNode,
                         public ModulationConnectionSource,
                         public routing::AudioItem
{
    TARQ_XMLABLE (ModulationSource)

public:
    ModulationSource();
    ~ModulationSource() override;

    //==============================================================================
    /** A new connection from this source to the target at targetIndex, not yet in any list, or
        null when the source makes none. */
    virtual std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) = 0;

    /** A new per-voice client for a voice, owned by the voice, or null for a source that is only
        monophonic (the default). [message thread] */
    virtual std::unique_ptr<ModulationSourceRenderer> createPolyClient();

    /** Whether getIdString() equals the text. */
    virtual bool hasId (const juce::String& idString) const     { return getIdString() == idString; }

    /** The id that connections store as "sourceid": 32 lower-case hexadecimal digits unless the
        source has a fixed id of its own. */
    virtual juce::String getIdString() const                    { return getIdText(); }

    /** A source that feeds at most one connection (a host automation slot); connection lists
        refuse a second one. */
    virtual bool acceptsOnlyOneConnection() const               { return false; }

    /** Built-in sources belong to a fixed set: they cannot be removed and connection owners do
        not offer them. */
    bool isBuiltIn() const noexcept                             { return builtIn; }

    /** Every connection keeps its own value (inputValue) instead of reading the source's
        buffer. */
    bool hasPerConnectionValue() const noexcept                 { return perConnectionValue; }

    /** Marks a source that was made for one connection (the menu's "create new source", or
        re-created from a copied connection): trashing that connection trashes the source too.
        Stored as "owned"; posts a change message. */
    bool isOwned() const noexcept                               { return owned; }
    void setOwned (bool shouldBeOwned);

    /** Written by envelope clients: the voice's envelope has come to rest. */
    bool isFinished() const noexcept                            { return finished; }
    void setFinished (bool hasFinished) noexcept                { finished = hasFinished; }

    /** The source list the source is in, or null. */
    ModulationSourceList* getSourceList() const;

    //==============================================================================
    /** The per-voice buffer that the voice's client writes before the voice reads it. */
    ModulationBuffer& getPolyValues() noexcept                  { return polyValues; }

    /** Steps every connection for the block just written: the polyphonic ones, then the others,
        each from the last to the first. Tries the node lock: while a connection joins or leaves,
        the connections keep their last block's values (counted). [audio thread] */
    void processConnections (int numSamples) noexcept;

    /** Moves the values and the own values of the connections stepped per block to a piece of
        the block that starts `start` samples in: pieces rendered one after another fill the
        block side by side, for readers that take the whole block after its last piece (strips
        and buses). A start of 0 begins a block. [audio thread, under the node lock] */
    void setPieceStart (int start) noexcept;

    /** After the block's last piece: the values and the connections' own values show the
        whole block of n samples. [audio thread, under the node lock] */
    void showWholeBlock (int numSamples) noexcept;

    /** Blocks whose connections were not stepped because the node lock was held. [any thread] */
    int getSkippedStepCount() const noexcept                    { return skippedSteps.load (std::memory_order_relaxed); }

    /** Called by the voice's client after it wrote the polyphonic buffer. [audio thread] */
    void polyValuesWritten() noexcept                           { polyWritten.store (true, std::memory_order_relaxed); }

    /** Whether the source has written a block since it was prepared. [any thread] */
    bool hasWrittenValues() const noexcept                      { return monoWritten.load (std::memory_order_relaxed); }

    /** The connections stepped per block, and those handed one value per voice. Changed by the
        connections under the node lock. */
    const juce::Array<ModulationConnection*>& getMonoConnections() const noexcept          { return monoConnections; }
    const juce::Array<ModulationConnection*>& getPolyConnections() const noexcept          { return polyConnections; }
    const juce::Array<ModulationConnection*>& getVoiceConstantConnections() const noexcept { return voiceConstantConnections; }

    //==============================================================================
    /** Sizes both buffers to the block size and zeroes them; the source has written nothing yet.
        [message thread], audio stopped */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Both buffers keep their storage but hold no samples. */
    void releaseResources() override;

    /** Lets every connection (last first) follow: muting disconnects them, unmuting connects. */
    void muteSoloChanged() override;

    void listChanged (core::List* newList) override;

    /** With a history every connection (last first) goes to the trash with the source. */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** Neither built in nor locked. */
    bool isRemovable() const override                           { return ! builtIn && AudioItem::isRemovable(); }

    /** The audio item's editor (its context editor). */
    std::unique_ptr<juce::Component> createEditor() override    { return AudioItem::createEditor(); }

    /** A new row view of the source for source lists, made by the maker the editors install
        (it chooses the view by the source's class); null without one. The caller owns it. */
    virtual std::unique_ptr<juce::Component> createInlineEditor();

    using InlineEditorMaker = std::function<std::unique_ptr<juce::Component> (ModulationSource&)>;

    /** Installs the maker of inline editors (the editors do; tests may). [message thread] */
    static void setInlineEditorMaker (InlineEditorMaker maker);

    /** The editor the installed maker makes for the source's class (an LFO's, an envelope's, a
        MIDI node's map); the audio item's when it makes none. */
    std::unique_ptr<juce::Component> createContextEditor() override;

    using ContextEditorMaker = std::function<std::unique_ptr<juce::Component> (ModulationSource&)>;

    /** Installs the maker of context editors (the editors do). [message thread] */
    static void setContextEditorMaker (ContextEditorMaker maker);

    /** Sources own no connections. */
    juce::Array<ModulationConnection*> getModulationConnections() override  { return {}; }

    juce::String getIconName() const override                   { return "start"; }

    /** "owned", then the item attributes. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** "owned" (0 when absent; posts a change message), then the item attributes. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    void setBuiltIn (bool isPartOfFixedSet) noexcept            { builtIn = isPartOfFixedSet; }
    void setPerConnectionValue (bool perConnection) noexcept    { perConnectionValue = perConnection; }

private:
    friend class ModulationConnection;

    void reconnectAll();

    bool owned = false;
    bool finished = false;
    bool builtIn = false;
    bool perConnectionValue = false;
    juce::WeakReference<ModulationSourceList> sourceList;
    ModulationBuffer polyValues;
    juce::Array<ModulationConnection*> monoConnections;
    juce::Array<ModulationConnection*> polyConnections;
    juce::Array<ModulationConnection*> voiceConstantConnections;
    std::atomic<bool> monoWritten { false };
    std::atomic<bool> polyWritten { false };
    std::atomic<int> skippedSteps { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSource)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSource)
};

} // namespace tarq::modulation
