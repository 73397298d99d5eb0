// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/MultiClientAudioSampleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarq::routing
{

class AudioNode;
class NodePort;
class RoutingNode;

/** One of the two port lists of a routing node (its inputs or its outputs), in the order in
    which the ports were made. It does not own its ports: they belong to whoever made them, and
    a port takes itself out of its list when it is destroyed.

    Threading: [message thread]. The block processing never walks port lists (it walks the
    node's typed port arrays), so the list has no lock.
*/
class NodePortList
{
public:
    /** An empty list of the node (which may be null). */
    explicit NodePortList (RoutingNode* ownerNode);

    /** Ports that outlive the list find it gone and leave it alone. */
    ~NodePortList();

    int getNumPorts() const noexcept                        { return ports.size(); }

    /** The port at the position, or null outside the list. */
    NodePort* getPort (int index) const noexcept            { return ports[index]; }

    /** The position of the port in this list, or -1. */
    int indexOf (const NodePort* port) const noexcept       { return ports.indexOf (const_cast<NodePort*> (port)); }

    const juce::Array<NodePort*>& getPorts() const noexcept { return ports; }

    /** The node that owns the list, or null when it has none or it is gone. */
    RoutingNode* getNode() const;

private:
    friend class NodePort;

    juce::Array<NodePort*> ports;
    juce::WeakReference<RoutingNode> node;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodePortList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodePortList)
};

//==============================================================================
/** A place where audio or MIDI enters or leaves a routing node. A port appends itself to the list
    it is made in and stays there until it is destroyed; its identity is a fresh random id, which
    the node's element stores ("portid_...") so that it survives saving and loading. Ports are
    never linked to one another: a port's data changes only when its node or the frame writes it.

    Threading: made and destroyed on the message thread, by the code that builds the model.
*/
class NodePort : public AudioItem
{
    TARQ_XMLABLE (NodePort)

public:
    /** The direction that a port made in an input list / an output list gives. */
    static constexpr int input = 0;
    static constexpr int output = 1;

    /** Takes itself out of its list when the list still exists. */
    ~NodePort() override;

    /** 0 for a port made as an input, 1 for one made as an output (a MIDI port always gives 0). */
    int getDirection() const noexcept                       { return direction; }

    /** The list the port was made in, or null when it is gone. */
    NodePortList* getPortList() const                       { return list.get(); }

    /** The node that owns the port's list, or null (no node, or gone). */
    RoutingNode* getNode() const                            { return node.get(); }

    juce::String getIconName() const override               { return "jack"; }

    /** A port has nothing to prepare: its buffer is sized by its node for every block. */
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

protected:
    NodePort (NodePortList& listToJoin, int portDirection);

private:
    int direction;
    juce::WeakReference<NodePortList> list;
    juce::WeakReference<RoutingNode> node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodePort)
};

//==============================================================================
/** A port holding one block of planar float channels (2 channels of 0 samples when made).

    Writers count their writes per channel instead of clearing (MultiClientAudioSampleBuffer);
    the owning audio node silences input channels that nobody wrote before it processes.

    Threading: the channels are written and read on the audio thread, by the frame inside its
    lock and by the owning node's processing under the node's lock.
*/
class AudioPort : public NodePort
{
    TARQ_XMLABLE (AudioPort)

public:
    /** Makes a port at the end of the list; direction NodePort::input (0) or NodePort::output (1). */
    AudioPort (NodePortList& listToJoin, int portDirection);

    /** Weak references read null from here on; an owner that still lists the port in its typed
        arrays forgets it. */
    ~AudioPort() override;

    /** The block's channels. [audio thread, under the frame's or the node's lock] */
    MultiClientAudioSampleBuffer<float>& getChannels() noexcept             { return channels; }
    const MultiClientAudioSampleBuffer<float>& getChannels() const noexcept { return channels; }

    /** The node of its list as an audio node, taken when the port was made; null when that node
        is not an audio node. Valid while getNode() is not null. */
    AudioNode* getOwner() const noexcept                    { return owner; }

private:
    MultiClientAudioSampleBuffer<float> channels;
    AudioNode* owner = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioPort)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPort)
};

//==============================================================================
/** A port holding the MIDI events of one block and the number of writers that put events into it.

    The owning node sets the write count to 0 before each block; a writer (the frame, after it
    has swapped the host's events in) counts itself; when the node renders a MIDI input whose
    count is still 0 it empties the events first, so stale events are never played twice.

    Threading: as for AudioPort.
*/
class MidiPort : public NodePort
{
    TARQ_XMLABLE (MidiPort)

public:
    /** Makes a port at the end of the list, always with direction 0. */
    explicit MidiPort (NodePortList& listToJoin);

    /** Weak references read null from here on; an owner that still lists the port forgets it. */
    ~MidiPort() override;

    /** The block's events; exchange contents with swapWith() to move them without copying.
        [audio thread] */
    juce::MidiBuffer& getEvents() noexcept                  { return events; }
    const juce::MidiBuffer& getEvents() const noexcept      { return events; }

    int getWriteCount() const noexcept                      { return writeCount; }

    /** Counts one writer of the events in this block. [audio thread] */
    void countWrite() noexcept                              { ++writeCount; }

    /** Forgets the writes; done by the owning node when a block starts. [audio thread] */
    void clearWriteCount() noexcept                         { writeCount = 0; }

    /** As for AudioPort::getOwner(). */
    AudioNode* getOwner() const noexcept                    { return owner; }

private:
    juce::MidiBuffer events;
    int writeCount = 0;
    AudioNode* owner = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPort)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPort)
};

} // namespace tarq::routing
