// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagomatNode.h"

namespace tarq::library
{

// Joins the tag library to the audio graph, so that previews from the library's player come out of
// a node's port. The constructor builds the port before it is registered with the node,
// prepareToPlay() sizes player and port, and processBlock() then lets the player write straight
// into the port's channels. Saving and loading go to the library base alone.
TagomatNode::TagomatNode (std::unique_ptr<sampler::AudioFilePlayer> playerToOwn)
    : routing::AudioNode (juce::Uuid()),
      Tagomat (std::move (playerToOwn))
{
    outputPort = std::make_unique<routing::AudioPort> (getOutputPorts(), routing::NodePort::output);
    // Two channels of zero samples: the port has its layout now and gets room for samples in
    // prepareToPlay().
    outputPort->getChannels().setSize (2, 0);

    moveToList (nullptr, -1, nullptr);
    updateNodeLinks();
    routing::AudioNode::setName ("Tagomat");
    addOutputAudioPort (*outputPort);

    registerAudioFileTypes();
}

TagomatNode::~TagomatNode()
{
    // Leaving the render order comes first, since processBlock() dereferences outputPort without a
    // check.
    leaveRenderOrder();
    outputPort.reset();
}

void TagomatNode::prepareToPlay (double sampleRate, int blockSize)
{
    if (auto* player = getPlayer())
        player->prepare (sampleRate, blockSize);

    const juce::ScopedLock sl (getLock());
    // A block size of 0 or less still reserves one sample.
    reserveBlockSize (juce::jmax (1, blockSize));
}

void TagomatNode::processBlock()
{
    auto& channels = outputPort->getChannels();
    const int numChannels = channels.getNumChannels();
    const int numSamples = channels.getNumSamples();

    for (int c = 0; c < juce::jmin (2, numChannels); ++c)
        channels.countWrite (c);

    if (numChannels == 0)
        return;

    // A view over the port's own channels: its pointer table lives inside the buffer object.
    juce::AudioBuffer<float> view (channels.getArrayOfWritePointers(), numChannels, numSamples);

    if (auto* player = getPlayer())
        player->renderBlock (view);
    else
        view.clear();
}

void TagomatNode::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    Tagomat::writeXmlAttributes (element, restoreMode);
}

void TagomatNode::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    Tagomat::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::library
