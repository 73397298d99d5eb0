// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <array>
#include <memory>
#include <vector>

namespace tarq::test
{

class TestAudioNode;

/** Where rendered nodes note themselves, in a fixed array so that rendering allocates nothing. */
struct RenderLog
{
    void add (TestAudioNode* node) noexcept
    {
        if (length < (int) entries.size())
            entries[(size_t) length++] = node;
    }

    void clear() noexcept                                       { length = 0; }

    /** The names of the logged nodes, joined by spaces. */
    juce::String names() const;

    std::array<TestAudioNode*, 128> entries {};
    int length = 0;
};

/** An audio node with as many stereo audio inputs and outputs and MIDI inputs as asked for, all
    entered in its typed arrays. Its processing keeps what it found in its first input and MIDI
    port and writes its first output; it logs its name into a shared log when it has one.

    Ports have no links, so the nodes feeding it are given directly (feedFrom()), and
    collectInputNodes() / collectOutputNodes() answer them, as a node class with real links would. */
class TestAudioNode : public routing::AudioNode
{
public:
    explicit TestAudioNode (const juce::String& name = {}, int numAudioInputs = 1, int numAudioOutputs = 1,
                            int numMidiInputs = 1)
    {
        setName (name);

        for (int i = 0; i < numAudioInputs; ++i)
            addInputAudioPort (*audioInputs.emplace_back (std::make_unique<routing::AudioPort> (getInputPorts(), routing::NodePort::input)));

        for (int i = 0; i < numMidiInputs; ++i)
            addInputMidiPort (*midiInputs.emplace_back (std::make_unique<routing::MidiPort> (getInputPorts())));

        for (int i = 0; i < numAudioOutputs; ++i)
            addOutputAudioPort (*audioOutputs.emplace_back (std::make_unique<routing::AudioPort> (getOutputPorts(), routing::NodePort::output)));
    }

    /** Leaves every web before its own parts go. */
    ~TestAudioNode() override       { leaveRenderOrder(); }

    /** Records that the source feeds this node (and this node the source's successors), then
        refreshes both nodes' arrays. */
    void feedFrom (TestAudioNode& source)
    {
        feeders.add (&source);
        source.feeds.add (this);
        updateNodeLinks();
        source.updateNodeLinks();
    }

    void collectInputNodes (juce::Array<routing::RoutingNode*>& nodes) const override   { collectFrom (feeders, nodes); }
    void collectOutputNodes (juce::Array<routing::RoutingNode*>& nodes) const override  { collectFrom (feeds, nodes); }

    bool takesPartInRendering() const override                { return takesPart; }

    void processBlock() override
    {
        ++processCount;
        pendingWhenProcessed = getPendingCount();

        if (log != nullptr)
            log->add (this);

        if (! audioInputs.empty())
        {
            auto& in = audioInputs.front()->getChannels();
            seenInput.clearQuick();

            for (int c = 0; c < in.getNumChannels(); ++c)
                for (int s = 0; s < in.getChannel (c).length; ++s)
                    seenInput.add (in.getReadPointer (c)[s]);
        }

        if (! midiInputs.empty())
            seenMidiEvents = midiInputs.front()->getEvents().getNumEvents();

        if (! audioOutputs.empty())
        {
            auto& out = audioOutputs.front()->getChannels();

            for (int c = 0; c < out.getNumChannels(); ++c)
            {
                std::fill (out.getWritePointer (c), out.getWritePointer (c) + out.getNumSamples(), outputValue);
                out.countWrite (c);
            }
        }
    }

    std::vector<std::unique_ptr<routing::AudioPort>> audioInputs, audioOutputs;
    std::vector<std::unique_ptr<routing::MidiPort>> midiInputs;
    juce::Array<TestAudioNode*> feeders, feeds;
    bool takesPart = true;

    int processCount = 0;
    int pendingWhenProcessed = 0;
    juce::Array<float> seenInput;         // every sample of the first input, channel after channel
    int seenMidiEvents = 0;
    float outputValue = 0.5f;

    RenderLog* log = nullptr;

private:
    static void collectFrom (const juce::Array<TestAudioNode*>& from, juce::Array<routing::RoutingNode*>& nodes)
    {
        for (int i = from.size(); --i >= 0;)
            if (from.getUnchecked (i)->takesPartInRendering())
                nodes.addIfNotAlreadyThere (from.getUnchecked (i));
    }
};

inline juce::String RenderLog::names() const
{
    juce::StringArray all;

    for (int i = 0; i < length; ++i)
        all.add (entries[(size_t) i]->getName());

    return all.joinIntoString (" ");
}

/** A list of audio nodes, so that nodes can move to the trash and between lists. */
class TestNodeList : public routing::TypedAudioItemList<routing::RoutingNode>
{
    TARQ_XMLABLE (TestNodeList)

public:
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement*) override
    {
        return std::make_unique<TestAudioNode>();
    }

    /** Appends a new node with the name, directly. */
    TestAudioNode& add (const juce::String& name)
    {
        auto* node = new TestAudioNode (name);
        node->moveToList (this, -1, nullptr);
        return *node;
    }
};

} // namespace tarq::test
