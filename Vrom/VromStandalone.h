// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentControls.h"
#include "PadRenderer.h"
#include "VromGUIState.h"
#include "VromPadGrid.h"
#include "VromPreset.h"

#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/library/TagomatNode.h"
#include "Tarqlib/routing/MultiOverSampler.h"
#include "Tarqlib/routing/dsp/GapFader.h"
#include "Tarqlib/sampler/SamplerInstrumentModule.h"
#include "Tarqlib/sampler/VromAudioFilePlayer.h"

#include <array>
#include <atomic>
#include <memory>

namespace vrom
{

class SlaveInstance;

/** The instrument product: the one product every deliverable hosts, and at the same time the
    sampler node that the frame's routing web renders. On top of the sampler module it renders
    the whole instrument oversampled (the factor of its oversampler) and downsamples every output
    pair the block wrote, mixes the library's file previews (into a chosen bus, else the first
    pair) and the preset previews of its preview instance, and reports its latency: the
    look-ahead of negative predelays, the slowest path through pads and buses and the
    downsampling filter, as an impulse through it measures.

    A fresh instance applies the user's "default.xml", else the factory's, whose samples lie in
    the factory folder beside it (the factory kit on the first sixteen pads).

    Threading: processBlock() [audio thread] holds the oversampler's lock (tried) for the block,
    allocates nothing and waits for nothing; a block that cannot run is silent and counted, and
    its events wait for the next one. A change of the oversampling settings prepares the
    instrument again under the frame's lock on the message thread. Everything else [message
    thread].
*/
class VromStandalone : public tarq::frame::SimpleProduct<VromPreset>,
                       public tarq::sampler::SamplerInstrumentModule,
                       public tarq::routing::MultiOverSampler::Listener,
                       public PadRenderer,
                       public InstrumentControls,
                       private juce::AsyncUpdater
{
    TARQ_XMLABLE (VromStandalone)

public:
    /** Output pairs the instrument can render (and downsample). */
    static constexpr int maxOutputPairs = 16;

    /** Binds itself to the frame (which owns it from then on). A preview instance (one that a
        preset preview instance builds) has no preview instance and no library of its own; any
        other has both: the library's preview node (with the file player) previews the four audio
        file kinds, and the preview instance the pad, kit and layer presets. */
    explicit VromStandalone (tarq::frame::TarqFrame& frame, bool isPreviewInstance = false);
    ~VromStandalone() override;

    //==============================================================================
    /** The product's name stays "Vrom"; renaming does nothing. */
    juce::String getName() const override                       { return "Vrom"; }
    void setName (const juce::String&) override                 {}
    juce::String getProductName() const override                { return "Vrom"; }
    bool getNameFlag() const override                           { return true; }

    //==============================================================================
    /** The rate the preview instance renders at (the instrument's oversampled rate), or 44100
        before the instrument was prepared. */
    double getRenderSampleRate() const override;

    /** A freeze: the preview instance renders the pad's preset into the writer. */
    void renderToFile (tarq::frame::PresetSource& pad, std::unique_ptr<juce::AudioFormatWriter> writer,
                       std::function<void (bool completed)> onFinished) override;

    tarq::frame::TarqFrame* getFrame() const                    { return Product::getFrame(); }

    /** The oversampler's rate, then the whole instrument at the oversampled rate for blocks of
        up to the size (times the factor). [message thread, audio stopped] */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    /** Host frames by which the output lags a note. */
    int getLatencySamples() const override                      { return hostLatency.load (std::memory_order_relaxed); }

    /** The three-column layout and the instrument toolbar. */
    std::unique_ptr<juce::Component> createMainComponent() override;

    /** 900 x 556, higher when the toolbar, the help bar and the middle column with a pad grid
        of the instrument's rows at their minimum sizes need more. */
    juce::Rectangle<float> getDefaultEditorSize() const override;
    std::unique_ptr<juce::Component> createToolbar() override;

    /** Empties the model into the frame's history's trash. */
    void clearAll() override;

    /** The user's "default.xml", else the factory's (its samples named from its folder); then
        the user's default pad map, when one was saved, gives the grid its size, keys and names. */
    void loadDefault() override;

    //==============================================================================
    /** The oversampled instrument block of the current host block. [audio thread] */
    void processBlock() override;

    /** Room for the host block times the factor. */
    void reserveBlockSize (int maxNumSamples) override;

    /** The look-ahead (rounded up to the factor), the pads' latency compensation and the
        latency reported to the host; the host is told when it changed. */
    int updateLatency() override;

    /** The oversampled rate changed: the instrument is prepared again (under the frame's lock,
        from the message thread, unless a preparation runs already). */
    void oversamplingChanged (double oversampledRate) override;

    //==============================================================================
    /** The product's preset: type "Vrom", the "uistate", then the instrument (restore mode 2
        for presets). */
    std::unique_ptr<tarq::frame::Preset> createPreset (tarq::frame::PresetListBase* list, int restoreMode) override;

    /** Applies a product preset (or the default file) under the frame's lock. What the preset
        list prepares for a kit before it is applied (readPresetFile, a restored state, the
        default): its sample files read and decoded while the instrument plays on, then every
        voice faded out while new notes wait for the new kit (they play once it is applied). */
    void presetChanged (tarq::frame::PresetListBase* list, const juce::XmlElement& element,
                        tarq::core::TarqHistory* history, int restoreMode) override;

    /** The resources and instrument, the library (a whole state only, restore mode 0), the GUI
        state, the oversampler and the preview bus. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The sample files the element names are read first, outside the lock (unless the caller
        holds it; they are in the cache by then when the preset list prepared the element). Then,
        under the frame's lock: the instrument; a whole state or default (restore mode 0) also
        the GUI state and the oversampler; the preview bus. Then, for restore mode 0, the library
        (outside the lock: the audio thread reads nothing of it but the player). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, tarq::core::TarqHistory* history) override;

    /** The window state, the oversampling settings and the library (the preset list carries
        the instrument itself). */
    void readFrameStateAttributes (const juce::XmlElement& element) override;

    //==============================================================================
    tarq::routing::MultiOverSampler& getOverSampler() noexcept  { return overSampler; }
    VromPadGrid& getVromPadGrid() noexcept                      { return static_cast<VromPadGrid&> (getPadGrid()); }
    VromGUIState& getGUIState() noexcept override               { return guiState; }
    SlaveInstance* getPreviewInstance() const noexcept          { return previewInstance.get(); }
    tarq::sampler::VromAudioFilePlayer* getFilePlayer() const noexcept  { return filePlayer; }

    /** The product's settings, the instrument's section (its pad-map row: the grid's "padmap"
        presets), then the library's section "Tagomat" (not in a preview instance). */
    void addToPropertyPanel (juce::PropertyPanel& panel) override;

    /** The title of the instrument's settings section: the instrument's name, or "instrument"
        while it has none. */
    juce::String getInstrumentSectionName();

    /** The library (of the preview node), or null in a preview instance. */
    tarq::library::Tagomat* getLibrary() override               { return previewNode.get(); }

    /** The library's preview node, or null in a preview instance. */
    tarq::library::TagomatNode* getPreviewNode() const noexcept { return previewNode.get(); }
    bool isPreviewInstance() const noexcept                     { return previewOnly; }

    /** The bus that file previews sound through, or none (the first pair). */
    tarq::routing::AudioItemClientTyped<tarq::routing::Bus>& getPreviewOutput() noexcept  { return previewOutput; }

    bool isBussesVisible() const override                       { return guiState.bussesVisible; }
    void setBussesVisible (bool shouldBeVisible) override;
    bool isBrowserVisible() const noexcept                      { return guiState.browserVisible; }

    // What the editor's toolbar and layout ask of the instrument.
    tarq::frame::Product& getInstrumentProduct() override       { return *this; }
    juce::ChangeBroadcaster& getInstrumentBroadcaster() override;
    bool areBussesVisible() override                            { return isBussesVisible(); }
    bool isMidiSelectOn() override                              { return getMidiSelect(); }
    void setMidiSelectOn (bool shouldSelect) override           { setMidiSelect (shouldSelect); }
    tarq::core::Parameter* getMidiChannel() override            { return &getMidiChannelParameter(); }
    tarq::routing::AudioItemList& getPads() override            { return getPadGrid(); }
    tarq::routing::AudioItemList& getBusses() override          { return getBusList(); }
    void setBrowserVisible (bool shouldBeVisible);

    /** The factor the running blocks use. [any thread] */
    int getPreparedFactor() const noexcept                      { return preparedFactor.load (std::memory_order_relaxed); }

    /** Host blocks that the oversampling stage could not render (a change of the oversampling
        was being prepared): what sounded fades out, and fades in again after. [any thread] */
    int getSkippedOversampledBlockCount() const noexcept        { return skippedBlocks.load (std::memory_order_relaxed); }

    /** The delay of the downsampling alone, in host frames, measured with an impulse. */
    int getDownsamplingDelay() const noexcept                   { return downsamplingDelay; }

protected:
    void mixIntoBuses (int numSamples) noexcept override;

private:
    void loadDefaultState();
    void applyUserDefaultPadMap();

    void handleAsyncUpdate() override;
    void prepareInstrument();
    void measureDownsamplingDelay();
    void retimeEvents (int factor) noexcept;
    void mixPreviews (int numSamples) noexcept;
    void downsampleWrittenPairs (int hostFrames, int factor) noexcept;

    const bool previewOnly;
    VromGUIState guiState;
    tarq::routing::AudioItemClientTyped<tarq::routing::Bus> previewOutput;
    tarq::routing::MultiOverSampler overSampler;
    std::array<std::unique_ptr<tarq::routing::MultiOverSampler::Renderer>, maxOutputPairs> renderers;
    std::unique_ptr<SlaveInstance> previewInstance;
    std::unique_ptr<tarq::library::TagomatNode> previewNode;
    tarq::sampler::VromAudioFilePlayer* filePlayer = nullptr;  // the node's player

    double hostSampleRate = 0.0;
    int hostBlockSize = 0;
    int downsamplingDelay = 0;
    bool preparing = false;
    std::atomic<int> preparedFactor { 1 };
    std::atomic<int> hostLatency { 0 };
    std::atomic<int> skippedBlocks { 0 };

    // Audio thread only, sized in preparation.
    juce::MidiBuffer retimed;
    juce::AudioBuffer<float> previewBlock;
    tarq::routing::SSE2Buffer previewFrames, pairFrames, pairFramesBase;
    tarq::routing::GapFader hostGapFader;      // the output port's channels at the host's rate
    int currentFactor = 1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VromStandalone)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromStandalone)
};

} // namespace vrom
