// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VromPreset.h"

#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/NodePort.h"

namespace vrom
{

/** The node of the pass-through product: one audio port, which the frame both fills from the
    host and reads back (so whatever came in goes out), and one MIDI input port. Its processing
    leaves the port as the frame filled it. */
class PassThroughNode : public tarq::routing::AudioNode
{
    TARQ_XMLABLE (PassThroughNode)

public:
    PassThroughNode();
    ~PassThroughNode() override;

    tarq::routing::AudioPort& getAudioPort() noexcept     { return audioPort; }
    tarq::routing::MidiPort& getMidiPort() noexcept       { return midiPort; }

    void processBlock() override {}

private:
    tarq::routing::AudioPort audioPort { getOutputPorts(), tarq::routing::NodePort::output };
    tarq::routing::MidiPort midiPort { getInputPorts() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThroughNode)
};

/** The product that the deliverables host until the instrument exists: a simple product named
    "Vrom" with its own preset list, whose node lets the host's input through to its output
    (MIDI is taken in and not given back). Its main component is the "global settings" panel.
    [message thread]
*/
class VromPassThrough : public tarq::frame::SimpleProduct<VromPreset>
{
    TARQ_XMLABLE (VromPassThrough)

public:
    /** Binds itself to the frame, which owns it from then on. */
    explicit VromPassThrough (tarq::frame::TarqFrame& frame);
    ~VromPassThrough() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    std::unique_ptr<juce::Component> createMainComponent() override;

    PassThroughNode& getNode() noexcept                     { return node; }

private:
    PassThroughNode node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPassThrough)
};

} // namespace vrom
