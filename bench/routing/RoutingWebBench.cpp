// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a web of 64 nodes for a 128-frame block (block start plus render: ordered walk,
// node locks, pending counts, write-count resets and silencing of unwritten inputs), beside the
// nodes' own processing called directly in the same order with nothing around it. Two shapes:
// a chain of 64 nodes ending at the root, and 63 independent feeders of the root. Each node runs
// a one-pole low-pass on its stereo input and mixes its output into the inputs of the nodes it
// feeds, as connections would. Counter: node-frames/s (64 x 128 per block).

#include "Tarqlib/routing/AudioRoutingWeb.h"
#include "Tarqlib/routing/AudioNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace tarq::routing;

namespace
{
    constexpr int numNodes = 64;
    constexpr int blockFrames = 128;

    class BenchNode : public AudioNode
    {
    public:
        BenchNode()
        {
            addInputAudioPort (input);
            addOutputAudioPort (output);
            input.getChannels().setSize (2, blockFrames);
        }

        void feedFrom (BenchNode& source)
        {
            feeders.add (&source);
            source.feeds.add (this);
            updateNodeLinks();
            source.updateNodeLinks();
        }

        void collectInputNodes (juce::Array<RoutingNode*>& nodes) const override
        {
            for (int i = feeders.size(); --i >= 0;)
                nodes.addIfNotAlreadyThere (feeders.getUnchecked (i));
        }

        void collectOutputNodes (juce::Array<RoutingNode*>& nodes) const override
        {
            for (int i = feeds.size(); --i >= 0;)
                nodes.addIfNotAlreadyThere (feeds.getUnchecked (i));
        }

        void processBlock() override
        {
            auto& in = input.getChannels();
            auto& out = output.getChannels();
            const int n = std::min (in.getNumSamples(), out.getNumSamples());

            for (int c = 0; c < 2; ++c)
            {
                const float* src = in.getReadPointer (c);
                float* dst = out.getWritePointer (c);
                float z = state[c];

                for (int s = 0; s < n; ++s)
                {
                    z += 0.1f * (src[s] + 0.01f - z);
                    dst[s] = z;
                }

                state[c] = z;
                out.countWrite (c);

                for (auto* target : feeds)
                {
                    auto& targetIn = target->input.getChannels();
                    float* mix = targetIn.getWritePointer (c);

                    if (targetIn.getWriteCount (c) == 0)
                        std::copy (dst, dst + n, mix);
                    else
                        for (int s = 0; s < n; ++s)
                            mix[s] += dst[s];

                    targetIn.countWrite (c);
                }
            }
        }

        AudioPort input { getInputPorts(), NodePort::input };
        AudioPort output { getOutputPorts(), NodePort::output };
        juce::Array<BenchNode*> feeders, feeds;
        float state[2] = {};
    };

    struct BenchWeb
    {
        explicit BenchWeb (bool isChain)
        {
            for (int i = 0; i < numNodes; ++i)
                nodes.push_back (std::make_unique<BenchNode>());

            auto& root = *nodes.back();

            for (int i = 0; i + 1 < numNodes; ++i)
                (isChain ? *nodes[(size_t) i + 1] : root).feedFrom (*nodes[(size_t) i]);

            web.setRootNode (&root);
            web.prepare (blockFrames);
            order = web.getRenderOrder();
        }

        std::vector<std::unique_ptr<BenchNode>> nodes;
        AudioRoutingWeb web;
        juce::Array<RoutingNode*> order;
    };

    void setCounters (benchmark::State& state, bool isChain, const char* what)
    {
        state.SetLabel (std::string (what) + (isChain ? ", chain of 64" : ", 63 feeders of the root"));
        state.counters["node-frames/s"] = benchmark::Counter ((double) state.iterations() * numNodes * blockFrames,
                                                              benchmark::Counter::kIsRate);
    }

    void webRender (benchmark::State& state)
    {
        const bool isChain = state.range (0) != 0;
        BenchWeb w (isChain);

        for (auto _ : state)
        {
            w.web.setBlockSize (blockFrames);
            w.web.renderBlock();
            benchmark::DoNotOptimize (w.nodes.back()->output.getChannels().getReadPointer (0));
            benchmark::ClobberMemory();
        }

        setCounters (state, isChain, "routing web render");
    }

    void nodesOwnProcessing (benchmark::State& state)
    {
        const bool isChain = state.range (0) != 0;
        BenchWeb w (isChain);

        // The same blocks without the web: sizes and write counts as the web leaves them.
        w.web.setBlockSize (blockFrames);

        for (auto _ : state)
        {
            for (auto* node : w.order)
                static_cast<BenchNode*> (node)->processBlock();

            benchmark::DoNotOptimize (w.nodes.back()->output.getChannels().getReadPointer (0));
            benchmark::ClobberMemory();
        }

        setCounters (state, isChain, "nodes' own processing");
    }
}

BENCHMARK (webRender)->Arg (1)->Arg (0);
BENCHMARK (nodesOwnProcessing)->Arg (1)->Arg (0);
