// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutingWebRenderer.h"

#include "Tarqlib/core/LockRanks.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarq::routing
{

using core::LockRank;

RoutingWebRenderer::~RoutingWebRenderer()
{
    const core::ScopedRankedLock sl (lock, LockRank::routingWeb);
    releaseNodes();
    renderOrder.clear();
}

void RoutingWebRenderer::releaseNodes() noexcept
{
    for (auto* node : renderOrder)
        node->orderingWebs.removeAllInstancesOf (this);
}

void RoutingWebRenderer::rebuildRenderOrder()
{
    const core::ScopedRankedLock sl (lock, LockRank::routingWeb);
    setRenderOrder ({});
}

void RoutingWebRenderer::prepare (int maxBlockSize)
{
    rebuildRenderOrder();

    // Each node grows its buffers under its own lock: a node already in the order may be
    // rendering (it is skipped for that block instead), and the web's lock is not held meanwhile.
    for (auto* node : getRenderOrder())
    {
        const core::ScopedRankedLock nodeLock (node->getLock(), LockRank::routingNode);
        node->reserveBlockSize (maxBlockSize);
    }
}

void RoutingWebRenderer::setRenderOrder (const juce::Array<RoutingNode*>& nodes)
{
    // Every node learns which webs order it, so that it can leave them before it goes.
    juce::Array<RoutingNode*> fresh (nodes);

    for (auto* node : fresh)
        node->orderingWebs.addIfNotAlreadyThere (this);

    for (auto* node : renderOrder)
        if (! fresh.contains (node))
            node->orderingWebs.removeAllInstancesOf (this);

    renderOrder.swapWith (fresh);
    nextIndex = 0;
    isBlockPrepared = false;
}

void RoutingWebRenderer::forgetNode (RoutingNode& node)
{
    // The shorter order is made in storage grown outside the lock, and the old order's storage
    // is freed after it, so the lock covers only the copy and the swap.
    juce::Array<RoutingNode*> remaining;

    for (bool done = false; ! done;)
    {
        int size = 0;

        {
            const core::ScopedRankedLock sl (lock, LockRank::routingWeb);
            size = renderOrder.size();
        }

        remaining.ensureStorageAllocated (size);
        const core::ScopedRankedLock sl (lock, LockRank::routingWeb);

        if (renderOrder.size() > size)
            continue;  // rebuilt meanwhile with more nodes: grow again

        remaining.clearQuick();

        for (auto* ordered : renderOrder)
            if (ordered != &node)
                remaining.add (ordered);

        renderOrder.swapWith (remaining);
        nextIndex = 0;
        isBlockPrepared = false;
        done = true;
    }

    node.orderingWebs.removeAllInstancesOf (this);
}

juce::Array<RoutingNode*> RoutingWebRenderer::getRenderOrder() const
{
    const core::ScopedRankedLock sl (lock, LockRank::routingWeb);
    return renderOrder;
}

//==============================================================================
void RoutingWebRenderer::setBlockSize (int numSamples) noexcept
{
    const core::ScopedRankedTryLock sl (lock, LockRank::routingWeb);
    blockComplete = false;

    if (! sl.isLocked())
        return;  // a rebuild is running: renderBlock() finds this block unprepared

    blockSize = numSamples;
    nextIndex = 0;
    bool everyNode = true;

    for (int i = renderOrder.size(); --i >= 0;)
    {
        auto* node = renderOrder.getUnchecked (i);
        const core::ScopedRankedTryLock nodeLock (node->getLock(), LockRank::routingNode);

        if (nodeLock.isLocked())
            node->prepareBlock (numSamples);
        else
            everyNode = false;
    }

    isBlockPrepared = true;
    blockComplete = everyNode;
}

void RoutingWebRenderer::renderBlock() noexcept
{
    const core::ScopedRankedTryLock sl (lock, LockRank::routingWeb);

    if (! sl.isLocked() || ! isBlockPrepared)
    {
        blockComplete = false;
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    // Every node is rendered in its turn. The order puts each node after its predecessors, so
    // its pending count is 0 by then; only a node whose cycle had to be cut renders earlier
    // than one of its inputs, and it then reads that input as silence rather than being left
    // out. A node that an edit holds is not rendered: the block is incomplete.
    while (nextIndex < renderOrder.size())
    {
        auto* node = renderOrder.getUnchecked (nextIndex);
        ++nextIndex;

        const core::ScopedRankedTryLock nodeLock (node->getLock(), LockRank::routingNode);

        if (nodeLock.isLocked())
        {
            node->renderBlock();
            ++node->renderedBlocks;
        }
        else
        {
            blockComplete = false;
        }
    }

    isBlockPrepared = false;
}

} // namespace tarq::routing
