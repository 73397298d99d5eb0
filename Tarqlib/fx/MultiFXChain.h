// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"

#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/modulation/ModulationConnectionSource.h"
#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/MultiClientAudioSampleBuffer.h"
#include "Tarqlib/routing/SSE2Buffer.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <atomic>
#include <memory>

namespace tarq::fx
{

/** An ordered, persistent list of chain elements that renders a stereo block through them in
    list order. It is itself an audio item (named, identified, mutable), makes its elements
    through the element registry, keeps the totals that per-voice users size their buffers from,
    stores itself and its presets, and relays every change of its elements.

    Rendering: while powered, every active element (audible and enabled: a muted element, or an
    unsoloed one while another is soloed, is skipped) runs its render path on the block, first
    element first. The audio thread only tries the chain's lock; while an edit holds it the block
    passes unprocessed and getSkippedBlockCount() counts it.

    Threading: edits, preparation and XML [message thread]. An element is prepared before it
    becomes visible to the audio thread and leaves the rendered array before it leaves the list,
    so structure changes never allocate under the lock and never wait for a block.
*/
class MultiFXChain : public routing::TypedAudioItemList<MultiFXChainElement>,
                     public core::ParameterSource,
                     public modulation::ModulationInfo,
                     public routing::AudioItem,
                     public modulation::ModulationConnectionSource
{
    TARQ_XMLABLE (MultiFXChain)

public:
    /** An empty, powered chain; per-voice chains run once per voice and take only element
        types that can. */
    explicit MultiFXChain (bool isPerVoiceChain);
    ~MultiFXChain() override;

    //==============================================================================
    /** Runs every active element's processStereoBlock() in list order while powered.
        [audio thread] */
    void processStereoBlock (routing::SSE2Buffer& block) noexcept;

    /** The same with every active element's renderFloat(); waits for the lock.
        [off-line render thread] */
    void processFloatBuffer (routing::MultiClientAudioSampleBuffer<float>& buffer) noexcept;

    /** Stores the flag and sends a change message when it changed. */
    void setPower (bool shouldBePowered);
    bool isPowered() const noexcept                         { return power.load (std::memory_order_relaxed); }

    /** The chain's power switch. */
    bool isActive() const override                          { return isPowered(); }

    bool isPerVoice() const noexcept                        { return perVoice; }

    /** The sum of the elements' latencies (frames at the input rate). */
    int getLatencySamples() const;

    int getStatePairTotal() const noexcept                  { return statePairTotal; }

    /** Counts the insertions and removals of elements, so that per-voice users can tell that
        the elements they copied are out of date. It rises under the chain's lock once the change
        is made, so a reader that holds the lock and still sees the version it copied at works on
        elements that are all alive. [any thread] */
    int getStructureVersion() const noexcept                { return structureVersion.load(); }
    int getParameterTotal() const noexcept                  { return parameterTotal; }

    /** Blocks that passed unprocessed because an edit held the chain's lock. [any thread] */
    int getSkippedBlockCount() const noexcept               { return skippedBlocks.load(); }

    /** Chains rank after the bus list and before the elements (Tarqlib/core/LockRanks.h). */
    core::LockRank getLockRank() const noexcept override    { return core::LockRank::chain; }

    //==============================================================================
    /** The parameters of all elements, in list order and each element's list order. */
    int getNumParameters() const override;
    core::Parameter* getParameter (int index) const override;

    /** Every element's child chains, last element first. */
    virtual juce::Array<MultiFXChain*> getChildChains() const;

    /** Whether this chain is the other one or nested inside it. */
    bool isNestedIn (const MultiFXChain& other) const;

    /** The sources feeding the elements, last element first, each once. */
    juce::Array<modulation::ModulationSource*> collectModulationSources();
    juce::Array<modulation::ModulationConnection*> getModulationConnections() override;

    /** Hands the chain's modulation context to every element. */
    void infoChanged() override;

    /** The chain's presets ("multifxchain", folder "multifxchain/presets"). */
    frame::PresetList<frame::Preset>& getPresetList() noexcept     { return *presetList; }

    //==============================================================================
    /** Stores the rate and block size, prepares every element, recomputes the totals.
        [message thread, audio stopped] */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Releases every element and drops their parameter records and state. */
    void releaseResources() override;

    /** An element made by the registry for the element's "typename"; null for none (a new
        element comes from the menu: addNewItem()). */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Shows the registry's menu of element types (per-voice types only in a per-voice chain)
        and appends the chosen element in the callback, undoably with the history. Answers null:
        the element arrives later. */
    core::ListItem* addNewItem (core::TarqHistory* history) override;

    /** Appends an element directly (no undo step); the chain owns it. Answers it, or null when
        the chain refused it. */
    MultiFXChainElement* addElement (std::unique_ptr<MultiFXChainElement> element);

    /** Readies an element before it becomes visible to the audio thread. */
    void insertItem (core::ListItem* item, int index) override;

    void itemInserted (MultiFXChainElement* element) override;
    void itemRemoved (MultiFXChainElement* element) override;

    //==============================================================================
    /** What the list accepts, but a dragged element only when it comes from a per-voice chain or
        this chain is not per voice, and when this chain is not nested inside it. */
    bool isInterestedInDrag (const routing::DraggedObjects& payload) override;
    void itemDropped (int x, int y, routing::DraggedObjects& payload) override;

    /** A preset keeps the chain's name. */
    void presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override;

    juce::String getIconName() const override               { return "star"; }

    //==============================================================================
    /** The elements, then "muted", "soloed", "name", "id", then "enabled". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Power from "enabled", or (older files) from "muted"; then the elements; then the item's
        attributes. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** Relays the elements' change messages as changes of the chain. */
    struct ElementListener : public juce::ChangeListener
    {
        explicit ElementListener (MultiFXChain& c) : owner (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { owner.sendChangeMessage(); }
        MultiFXChain& owner;
    };

    void recomputeTotals();
    void bumpStructureVersion();
    void appendChosenElement (int menuResult, core::TarqHistory* history);

    const bool perVoice;
    std::atomic<bool> power { true };   // written on the message thread, read by the audio thread
    int statePairTotal = 0;
    int parameterTotal = 0;
    ElementListener elementListener { *this };
    std::unique_ptr<frame::PresetList<frame::Preset>> presetList;
    std::atomic<int> skippedBlocks { 0 };
    std::atomic<int> structureVersion { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXChain)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXChain)
};

} // namespace tarq::fx
