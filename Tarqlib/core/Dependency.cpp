// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dependency.h"

namespace tarq::core
{

// Searches the dependency links depth first. The public call starts an empty visited list that the
// whole recursion shares, so a cycle from A to B and back to A ends instead of recursing forever.
bool DependecyNode::dependsOn (const DependecyNode* node) const
{
    juce::Array<const DependecyNode*> visited;
    return dependsOn (node, visited);
}

bool DependecyNode::dependsOn (const DependecyNode* node, juce::Array<const DependecyNode*>& visited) const
{
    if (node == nullptr || visited.contains (this))
        return false;

    visited.add (this);
    juce::Array<Dependency*> links;
    getDependencies (links);

    for (auto* link : links)
    {
        if (link == nullptr)
            continue;

        if (link->dependsOn (node))
            return true;

        // A link may itself be a node. It is compared before the recursion, so a target already
        // visited is still found.
        if (auto* linkedNode = dynamic_cast<const DependecyNode*> (link))
            if (linkedNode == node || linkedNode->dependsOn (node, visited))
                return true;
    }

    return false;
}

} // namespace tarq::core
