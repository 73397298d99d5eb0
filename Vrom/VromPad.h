// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/routing/AudioItemClientTyped.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/sampler/Pad.h"
#include "Tarqlib/sampler/SamplerConfig.h"
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/SamplerInstrument.h"
#include "Tarqlib/sampler/SoundSetups.h"
#include "Tarqlib/sampler/dsp/Voice.h"

#include <array>
#include <atomic>
#include <memory>

namespace vrom
{

/** The instrument's pad: its layers of sound (sound setups), the strip "padFX" through which it
    sounds, its play parameters (the strip's volume and pan, its own "pitch" and "predelay"), a
    voice group of its own or none, a pool of pad voices and its own presets ("VromPad").

    A note plays the pad's own voice group (one pad voice, which starts every layer), or else one
    voice in the voice group of every audible layer that has one; a note on the instrument's
    "chan" selects the pad instead. It copies and flips with other pads ("copy pad", "flip
    pads"), takes dropped presets, effects and sounds ("add sounds").

    Threading: play(), stop() and the strip hooks [audio thread, inside the
    instrument's block]; they read what the message thread publishes in atomics and the lists'
    active items (tried). Everything that changes what they use happens under the frame's lock.
    Everything else [message thread].
*/
class VromPad : public tarq::sampler::Pad,
                public tarq::sampler::dsp::VoiceSource,
                private juce::ChangeListener,
                private tarq::routing::AudioItemClientListener
{
    TARQ_XMLABLE (VromPad)

public:
    /** A pad of the instrument: its strip on the instrument's bus list, referring to the first
        voice group, with no layers. */
    explicit VromPad (tarq::sampler::SamplerInstrument& instrument);
    ~VromPad() override;

    //==============================================================================
    void play (int velocity, int channel) noexcept override;
    void stop() noexcept override;

    /** Its layer list is free, and with notes its pool and its layers' pools. A free pad lists
        its layers for the block then, under that one look at the list. [audio thread] */
    bool isFree (bool withNotes) const noexcept override;

    /** Under the frame's lock: every layer and every effect of the strip go (to the history's
        trash with a history). */
    void clear (tarq::core::TarqHistory* history) override;

    void prepareBuses (int numSamples) noexcept override;
    void renderBuses (int numSamples, tarq::routing::SSE2TransportBuffer& unrouted) noexcept override;

    double getMostNegativePredelay() const override;
    int getStripLatency() const override;
    int getLayerLatency() const override;
    void setLatencyCompensation (int a, int b) override;

    /** A selection the audio thread asked for, then the pad's own pending changes. */
    void deliverPendingChanges() override;

    /** The pad's view in the editor's grid: a VromPadGUI. */
    std::unique_ptr<juce::Component> createView() override;

    /** The pad's editor (a VromPadEditor), in the editor window's pad pane and in the context
        area alike. */
    std::unique_ptr<juce::Component> createContextEditor() override;
    std::unique_ptr<juce::Component> createEditor() override    { return createContextEditor(); }

    /** The pad's scene of the context area: what was last shown for this pad. */
    tarq::gui::ContextEditorManagerScene& getContextStack() noexcept { return *contextStack; }

    /** The strips' send lists show the pad's name and whether it is selected. */
    void refreshSenders();

    //==============================================================================
    /** The layers and the strip (whose meter falls over a second); the pool is filled. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;

    /** Pads are never removed one by one: the grid holds them. */
    bool isRemovable() const override                           { return false; }

    /** The strip's sends follow the buses while the pad is in a list other than the trash. */
    void listChanged (tarq::core::List* newList) override;

    //==============================================================================
    /** A pad voice over the layers' pools. */
    std::unique_ptr<tarq::sampler::dsp::Voice> createVoice() override;

    /** The own voice group's stored count and the voices that fade after it stole or choked
        them; none without a group. */
    int getWantedVoiceCount() const override;

    //==============================================================================
    /** The pad's element, written for a preset (flags 1). */
    std::unique_ptr<tarq::frame::Preset> createPreset (tarq::frame::PresetListBase* list, int restoreMode) override;

    /** A pad preset: read into this pad under the frame's lock. */
    void presetChanged (tarq::frame::PresetListBase* list, const juce::XmlElement& element,
                        tarq::core::TarqHistory* history, int restoreMode) override;

    /** The pad takes the other pad's layers, effects, target bus and play parameters as copies
        (one undo step "copy pad" with a history); onto itself nothing happens. */
    void copyFrom (VromPad& source, tarq::core::TarqHistory* history);

    /** The two pads exchange their layers, effects, target buses, voice groups and play
        parameters ("flip pads"); with itself nothing happens. */
    void flipWith (VromPad& other, tarq::core::TarqHistory* history);

    /** One new sound per audio file in the sound list and one new layer per sound, from the
        current template (or the one chosen from the menu) ("add sounds"); then the pad is the
        only selected one. */
    void addSounds (const juce::StringArray& files, tarq::core::TarqHistory* history, bool chooseTemplate);

    /** Pads (copy or flip), presets of layers, kits and pads, effects, layers' drops. */
    bool isInterestedInDrag (const tarq::routing::DraggedObjects& payload) override;
    void itemDropped (int x, int y, tarq::routing::DraggedObjects& payload) override;

    //==============================================================================
    tarq::routing::Bus& getBus() noexcept                       { return *bus; }
    tarq::sampler::PlayParameters& getPlayParameters() noexcept { return *playParameters; }
    tarq::sampler::SoundSetups& getSoundSetups() noexcept       { return *setups; }
    tarq::routing::AudioItemClientTyped<tarq::sampler::VoiceGroup>& getVoiceGroupClient() noexcept  { return *voiceGroup; }
    tarq::frame::PresetList<tarq::frame::Preset>& getPresetList() noexcept  { return presets; }
    tarq::sampler::SamplerInstrument* getInstrument() const     { return instrument.get(); }

    /** The pad's own voice group, or null. */
    tarq::sampler::VoiceGroup* getVoiceGroup() const            { return voiceGroup->getTypedItem(); }

    //==============================================================================
    /** The pad's attributes ("key"), its layers, its play parameters, its strip and its voice
        group (always with flags 0). */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Muted while it reads (under the frame's lock); a preset (flags 1) keeps the voice group. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, tarq::core::TarqHistory* history) override;

private:
    void parameterChanged (tarq::core::Parameter* parameter, tarq::core::TarqHistory* history) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void clientItemChanged (tarq::routing::AudioItemClient* client, tarq::routing::AudioItem* newItem) override;

    /** Fresh pad voices for the current layers and group (the sounding ones play to their end);
        the layers keep a voice ready for each of them. */
    void renewVoices();
    void watchGroup (tarq::sampler::VoiceGroup* group);

    /** The strips whose chains the pad's latency follows. */
    void watchStrips();
    void unwatchStrips();

    juce::CriticalSection& getFrameLock() const;

    juce::WeakReference<tarq::sampler::SamplerInstrument> instrument;
    tarq::sampler::SamplerInstrument& instrumentForAudio;      // outlives its pads
    std::unique_ptr<tarq::routing::AudioItemClientTyped<tarq::sampler::VoiceGroup>> voiceGroup;
    std::unique_ptr<tarq::sampler::SoundSetups> setups;
    tarq::frame::PresetList<tarq::frame::Preset> presets { "VromPad", "pad", "Vrom" };
    std::unique_ptr<tarq::routing::Bus> bus;
    std::unique_ptr<tarq::sampler::PlayParameters> playParameters;
    juce::Array<juce::WeakReference<tarq::sampler::SoundSetup>> watchedLayers;   // their strips
    std::unique_ptr<tarq::gui::ContextEditorManagerScene> contextStack;

    // Written on the message thread, read by the audio thread.
    std::atomic<tarq::sampler::VoiceGroup*> groupForAudio { nullptr };
    juce::WeakReference<tarq::sampler::VoiceGroup> watchedGroup;   // its voice count sizes the pools
    std::atomic<bool> selectionWanted { false };
    std::uint32_t lastTrigger = 0;      // audio thread: the note event that holds the key

    // Audio thread: the layers whose strips the running block renders, listed by the block's
    // check that the pad is free (which only reads the pad otherwise), and whether they are.
    mutable std::array<tarq::sampler::SoundSetup*, tarq::sampler::config::maxLayersPerPad> blockLayers {};
    mutable int numBlockLayers = 0;
    mutable bool layersListed = false;

    void listBlockLayers() const noexcept;      // under the layer list's lock

    JUCE_DECLARE_WEAK_REFERENCEABLE (VromPad)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPad)
};

} // namespace vrom
