// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutingNode.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/routing/RoutingWebRenderer.h"

namespace tarq::routing
{

namespace
{
    // The closer lives in a function-local static, built on first use and empty until
    // setEditorWindowCloser() assigns through the returned reference.
    RoutingNode::EditorWindowCloser& editorWindowCloser()
    {
        static RoutingNode::EditorWindowCloser closer;
        return closer;
    }

    // These numbers become part of the stored attribute names, so changing them would make ids in
    // saved elements unfindable: the first output is stored as "portid_1_0".
    constexpr int inputListNumber = 0;
    constexpr int outputListNumber = 1;
}

RoutingNode::RoutingNode (const juce::Uuid& nodeId)
{
    setId (nodeId);
}

RoutingNode::~RoutingNode()
{
    // Both steps run before any member is destroyed: webs hold plain pointers to this node, and
    // weak references must read null before the ports and link arrays go.
    leaveRenderOrder();
    masterReference.clear();
}

void RoutingNode::leaveRenderOrder()
{
    // forgetNode() ends by removing its web from orderingWebs, so the array shrinks on each pass
    // and the loop ends.
    while (! orderingWebs.isEmpty())
        orderingWebs.getLast()->forgetNode (*this);
}

//==============================================================================
NodePort* RoutingNode::findPortById (const juce::Uuid& portId) const
{
    for (auto* list : { &outputPorts, &inputPorts })
        for (int i = list->getNumPorts(); --i >= 0;)
            if (auto* port = list->getPort (i); port != nullptr && port->getId() == portId)
                return port;

    return nullptr;
}

void RoutingNode::getAllPorts (juce::Array<NodePort*>& result) const
{
    result.addArray (inputPorts.getPorts());
    result.addArray (outputPorts.getPorts());
}

void RoutingNode::updateNodeLinks()
{
    // The block reads both arrays under the node's lock: they are made aside and swapped in.
    juce::Array<RoutingNode*> newPredecessors, newSuccessors;
    collectInputNodes (newPredecessors);
    collectOutputNodes (newSuccessors);

    // Declared after the two local arrays, so it is released before they free the old storage; the
    // lock covers just the swaps.
    const core::ScopedRankedLock sl (lock, core::LockRank::routingNode);
    predecessors.swapWith (newPredecessors);
    successors.swapWith (newSuccessors);
}

void RoutingNode::initDependencyCount (bool)
{
    sortCount = predecessors.size();
}

void RoutingNode::releaseDependents()
{
    // With two predecessors the count starts at 2, reaches 0 once both are released, and drops to
    // -1 on the node's own release, unlike a node still waiting at 0.
    --sortCount;

    for (auto* successor : successors)
        --successor->sortCount;
}

void RoutingNode::prepareBlock (int)
{
    // RoutingWebRenderer::setBlockSize() runs this on each node whose lock it gets before
    // renderBlock() starts, so counts left by the previous block are overwritten before
    // countDownAfterRender() lowers them again.
    pendingCount = predecessors.size();
}

void RoutingNode::collectInputNodes (juce::Array<RoutingNode*>&) const
{
    // Ports carry no links to other ports, so no node feeds this one through them.
}

void RoutingNode::collectOutputNodes (juce::Array<RoutingNode*>&) const
{
}

void RoutingNode::countDownAfterRender() noexcept
{
    // The base renderBlock() does not call this, so a node class that renders has to do so itself,
    // while its lock keeps the successors from being swapped.
    --pendingCount;

    for (auto* successor : successors)
        --successor->pendingCount;
}

void RoutingNode::collectUpstreamNodes (juce::Array<RoutingNode*>& nodes)
{
    // An explicit stack instead of recursion, so that a long chain cannot exhaust the thread's
    // stack. Predecessors are pushed first to last, so they are visited last to first, and a
    // node is checked when it is visited: the same order as the recursive walk.
    juce::Array<RoutingNode*> toVisit;
    toVisit.addArray (predecessors);

    while (! toVisit.isEmpty())
    {
        // With predecessors [A, B] and C feeding B, B is taken first, then C, then A.
        auto* node = toVisit.removeAndReturn (toVisit.size() - 1);

        // A node reached by two paths can be on the stack twice; the second visit is dropped here.
        // One already in the caller's array is skipped without following its predecessors.
        if (node == nullptr || node == this || nodes.contains (node))
            continue;

        nodes.add (node);
        toVisit.addArray (node->predecessors);
    }
}

//==============================================================================
void RoutingNode::movedToTrash (core::TarqHistory* history)
{
    AudioItem::movedToTrash (history);
    closeEditorWindows();
}

void RoutingNode::listChanged (core::List* newList)
{
    AudioItem::listChanged (newList);
    closeEditorWindows();
}

void RoutingNode::closeEditorWindows()
{
    if (auto& closer = editorWindowCloser())
        closer (*this);
}

void RoutingNode::setEditorWindowCloser (EditorWindowCloser closer)
{
    editorWindowCloser() = std::move (closer);
}

//==============================================================================
juce::String RoutingNode::getPortAttributeName (int listNumber, int portIndex)
{
    return "portid_" + juce::String (listNumber) + "_" + juce::String (portIndex);
}

void RoutingNode::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    AudioItem::writeXmlAttributes (element, restoreMode);

    juce::StringArray rectangle;

    for (auto value : { position.getX(), position.getY(), position.getWidth(), position.getHeight() })
        rectangle.add (core::toStoredText (value));

    element.setAttribute ("position", rectangle.joinIntoString (" "));
    element.setAttribute ("minimized", core::toStoredText (minimized ? 1 : 0));

    for (auto [list, listNumber] : { std::pair { &outputPorts, outputListNumber },
                                     std::pair { &inputPorts, inputListNumber } })
        for (int i = list->getNumPorts(); --i >= 0;)
            element.setAttribute (getPortAttributeName (listNumber, i), list->getPort (i)->getIdText());
}

void RoutingNode::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);

    position.setFromString (element.getStringAttribute ("position"));
    minimized = element.getBoolAttribute ("minimized", false);

    for (auto [list, listNumber] : { std::pair { &outputPorts, outputListNumber },
                                     std::pair { &inputPorts, inputListNumber } })
    {
        // Only ports that exist now receive ids, so a node class must create its ports before its
        // attributes are read; attributes for further ports are ignored.
        for (int i = list->getNumPorts(); --i >= 0;)
        {
            const auto name = getPortAttributeName (listNumber, i);
            list->getPort (i)->setId (element.hasAttribute (name) ? core::IdObject::parseId (element.getStringAttribute (name))
                                                                  : juce::Uuid::null());
        }
    }
}

} // namespace tarq::routing
