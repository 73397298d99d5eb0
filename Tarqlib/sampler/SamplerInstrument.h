// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PadGrid.h"
#include "SoundList.h"
#include "SoundSetup.h"
#include "VoiceGroup.h"

#include "Tarqlib/core/MidiChannelParameter.h"
#include "Tarqlib/modulation/ClassicModulationSources.h"
#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/NodePort.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::frame
{
class TarqFrame;
}

namespace tarq::sampler
{

/** The voice groups and the sound list that the sampler resources own, prepare and store for
    the instrument. [message thread] */
class InstrumentLists : public modulation::SamplerLists
{
public:
    InstrumentLists() = default;

    core::XmlAble* getVoiceGroups() override                    { return &voiceGroups; }
    core::XmlAble* getSoundList() override                      { return &sounds; }

    /** Voice groups first. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    VoiceGroups voiceGroups;
    SoundList sounds;

    JUCE_DECLARE_NON_COPYABLE (InstrumentLists)
};

/** The instrument's model and its node in the routing web: one MIDI input port, one audio
    output port, the pad grid, the mixer buses (and their unrouted mix), the MIDI channel
    parameter "chan" (0 "all", 1..16: notes on that channel select pads instead of playing them)
    and the look-ahead that negative predelays need. It shares the sampler resources (modulation
    sources, voice groups, sound list, MIDI hub) with the sampler node built on it, which renders
    the block (SamplerInstrumentModule).

    It is the host of every sound setup of its pads: their voices read its rate and latency,
    and its frame's lock excludes the audio block while setups change what voices use.

    Threading: [message thread], apart from the getters that the block uses.
*/
class SamplerInstrument : public routing::AudioNode,
                          public SoundSetupHost,
                          protected juce::ChangeListener
{
    TARQ_XMLABLE (SamplerInstrument)

public:
    /** Makes the instrument's pad grid once the rest of the instrument exists. */
    using PadGridMaker = std::function<std::unique_ptr<PadGrid> (SamplerInstrument&)>;

    /** An instrument over the resources (which outlive it), bound to the frame (may be null);
        the element factories are registered once per process. Without a maker the grid is a
        plain PadGrid, which makes no pads. */
    SamplerInstrument (modulation::SamplerResources& resources, frame::TarqFrame* frame, PadGridMaker makeGrid = {});
    ~SamplerInstrument() override;

    //==============================================================================
    /** Stores the rate; prepares the pad grid and the bus list. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Releases the pad grid and the bus list. */
    void releaseResources() override;

    /** Nothing here: the sampler node renders the block. */
    void processBlock() override {}

    /** The node's output port storage for blocks of up to this many samples. */
    void reserveBlockSize (int maxNumSamples) override;

    //==============================================================================
    /** The look-ahead that the most negative combined predelay needs: for every pad the pad's
        predelay seconds (p x |p|) plus the most negative of its layers', and the most negative
        sum over all pads m gives int (-m x rate) samples (0 when none is negative). Stored and
        answered. */
    virtual int updateLatency();

    /** The latency from the last updateLatency(), in the instrument's own samples. */
    int getLatency() const noexcept                             { return latency.load (std::memory_order_relaxed); }

    /** The look-ahead that voices add to their predelay (the product rounds getLatency() up). */
    void setInstrumentLatency (int samples) noexcept            { roundedLatency.store (samples, std::memory_order_relaxed); }

    /** The mixer buses' flag in the editor's state. */
    virtual bool isBussesVisible() const                        { return bussesVisible; }
    virtual void setBussesVisible (bool shouldBeVisible);

    /** Whether any voice group has a voice sounding; true while an edit holds the group list.
        [any thread]; tries the list's lock. */
    bool isAnyVoiceGroupActive() const noexcept;

    //==============================================================================
    modulation::SamplerResources& getResources() noexcept       { return resources; }
    modulation::MidiRemoteHub& getHub() noexcept                { return resources.getHub(); }
    frame::TarqFrame* getFrame() const;
    PadGrid& getPadGrid() noexcept                              { return *padGrid; }
    core::MidiChannelParameter& getMidiChannelParameter() noexcept  { return midiChannel; }
    routing::MidiPort& getMidiInputPort() noexcept              { return midiInput; }
    routing::AudioPort& getAudioOutputPort() noexcept           { return audioOutput; }

    /** "padmode": 1 in a new instrument, read by the editor. */
    int getPadMode() const noexcept                             { return padMode; }

    /** The toolbar's "midiSelect": a pad played by MIDI also becomes the selected pad while "chan"
        is "all". A change sends the change message. [audio thread reads] */
    bool getMidiSelect() const noexcept                         { return midiSelect.load (std::memory_order_relaxed); }
    void setMidiSelect (bool shouldSelect);

    /** A new trigger number for a note event (voices of one event never choke each other).
        [audio thread] */
    std::uint32_t nextTrigger() noexcept                        { return ++triggerCounter; }

    //==============================================================================
    // What the sound setups of the pads need of their instrument.
    VoiceGroups& getVoiceGroups() override;
    SoundList& getSoundList() override;
    routing::BusList& getBusList() override                     { return busList; }
    routing::AudioNode* getSamplerNode() override               { return this; }
    const modulation::ModulationInfo& getModulationInfo() override  { return resources.getInfo(); }
    juce::CriticalSection& getFrameLock() override;
    double getSampleRate() const override                       { return sampleRate.load (std::memory_order_relaxed); }
    int getInstrumentLatency() const override                   { return roundedLatency.load (std::memory_order_relaxed); }
    routing::MultiClientAudioSampleBuffer<float>* getSamplerOutput() override  { return blockOutput; }
    void layerLatencyChanged() override;
    void setupsChanged() override                               { sendChangeMessage(); }
    void restoreLayerSources (const juce::XmlElement& controller, core::TarqHistory* history) override;

    //==============================================================================
    /** The bus list, "chan", the pad grid, "padmode", then the routing node's attributes. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The bus list, the pad grid, "chan", "padmode" (0 when absent), the routing node's part. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Deletes the pads while everything they refer to still exists; the node that owns the
        resources calls it before they go. */
    void deletePadGrid();

    /** The output that voices without a bus mix into, for the running block only. [audio thread] */
    void setBlockOutput (routing::MultiClientAudioSampleBuffer<float>* output) noexcept  { blockOutput = output; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A change of the pad selection or of the buses; the sampler node adds what it shows. */
    virtual void instrumentChanged (juce::ChangeBroadcaster* source);

private:
    modulation::SamplerResources& resources;
    juce::WeakReference<frame::TarqFrame> frame;
    routing::MidiPort midiInput { getInputPorts() };
    routing::BusList busList;
    routing::AudioPort audioOutput { getOutputPorts(), routing::NodePort::output };
    core::MidiChannelParameter midiChannel;
    std::unique_ptr<PadGrid> padGrid;
    juce::CriticalSection fallbackLock;     // stands for the frame's lock when there is no frame

    int padMode = 1;
    bool bussesVisible = true;
    std::atomic<bool> midiSelect { false };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> latency { 0 };
    std::atomic<int> roundedLatency { 0 };
    std::uint32_t triggerCounter = 0;                                     // audio thread
    routing::MultiClientAudioSampleBuffer<float>* blockOutput = nullptr;  // audio thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerInstrument)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerInstrument)
};

} // namespace tarq::sampler
