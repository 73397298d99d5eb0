// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/RoutingWebRenderer.h"

namespace tarq::routing
{

/** The routing web of one frame: it orders the root node (the owner of the frame's audio output
    port) and every node that feeds it, directly or through others, so that each comes after all
    of its predecessors, and renders them once per block. Nodes that do not feed the root are
    neither ordered nor rendered. Without a root it renders nothing.

    Among nodes that do not depend on each other, the one collected later (the predecessors are
    collected from the last to the first) is rendered first. A cycle in the predecessor arrays
    cannot stop the ordering: when no node is ready, one node of the cycle is ordered as if its
    inputs inside the cycle were already done, so every node still renders exactly once per
    block and the root stays last.

    Threading: setRootNode() and rebuildRenderOrder() [message thread / the preparing thread,
    under the web's lock]; rendering as for RoutingWebRenderer.
*/
class AudioRoutingWeb : public RoutingWebRenderer
{
public:
    AudioRoutingWeb() = default;
    ~AudioRoutingWeb() override;

    /** Makes the node the root (null: none). The order follows at the next rebuild. */
    void setRootNode (RoutingNode* newRoot);

    /** The root, or null when there is none or it is gone. */
    RoutingNode* getRootNode() const;

    /** Orders the root and its upstream nodes; without a root the previous order stays. Uses the
        nodes' predecessor and successor arrays as they are and their sort counts. */
    void rebuildRenderOrder() override;

private:
    static int findNodeToCutCycle (const juce::Array<RoutingNode*>& pending, const RoutingNode& rootNode);

    juce::WeakReference<RoutingNode> root;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRoutingWeb)
};

} // namespace tarq::routing
