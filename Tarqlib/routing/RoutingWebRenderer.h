// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/RoutingNode.h"

#include <juce_events/juce_events.h>

namespace tarq::routing
{

/** Renders the nodes of a routing web once per block, in a render order in which every node
    comes after the nodes that feed it. The order itself is built by a subclass
    (AudioRoutingWeb); here rebuildRenderOrder() only empties it.

    Per block: setBlockSize(n) prepares every ordered node (last to first), the caller fills the
    input ports, then renderBlock() renders every ordered node in order, each under its own lock.

    Threading: rebuildRenderOrder() and prepare() run on the thread that prepares the processor
    and hold the web's lock. setBlockSize() and renderBlock() run on the audio thread; they only
    try that lock and each node's lock, so a rebuild or a node edit in progress costs a silent
    block instead of a wait (isBlockComplete() answers false for it), and a block whose order was
    rebuilt after setBlockSize() renders nothing. Neither allocates. The order holds plain
    pointers: a node leaves every order that holds it, under the web's lock, before it is
    destroyed (RoutingNode::leaveRenderOrder()), so the audio thread never meets a node that is
    going away.
*/
class RoutingWebRenderer : public juce::ChangeBroadcaster
{
public:
    RoutingWebRenderer() = default;
    ~RoutingWebRenderer() override;

    /** Builds the render order; here it only empties it. Takes the web's lock. */
    virtual void rebuildRenderOrder();

    /** Rebuilds the order, then lets every ordered node grow its buffers for blocks of up to
        the size (under the node's lock), so that rendering such blocks allocates nothing. The
        web of a frame that renders is prepared under the frame's lock, which guards the root's
        ports (the frame fills them). [message thread] */
    void prepare (int maxBlockSize);

    /** Stores the block length, resets the next index and calls prepareBlock(n) on every ordered
        node from the last to the first, each under its own lock. [audio thread] */
    void setBlockSize (int numSamples) noexcept;

    /** Renders every ordered node in order, each under its own lock. Does nothing unless
        setBlockSize() prepared this block with the current order. [audio thread] */
    void renderBlock() noexcept;

    /** Whether the last block was prepared and rendered with every ordered node: false when the
        web's lock or a node's lock was held by an edit, so the block's output is incomplete and
        the caller plays silence instead. [audio thread] */
    bool isBlockComplete() const noexcept                          { return blockComplete; }

    /** Takes the node out of the order, waiting for a block in progress to end. Called by the
        node before it goes. [message thread] */
    void forgetNode (RoutingNode& node);

    /** The ordered nodes (skipping any that are gone). [message thread] */
    juce::Array<RoutingNode*> getRenderOrder() const;

    int getNumOrderedNodes() const noexcept                        { return renderOrder.size(); }
    int getBlockSize() const noexcept                              { return blockSize; }

    /** The position of the next node to render in the current block. */
    int getNextIndex() const noexcept                              { return nextIndex; }

    /** Guards the render order. */
    juce::CriticalSection& getLock() const noexcept                { return lock; }

protected:
    /** Replaces the order; the caller holds the web's lock. */
    void setRenderOrder (const juce::Array<RoutingNode*>& nodes);

private:
    void releaseNodes() noexcept;

    juce::Array<RoutingNode*> renderOrder;     // written under the lock; every node alive
    int nextIndex = 0;
    int blockSize = 0;
    bool isBlockPrepared = false;   // written under the lock: the block was prepared with this order
    bool blockComplete = false;     // audio thread only
    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingWebRenderer)
};

} // namespace tarq::routing
