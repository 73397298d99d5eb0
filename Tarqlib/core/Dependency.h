// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::core
{

class DependecyNode;

/** A link from one object to the objects it depends on (a band on the instance that feeds its
    side chain), so that routing can order them. [message thread] */
class Dependency
{
public:
    virtual ~Dependency() = default;

    /** Whether the node is one this link depends on. */
    virtual bool dependsOn (const DependecyNode* node) const = 0;
};

/** An object with dependency links: it lists them, and depends on a node when a link does or
    when a linked node does, recursively. [message thread] */
class DependecyNode
{
public:
    virtual ~DependecyNode() = default;

    /** Appends the links of this node. */
    virtual void getDependencies (juce::Array<Dependency*>& dependencies) const = 0;

    /** Whether the node is among this one's links, or a link depends on it (each node visited
        once, so cycles end). */
    bool dependsOn (const DependecyNode* node) const;

private:
    bool dependsOn (const DependecyNode* node, juce::Array<const DependecyNode*>& visited) const;
};

} // namespace tarq::core
