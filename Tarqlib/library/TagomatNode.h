// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tagomat.h"

#include "Tarqlib/routing/AudioNode.h"
#include "Tarqlib/routing/NodePort.h"

#include <memory>

namespace tarq::library
{

/** The sample library joined to the audio side: one object that is the library (tags, results,
    the preview player) and an audio node named "Tagomat" whose one output port of two channels
    carries the previews. The instrument makes one and keeps it for its lifetime; the node is in
    no list and is never undoable. Its element is the library's.

    Threading: processBlock() [audio thread] counts both channels written and lets the player
    render into them; the player only tries its lock (a busy block is silent and counted),
    allocates nothing and leaves the deletion of ended previews to the message thread. The node
    never touches the database there. Everything else [message thread].
*/
class TagomatNode : public routing::AudioNode,
                    public Tagomat
{
    TARQ_XMLABLE_NAMED ("Tagomat")

public:
    /** The library with the player given (owned), or a player of its own when null; the four
        audio file kinds are registered with the player as their handler. */
    explicit TagomatNode (std::unique_ptr<sampler::AudioFilePlayer> player = nullptr);

    /** Leaves any render order, deletes the port, then the library (and its player). */
    ~TagomatNode() override;

    /** Stores the rate and the block size in the player (pieces of that size render any block)
        and makes room in the port for blocks of that size. [message thread, audio stopped] */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Nothing to give back. */
    void releaseResources() override {}

    /** Both channels counted as written, then the player's previews rendered into them (cleared
        first). [audio thread, under the node's lock] */
    void processBlock() override;

    routing::AudioPort& getOutputPort() noexcept            { return *outputPort; }

    /** The library's own element content. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    std::unique_ptr<routing::AudioPort> outputPort;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagomatNode)
};

} // namespace tarq::library
