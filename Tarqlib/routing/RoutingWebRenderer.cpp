// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutingWebRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarq::routing
{

RoutingWebRenderer::~RoutingWebRenderer()
{
    const juce::ScopedLock sl (lock);
    renderOrder.clear();
}

void RoutingWebRenderer::rebuildRenderOrder()
{
    const juce::ScopedLock sl (lock);
    setRenderOrder ({});
}

void RoutingWebRenderer::prepare (int maxBlockSize)
{
    rebuildRenderOrder();

    const juce::ScopedLock sl (lock);

    for (auto& node : renderOrder)
        if (auto* n = node.get())
            n->reserveBlockSize (maxBlockSize);
}

void RoutingWebRenderer::setRenderOrder (const juce::Array<RoutingNode*>& nodes)
{
    renderOrder.clearQuick();
    renderOrder.ensureStorageAllocated (nodes.size());

    for (auto* node : nodes)
        renderOrder.add (node);

    nextIndex = 0;
    isBlockPrepared = false;
}

juce::Array<RoutingNode*> RoutingWebRenderer::getRenderOrder() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<RoutingNode*> nodes;

    for (auto& node : renderOrder)
        if (auto* n = node.get())
            nodes.add (n);

    return nodes;
}

//==============================================================================
void RoutingWebRenderer::setBlockSize (int numSamples) noexcept
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return;  // a rebuild is running: renderBlock() finds this block unprepared

    blockSize = numSamples;
    nextIndex = 0;

    for (int i = renderOrder.size(); --i >= 0;)
    {
        if (auto* node = renderOrder.getReference (i).get())
        {
            const juce::ScopedLock nodeLock (node->getLock());
            node->prepareBlock (numSamples);
        }
    }

    isBlockPrepared = true;
}

void RoutingWebRenderer::renderBlock() noexcept
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked() || ! isBlockPrepared)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // Every node is rendered in its turn. The order puts each node after its predecessors, so
    // its pending count is 0 by then; only a node whose cycle had to be cut renders earlier
    // than one of its inputs, and it then reads that input as silence rather than being left out.
    while (nextIndex < renderOrder.size())
    {
        auto* node = renderOrder.getReference (nextIndex).get();
        ++nextIndex;

        if (node == nullptr)
            continue;

        const juce::ScopedLock nodeLock (node->getLock());
        node->renderBlock();
    }

    isBlockPrepared = false;
}

} // namespace tarq::routing
