// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's cost per block: a product whose node does nothing, driven through the frame's block
// processing (lock, denormal guard, MIDI exchange, mapping 32 input channels, render, copy back),
// beside the same web rendered directly (start the block, render) for the same block sizes.
// The difference is what the frame adds to every block.

#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/routing/AudioNode.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    /** A node that does nothing: what remains is the frame and the web. */
    class IdleNode : public routing::AudioNode
    {
    public:
        IdleNode()
        {
            addOutputAudioPort (audioPort);
            addInputMidiPort (midiPort);
        }

        void processBlock() override {}

        routing::AudioPort audioPort { getOutputPorts(), routing::NodePort::output };
        routing::MidiPort midiPort { getInputPorts() };
    };

    class IdleProduct : public frame::SimpleProduct<frame::Preset>
    {
    public:
        explicit IdleProduct (frame::TarqStudioFrame& studio) : SimpleProduct (studio, "Vrom")
        {
            studio.setInputChannelCount (32);
            studio.setAudioInputPort (&node.audioPort);
            studio.setAudioOutputPort (&node.audioPort);
            studio.setMidiInputPort (&node.midiPort);
        }

        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        IdleNode node;
    };

    struct Setup
    {
        explicit Setup (int blockSize) : buffer (2, blockSize)
        {
            product = new IdleProduct (frame);
            frame.setRateAndBufferSizeDetails (48000.0, blockSize);
            frame.prepareToPlay (48000.0, blockSize);
            buffer.clear();
            midi.ensureSize (1024);
            product->node.midiPort.getEvents().ensureSize (1024);
        }

        frame::TarqStudioFrame frame;
        IdleProduct* product;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    void throughTheFrame (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        Setup setup (blockSize);

        for (auto _ : state)
        {
            setup.frame.processBlock (setup.buffer, setup.midi);
            benchmark::DoNotOptimize (setup.buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void webDirectly (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        Setup setup (blockSize);
        auto& web = setup.frame.getRoutingWeb();

        for (auto _ : state)
        {
            web.setBlockSize (blockSize);
            web.renderBlock();
            benchmark::DoNotOptimize (setup.product->node.audioPort.getChannels().getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (throughTheFrame)->Arg (64)->Arg (512);
BENCHMARK (webDirectly)->Arg (64)->Arg (512);
