// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/BandParameters.h"
#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQScenesChildren.h"
#include "Tarqlib/eq/SpectralTransformer.h"
#include "Tarqlib/eq/zarnoviewIO.h"

#include "Tarqlib/core/ColouredObjects.h"
#include "Tarqlib/core/Dependency.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/SteppedParameter.h"
#include "Tarqlib/fx/Meter.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/frame/PropertySource.h"
#include "Tarqlib/routing/BufferQue.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::eq
{

/** The kind of view that shows and chooses an instance's parent (ViewMaker<EQScenes, ParentRowView>):
    the row "parent" of the instance's property rows. */
struct ParentRowView;

/** The EQ effect "Ommatavel": one EQ instance in an effect chain. It owns a scene of bands and
    renders it inside the element's render path, taps its input and output for the "pre" and
    "post" analysers, applies the scene's output gain, the "listen" monitor and the instance's
    monitoring mute and solo, reports the scene's latency, and keeps the settings the EQ editors
    read. Every instance registers itself in the EQInstanceList, where instances find each other
    by name (side-chain sources) and id (parents, references, copies).

    Each path (processStereoBlock, processBuffer) taps the input (times the scene gain) and the
    output once per block, at the host rate, applies the gain once after the scene and the
    monitor and mute once at the output; the stereo path does so only inside a live chain (else
    the scene's output stays unscaled and untapped). The frames stay in double precision.

    Threading: the render entries [audio thread] only try the element's locks and then the
    instance lock (a pass that cannot have it is counted and fades to silence over a few frames,
    the next rising again); they allocate nothing once
    prepared and never touch the registry: bands get their side-chain sources resolved on the
    message thread and handed over under the scene's lock. Everything else [message thread].
*/
class EQScenes : public fx::MultiFXChainElement,
                 public SpectralTransformer::Source,
                 public core::SimpleColorableObject,
                 public core::DependecyNode,
                 public core::Dependency,
                 public core::ParameterListener,
                 public frame::PropertySource,
                 private core::ListListener,
                 private juce::AsyncUpdater
{
    TARQ_XMLABLE (EQScenes)

public:
    /** The registry's factory: "Ommatavel", the default icon rule, not per voice. */
    class Factory : public fx::MultiFXChainElementFactoryT<EQScenes>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<EQScenes> ("Ommatavel", {}, false) {}
    };

    EQScenes();
    ~EQScenes() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}

    void processStereoBlock (routing::SSE2Buffer& block) noexcept override;
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept override;

    /** The scene on the pass, then the gain where the path applies it. [audio thread] */
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** The scene, the followers, the taps and the queues follow the processed rate. */
    void processingRateChanged (double oversampledRate) override;

    /** The scene's latency at the processed rate: the element's latency adds it (divided by
        the factor) to the oversampler's, and delays the dry path by as much. */
    int getDryDelaySamples() const override;

    /** The scene's power. */
    juce::Array<core::Parameter*> getMainParameters() const override;

    void listChanged (core::List* newList) override;

    //==============================================================================
    /** The linear-phase response of the scene's static linear-phase bands: bin k at
        k x rate / N, bin N/2 at rate / 2, the upper half repeating the lower. */
    void fillResponse (const SpectralTransformer::Response& response) override;

    /** The bands that depend on other instances, then the instances that follow this one. */
    void getDependencies (juce::Array<core::Dependency*>& dependencies) const override;

    /** As a link of another node: this instance itself (the node's walk goes on from here). */
    bool dependsOn (const core::DependecyNode* node) const override;

    /** Shared settings (with Alt and a history), the reference group and the DFT order. */
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

    /** Names are unique among the instances: "EQ", "EQ1", "EQ2", ... */
    void setName (const juce::String& newName) override;
    void setUniqueName (const juce::String& name);

    //==============================================================================
    /** The parent instance: resolved by id in the registry while it is not. */
    EQScenes* getParent();
    void setParentId (const juce::Uuid& id);
    void setParent (EQScenes* parent);
    const juce::Uuid& getParentId() const noexcept          { return parentId; }
    bool isFollowerOf (EQScenes* other);

    /** Makes the editor of an instance; the editors install it (the model holds no views). */
    using EditorMaker = std::function<std::unique_ptr<juce::Component> (EQScenes& instance)>;
    static void setEditorMaker (EditorMaker maker);

    /** The installed editor, or the base's when none is installed. */
    std::unique_ptr<juce::Component> createInlineEditor() override;

    /** The effect's full editor around the inline editor (the element's installed maker). */
    std::unique_ptr<juce::Component> createContextEditor() override;

    /** Whether the instance is listed in the EQInstanceList. */
    bool isRegistered() const noexcept                      { return registered; }

    /** The instance whose settings the editors show: the one of the reference selected in the
        reference list while it resolves, else this one. */
    EQScenes* getShownInstance();

    /** The shown instance's settings: its reference group, DFT size, pop-ups, grid contrast,
        type menu on creation, monitor modes, the new-band defaults, the wheel, the scene's
        saturation types and the dot scale. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    /** The colour of a band channel index (channel - 1; -1 is "all"): the channel's colour, or
        the owner instance's while a reference is shown. */
    juce::Colour getBandColour (int colourIndex, EQScenes* ownerInstance) const;

    /** The first side-chain queue offers a block. [any thread] */
    bool hasSideChainBlock() const noexcept                 { return sideChainQueues[0].hasBuffers(); }

    /** Copies the first queued side-chain block (zeros past its end) when its queue can be had
        at once; false otherwise. [audio thread] */
    bool copySideChainBlock (routing::SSE2Frame* destination, int numFrames) noexcept;

    routing::BufferQue<routing::SSE2Buffer>& getSideChainQueue (int index) noexcept  { return sideChainQueues[index & 1]; }

    /** The last rate the oversampler reported. */
    double getProcessingRate() const noexcept               { return processingRate; }

    /** Resolves the side-chain sources of every band by name. [message thread] */
    void resolveSideChainSources();

    //==============================================================================
    EQScene& getScene() noexcept                            { return *scene; }
    zarnoviewIO& getTaps() noexcept                         { return *taps; }
    EQScenesChildren& getChildren() noexcept                { return *children; }
    SpectralTransformer& getSpectralTransformer() noexcept  { return transformer; }
    fx::Meter& getMeter() noexcept                          { return meter; }
    juce::CriticalSection& getInstanceLock() noexcept       { return instanceLock; }
    routing::MuteSoloItem& getMonitorItem() noexcept;
    const juce::Array<core::Parameter*>& getSettingsList() const noexcept   { return settingsList; }

    core::OnOffParameter& getBandListParameter() noexcept           { return bandList; }
    core::OnOffParameter& getLinPhaseParameter() noexcept           { return linPhase; }
    core::OnOffParameter& getInvertQWheelParameter() noexcept       { return invertQWheel; }
    core::OnOffParameter& getIsMasterParameter() noexcept           { return isMaster; }
    core::OnOffParameter& getMonitorFollowChannelParameter() noexcept { return monitorFollowChannel; }
    core::OnOffParameter& getMonitorLegacyModeParameter() noexcept  { return monitorLegacyMode; }
    core::PercentageParameter& getGridContrastParameter() noexcept  { return gridContrast; }
    core::PercentageParameter& getGainQInteractionParameter() noexcept { return gainQInteraction; }
    BiquadWidthParameter& getQParameter() noexcept                  { return defaultQ; }
    BiquadWidthParameter& getBoostRatioParameter() noexcept         { return boostRatio; }
    core::PercentageParameter& getDotScaleParameter() noexcept      { return dotScale; }
    core::OnOffParameter& getShowPopUpsParameter() noexcept         { return showPopUps; }
    core::OnOffParameter& getChooseOnCreateParameter() noexcept     { return chooseOnCreate; }
    core::SteppedParameter& getReferenceGroupParameter() noexcept   { return *referenceGroup; }
    core::OnOffParameter& getLinearPhaseParameter() noexcept        { return *linearPhase; }
    core::OnOffParameter& getLockParameter() noexcept               { return *lock; }

    //==============================================================================
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Flags 0: the whole instance (a copy of a live instance gets a fresh id and colour);
        other flags: only the scene and the new-band defaults. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** The monitoring mute and solo, mirrored for the audio thread. */
    struct MonitorItem : public routing::MuteSoloItem
    {
        using MuteSoloItem::MuteSoloItem;
        void muteSoloChanged() override                     { audibleForAudio.store (isAudible()); }
        std::atomic<bool> audibleForAudio { true };
    };

    /** The editors' smoothed copy of one band's design. */
    struct DisplayFollower
    {
        StereoFilterState state;
        routing::SSE2Buffer frames;
        juce::WeakReference<EQSceneBand> band;
    };

    /** Relays the scene's and its parts' change messages. */
    struct SceneListener : public juce::ChangeListener
    {
        explicit SceneListener (EQScenes& o) : owner (o) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { owner.updateLinearPhase(); }
        EQScenes& owner;
    };

    void handleAsyncUpdate() override                       { updateLinearPhase(); }
    void itemAdded (core::List* list, core::ListItem* item) override;
    void itemRemoved (core::List* list, core::ListItem* item) override;

    /** The instance filter's source, and the latency told when the scene's changed. */
    void updateLinearPhase();
    void prepareScene();
    void updateFollowers();
    void registerInstance();
    void unregisterInstance();
    void applyMonitorAndMute (routing::SSE2Buffer& block) noexcept;
    void pushInputTap (const routing::SSE2Buffer& block) noexcept;
    bool isInLiveChain() const noexcept                     { return inLiveChain.load (std::memory_order_relaxed); }

    core::OnOffParameter bandList { "bandlist", false };
    core::OnOffParameter linPhase { "linPhase", false };
    core::OnOffParameter invertQWheel { "invertQWheel", false };
    core::OnOffParameter isMaster { "isMaster", false };
    core::OnOffParameter monitorFollowChannel { "monitorFollowChannel", false };
    core::OnOffParameter monitorLegacyMode { "monitorLegacyMode", false };
    core::PercentageParameter gridContrast { "gridContrast", 0.2, 0.0, 1.0 };
    core::PercentageParameter gainQInteraction { "gainQInteraction", 0.0, 0.0, 2.0 };
    BiquadWidthParameter defaultQ;
    BiquadWidthParameter boostRatio;
    core::PercentageParameter dotScale { "dotScale", 1.0, 0.0, 2.0 };
    core::OnOffParameter showPopUps { "showPopUps", false };
    core::OnOffParameter chooseOnCreate { "chooseOnCreate", false };
    std::unique_ptr<core::SteppedParameter> referenceGroup;
    std::unique_ptr<core::OnOffParameter> linearPhase;
    std::unique_ptr<core::OnOffParameter> lock;

    std::unique_ptr<zarnoviewIO> taps;
    SpectralTransformer transformer;
    routing::BufferQue<routing::SSE2Buffer> sideChainQueues[2];
    routing::SSE2Buffer tapScratch;             // the input times the gain, sized in preparation
    juce::CriticalSection instanceLock;
    EditFade editFade;                          // audio thread
    std::unique_ptr<EQScene> scene;
    juce::OwnedArray<DisplayFollower> followers;
    fx::Meter meter;
    std::unique_ptr<EQScenesChildren> children;
    SceneListener sceneListener { *this };

    juce::Uuid parentId { juce::Uuid::null() };
    juce::WeakReference<EQScenes> parent;
    std::unique_ptr<MonitorItem> monitor;
    juce::Array<core::Parameter*> settingsList;
    double processingRate = 0.0;
    int reportedSceneLatency = 0;
    bool registered = false;

    std::atomic<bool> inLiveChain { false };    // written on the message thread, read by the audio thread
    bool floatPathRunning = false;              // [audio thread]

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScenes)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScenes)
};

} // namespace tarq::eq
