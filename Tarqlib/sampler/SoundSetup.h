// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/VoiceGroup.h"
#include "Tarqlib/sampler/dsp/Voice.h"

#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/routing/AudioItemClientTyped.h"
#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/NodePort.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::modulation
{
class ModulationList;
class ModulationSource;
class ModulationSourceList;
}

namespace tarq::sampler
{

class SoundList;

/** What a sound setup needs of the instrument that holds it: its lists, its node, its
    modulation context, its frame's lock, rate and latency. The sampler instrument implements it.

    Threading: [message thread], except getSamplerOutput(), getSampleRate() and
    getInstrumentLatency(), which voices read on the audio thread.
*/
class SoundSetupHost
{
public:
    virtual ~SoundSetupHost() = default;

    virtual VoiceGroups& getVoiceGroups() = 0;
    virtual SoundList& getSoundList() = 0;
    virtual routing::BusList& getBusList() = 0;

    /** The sampler node, whose output ports the layers' ports join; may be null. */
    virtual routing::AudioNode* getSamplerNode() = 0;

    /** The modulation sources and connection list of the instrument. */
    virtual const modulation::ModulationInfo& getModulationInfo() = 0;

    /** The frame's processing lock, which the audio block holds. */
    virtual juce::CriticalSection& getFrameLock() = 0;

    virtual double getSampleRate() const = 0;

    /** The instrument's latency in samples, as the product rounds it. */
    virtual int getInstrumentLatency() const = 0;

    /** Where a layer mixes that has neither a connected port nor its layer bus in the block: the
        sampler node's output channels in the running block, or null. [audio thread] */
    virtual routing::MultiClientAudioSampleBuffer<float>* getSamplerOutput() = 0;

    /** A layer's predelay, mute or solo changed: the instrument's latency may have. */
    virtual void layerLatencyChanged() {}

    /** A layer joined or left its list. */
    virtual void setupsChanged() {}

    /** An older file's layer brought its own envelopes and LFOs ("envelopelist", "lfolist"): the
        instrument adds them to its lists. */
    virtual void restoreLayerSources (const juce::XmlElement& /*controller*/, core::TarqHistory*) {}
};

/** One layer of a pad's sound: what it plays (its sound source provider), its "predelay", the
    effects each of its voices runs ("voiceFX"), the bus its voices sound through ("layerFX"), an
    output port of the sampler node that can take the layer elsewhere, an optional voice group,
    and the pool of its voices.

    Whatever its voices depend on (its sound, the instrument's modulation sources and, while it
    has a voice group, its connections, its voice effects) changes, the pool is renewed: fresh
    voices are made aside and exchanged for the old under the pool's own lock, so the block plays
    on; sounding voices play to their end (a change of the voice effects' structure makes them
    fade at their next render) and the next notes get the fresh voices.

    Threading: [message thread]. Voices read the setup's members on the audio thread; changes of
    what they read happen under the frame's lock.
*/
class SoundSetup : public routing::AudioItem,
                   public dsp::VoiceSource,
                   private juce::ChangeListener,
                   private routing::AudioItemClientListener,
                   private core::ParameterListener
{
    TARQ_XMLABLE (SoundSetup)

public:
    explicit SoundSetup (SoundSetupHost& host);

    /** Ends its voices under the frame's lock, then goes. */
    ~SoundSetup() override;

    //==============================================================================
    /** A new layer voice of this setup. [message thread] */
    std::unique_ptr<dsp::Voice> createVoice() override;

    /** Room for the linked group's voices and those that fade after it stole or choked them. */
    int getWantedVoiceCount() const override;

    /** Whether the layer is audible in its pad's list, as its last mute or solo change left it.
        [audio thread] */
    bool isHeardInPadVoices() const noexcept override               { return heard.load (std::memory_order_relaxed); }

    /** Keeps the audio thread's view of the layer's audibility. */
    void muteSoloChanged() override                                 { heard.store (isAudible(), std::memory_order_relaxed); }

    //==============================================================================
    /** Prepares the voice effects, the layer bus and the provider, and fills the pool. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;

    /** A user's new layer takes the sound list's default sound when it has none. */
    void newItemCreated() override;

    /** Into a list: the port joins the sampler node and the layer bus's sends notify their
        targets; into none or the trash: the reverse. */
    void listChanged (core::List* newList) override;

    /** Clients let go (the item's behaviour); then, under the frame's lock, the voices end, the
        provider's modulations and every element of the voice effects and the layer bus go (to the
        history's trash with a history). */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** Under the frame's lock the voices end; the port leaves the sampler node, the layer bus's
        sends their targets and the layer bus the render order; the clients let go. */
    bool detachForLaterDeletion() override;

    /** Renames the output port too. */
    void setName (const juce::String& newName, bool force) override;
    using routing::AudioItem::setName;

    /** Makes the row of a layer in its pad's list (the editor installs it). */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (SoundSetup& layer)>;

    /** Installs the maker of layer rows. [message thread] */
    static void setRowMaker (ViewMaker maker);

    /** The installed maker's row; the audio items' row without one. */
    std::unique_ptr<juce::Component> createComponent() override;

    //==============================================================================
    /** Whether the files are exactly one that a registered format reads. */
    bool isInterestedInFiles (const juce::StringArray& files) const;

    /** "change sound": a new sound for the one file in the sound list, which this layer then
        plays (undoably with a history). Anything but one readable file changes nothing. */
    bool dropFiles (const juce::StringArray& files, core::TarqHistory* history);

    /** Applying one of the setup's presets: it is muted while it reads the preset. */
    void presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override;

    //==============================================================================
    SamplerSoundSourceProvider& getProvider() noexcept              { return *provider; }
    fx::MultiFXChain& getVoiceChain() noexcept                      { return voiceChain; }
    routing::Bus& getLayerBus() noexcept                            { return *layerBus; }
    core::SimpleParameter& getPredelayParameter() noexcept          { return predelay; }
    routing::AudioItemClientTyped<VoiceGroup>& getVoiceGroupClient() noexcept  { return voiceGroup; }
    routing::AudioPort* getOutputPort() noexcept                    { return outputPort.get(); }
    frame::PresetList<frame::Preset>& getPresetList() noexcept      { return *presetList; }
    SoundSetupHost& getHost() noexcept                              { return host; }

    /** The linked group, or null. */
    VoiceGroup* getVoiceGroup() const                               { return voiceGroup.getTypedItem(); }

    /** Samples added to every voice's predelay so that layers with shorter bus chains line up
        with the slowest one. [read on the audio thread at voice starts] */
    void setLatencyCompensation (int samples) noexcept              { latencyCompensation = samples; }
    int getLatencyCompensation() const noexcept                     { return latencyCompensation.load(); }

    /** Whether the output port takes the layer's sound (it has a connection). [audio thread reads] */
    void setOutputRouted (bool routed) noexcept                     { outputRouted = routed; }
    bool isOutputRouted() const noexcept                            { return outputRouted.load(); }

    /** Whether the layer bus takes writes in the running block: its renderer has reset its input.
        [audio thread] */
    void setLayerBusOpen (bool open) noexcept                       { layerBusOpen = open; }
    bool isLayerBusOpen() const noexcept                            { return layerBusOpen.load(); }

    /** Where the voices write while the layer bus is open: the layer bus's input, or, for a
        block in which that bus would pass them on unchanged, the receiver it would pass them
        to (null: the layer bus's input). Written by the bus's renderer before the voices of a
        block run. [audio thread] */
    void setVoiceReceiver (routing::SSE2TransportBuffer* receiver) noexcept { voiceReceiver = receiver; }
    routing::SSE2TransportBuffer& getVoiceReceiver() noexcept;

    /** The latency of the layer bus's chain. */
    int getLayerLatency() const                                     { return layerBus->getChainLatencySamples(); }

    /** The distinct sources that feed the provider, "predelay" and the voice effects: each layer
        voice asks them for its own per-voice clients. */
    juce::Array<modulation::ModulationSource*> getModulationSources();

    //==============================================================================
    /** "predelay", the item's attributes, the voice effects, the provider's parameters and
        sound, "voicegroup" (always with flags 0), the layer bus. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void clientItemChanged (routing::AudioItemClient* client, routing::AudioItem* newItem) override;
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;
    void renewVoices (bool stopSounding);
    void watchGroup (VoiceGroup* group);

    SoundSetupHost& host;
    std::unique_ptr<frame::PresetList<frame::Preset>> presetList;
    fx::MultiFXChain voiceChain { true };
    routing::AudioItemClientTyped<VoiceGroup> voiceGroup;
    std::unique_ptr<routing::AudioPort> outputPort;
    std::unique_ptr<SamplerSoundSourceProvider> provider;
    std::unique_ptr<routing::Bus> layerBus;
    core::SimpleParameter predelay { "predelay", -1.0, 1.0, 0.0 };
    std::atomic<int> latencyCompensation { 0 };
    std::atomic<bool> outputRouted { false };
    std::atomic<bool> layerBusOpen { false };
    routing::SSE2TransportBuffer* voiceReceiver = nullptr;      // audio thread only
    std::atomic<bool> heard { true };
    juce::WeakReference<VoiceGroup> watchedGroup;
    juce::WeakReference<modulation::ModulationList> watchedConnections;
    juce::Array<juce::WeakReference<modulation::ModulationSourceList>> watchedSourceLists;
    int chainStructure = 0;
    bool portInNode = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSetup)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSetup)
};

} // namespace tarq::sampler
