// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioRoutingWeb.h"

#include "Tarqlib/core/LockRanks.h"

namespace tarq::routing
{

AudioRoutingWeb::~AudioRoutingWeb()
{
    root = nullptr;
}

void AudioRoutingWeb::setRootNode (RoutingNode* newRoot)
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingWeb);
    root = newRoot;
}

RoutingNode* AudioRoutingWeb::getRootNode() const
{
    return root.get();
}

void AudioRoutingWeb::rebuildRenderOrder()
{
    // Rebuilt when the processor is prepared, so the lock may cover the whole sort: the audio
    // thread, should it run meanwhile, plays a silent block.
    const core::ScopedRankedLock sl (getLock(), core::LockRank::routingWeb);
    auto* rootNode = root.get();

    if (rootNode == nullptr)
        return;

    juce::Array<RoutingNode*> pending;
    rootNode->collectUpstreamNodes (pending);
    pending.add (rootNode);

    // Every pending node starts at its number of predecessors, not only the root: a node
    // upstream of the root with a stale count would never become ready.
    for (auto* node : pending)
        node->initDependencyCount (true);

    juce::Array<RoutingNode*> order;
    order.ensureStorageAllocated (pending.size());

    while (! pending.isEmpty())
    {
        int ready = -1;

        for (int i = pending.size(); --i >= 0;)
        {
            if (pending.getUnchecked (i)->getSortCount() <= 0)
            {
                ready = i;
                break;
            }
        }

        if (ready < 0)
            ready = findNodeToCutCycle (pending, *rootNode);

        auto* node = pending.removeAndReturn (ready);
        node->releaseDependents();
        order.add (node);
    }

    setRenderOrder (order);
}

int AudioRoutingWeb::findNodeToCutCycle (const juce::Array<RoutingNode*>& pending, const RoutingNode& rootNode)
{
    // No node is ready, so every pending node waits for another pending one. Walking from the
    // last pending node (other than the root, which stays last) to a pending predecessor again
    // and again must come back to a node already walked: that node lies on a cycle. A node
    // without a pending predecessor is ready in fact (its count was off) and is taken as it is.
    int start = -1;

    for (int i = pending.size(); --i >= 0;)
    {
        if (pending.getUnchecked (i) != &rootNode)
        {
            start = i;
            break;
        }
    }

    if (start < 0)
        return pending.size() - 1;

    juce::Array<RoutingNode*> walked;
    auto* current = pending.getUnchecked (start);

    for (;;)
    {
        walked.add (current);
        RoutingNode* next = nullptr;
        const auto& predecessors = current->getPredecessors();

        for (int i = predecessors.size(); --i >= 0;)
        {
            auto* candidate = predecessors.getUnchecked (i);

            if (candidate != &rootNode && pending.contains (candidate))
            {
                next = candidate;
                break;
            }
        }

        if (next == nullptr)
            return pending.indexOf (current);

        if (walked.contains (next))
            return pending.indexOf (next);

        current = next;
    }
}

} // namespace tarq::routing
