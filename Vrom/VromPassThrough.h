// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VromPreset.h"

#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/NodePort.h"

namespace vrom
{

/** The node of the pass-through product: one audio port, which the frame both fills from the
    host and reads back, and one MIDI input port. Its processing sends the first two channels
    through the product's output bus (its effect chain, volume and pan) back into the same
    channels; an output bus without elements leaves them as they came. */
class PassThroughNode : public tarq::routing::AudioNode
{
    TARQ_XMLABLE (PassThroughNode)

public:
    explicit PassThroughNode (tarq::routing::BusList& outputBuses);

    /** Leaves the web before its parts go. */
    ~PassThroughNode() override;

    tarq::routing::AudioPort& getAudioPort() noexcept     { return audioPort; }
    tarq::routing::MidiPort& getMidiPort() noexcept       { return midiPort; }

    /** The channels through the bus list's block. [audio thread] */
    void processBlock() override;

    /** Grows the ports and the frames the input is read into. [message thread] */
    void reserveBlockSize (int maxNumSamples) override;

private:
    tarq::routing::BusList& buses;
    tarq::routing::AudioPort audioPort { getOutputPorts(), tarq::routing::NodePort::output };
    tarq::routing::MidiPort midiPort { getInputPorts() };
    tarq::routing::SSE2Buffer input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThroughNode)
};

/** The product that the deliverables host until the instrument exists: a simple product named
    "Vrom" with its own preset list, whose node lets the host's input through to its output
    through one output bus (MIDI is taken in and not given back). The bus starts without effects;
    its chain, volume and pan are stored in the product's presets and state, and its latency is
    the product's. Its main component is the "global settings" panel. [message thread]
*/
class VromPassThrough : public tarq::frame::SimpleProduct<VromPreset>,
                        private juce::ChangeListener
{
    TARQ_XMLABLE (VromPassThrough)

public:
    /** Binds itself to the frame, which owns it from then on. */
    explicit VromPassThrough (tarq::frame::TarqFrame& frame);
    ~VromPassThrough() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    /** The output bus chain's latency (its active elements). */
    int getLatencySamples() const override;

    std::unique_ptr<juce::Component> createMainComponent() override;

    /** The preset of the base, with the output buses. */
    std::unique_ptr<tarq::frame::Preset> createPreset (tarq::frame::PresetListBase* list, int restoreMode) override;

    /** The output buses of a preset or state; one that has none keeps an empty output bus. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, tarq::core::TarqHistory* history) override;

    PassThroughNode& getNode() noexcept                     { return node; }

    /** The bus list with the one output bus. */
    tarq::routing::BusList& getOutputBuses() noexcept       { return buses; }
    tarq::routing::Bus* getOutputBus() const                { return buses.getTypedItem (0); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { latencyChanged(); }
    void ensureOutputBus();

    tarq::routing::BusList buses;
    PassThroughNode node { buses };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPassThrough)
};

} // namespace vrom
