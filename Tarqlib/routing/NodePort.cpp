// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodePort.h"

#include "Tarqlib/routing/AudioNode.h"

namespace tarq::routing
{

// Ties ports to the list they are made in and, for audio and MIDI ports, to the audio node behind
// that list. A port adds itself on construction and removes itself on destruction. List and node
// are held weakly, so either may go before the port does.
NodePortList::NodePortList (RoutingNode* ownerNode)
    : node (ownerNode)
{
}

NodePortList::~NodePortList()
{
    masterReference.clear();
    node = nullptr;
}

RoutingNode* NodePortList::getNode() const
{
    return node.get();
}

//==============================================================================
NodePort::NodePort (NodePortList& listToJoin, int portDirection)
    : direction (portDirection),
      list (&listToJoin),
      node (listToJoin.getNode())
{
    setNewId();
    listToJoin.ports.add (this);
}

NodePort::~NodePort()
{
    if (auto* owningList = list.get())
        owningList->ports.removeAllInstancesOf (this);

    list = nullptr;
    node = nullptr;
}

//==============================================================================
namespace
{
    AudioNode* asAudioNode (NodePortList& list)
    {
        // Gives null both when the list has no node and when its node is not an AudioNode.
        return dynamic_cast<AudioNode*> (list.getNode());
    }
}

AudioPort::AudioPort (NodePortList& listToJoin, int portDirection)
    : NodePort (listToJoin, portDirection),
      owner (asAudioNode (listToJoin))
{
    channels.setSize (2, 0);
}

AudioPort::~AudioPort()
{
    // Weak references to the port turn null before the owner is called. The base destructor runs
    // later, so the port is still in its list while the owner forgets it.
    masterReference.clear();

    // The owner is only valid while its node is; a node that is gone has taken its arrays along.
    if (owner != nullptr && getNode() != nullptr)
        owner->forgetPort (*this);
}

//==============================================================================
MidiPort::MidiPort (NodePortList& listToJoin)
    : NodePort (listToJoin, NodePort::input),
      owner (asAudioNode (listToJoin))
{
}

MidiPort::~MidiPort()
{
    masterReference.clear();

    if (owner != nullptr && getNode() != nullptr)
        owner->forgetPort (*this);
}

} // namespace tarq::routing
