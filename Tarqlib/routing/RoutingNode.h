// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/PositionBroadcaster.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/NodePort.h"

#include <functional>

namespace tarq::routing
{

class RoutingWebRenderer;

/** An audio item that takes part in the routing web: it has input and output ports, knows the
    nodes that feed it (predecessors) and those it feeds (successors), carries the counts with
    which the web orders and renders nodes, and keeps its place in the routing editor.

    Ports are never linked to one another here, so collectInputNodes() and collectOutputNodes()
    find nothing and the predecessor and successor arrays stay empty; a node class whose inputs
    do come from other nodes answers them from those two calls, and updateNodeLinks() fills the
    arrays from them.

    Its element carries "position", "minimized" and one "portid_<list>_<index>" attribute per
    port (list 1 for the outputs, 0 for the inputs), so that ports keep their ids across saving
    and loading.

    Threading: construction, ports, links and XML on the message thread. prepareBlock() and
    renderBlock() run on the audio thread inside the frame's lock; the renderer tries the node's
    own lock (getLock()) around both. A node that a web may be rendering leaves its render order
    before it goes: the class that owns it calls leaveRenderOrder() (the destructors of this class
    and of AudioNode call it too, but by then the derived parts are gone).
*/
class RoutingNode : public AudioItem
{
    TARQ_XMLABLE (RoutingNode)

public:
    /** Closes every floating editor window that shows the node; installed by the editor. */
    using EditorWindowCloser = std::function<void (RoutingNode& node)>;

    /** A node with the given id (a fresh random one by default), no ports and no links. */
    explicit RoutingNode (const juce::Uuid& nodeId = juce::Uuid());
    ~RoutingNode() override;

    //==============================================================================
    /** Nodes that answer false are left out when predecessors and successors are collected. */
    virtual bool takesPartInRendering() const                      { return true; }

    /** "routingnode". */
    virtual juce::String getFactoryTypeName() const                { return "routingnode"; }

    /** The editor of the node's floating window: createEditorComponent(). */
    virtual std::unique_ptr<juce::Component> createNodeEditor()    { return createEditorComponent(); }

    /** The component that edits the node in its floating window; none by default. */
    virtual std::unique_ptr<juce::Component> createEditorComponent() { return {}; }

    /** The port with the id: the output ports are searched, then the input ports, each from the
        last to the first. Null when none matches. */
    virtual NodePort* findPortById (const juce::Uuid& portId) const;

    /** Appends the input ports, then the output ports. */
    virtual void getAllPorts (juce::Array<NodePort*>& result) const;

    /** Refills the predecessors from collectInputNodes() and the successors from
        collectOutputNodes(), swapped in under the node's lock. A node that is to go is taken
        out of its neighbours' links (and they update theirs) before it is destroyed.
        [message thread] */
    virtual void updateNodeLinks();

    /** Sort count := number of predecessors; the flag (whether the node is to be ordered) has no
        further effect. Used while the render order is built. */
    virtual void initDependencyCount (bool isToBeOrdered);

    /** The node's own sort count and that of every successor go down by one. */
    virtual void releaseDependents();

    /** Pending count := number of predecessors; audio nodes also size and reset their ports.
        [audio thread] */
    virtual void prepareBlock (int numSamples);

    /** Renders the node for the current block; nothing here, audio nodes process. [audio thread,
        under getLock()] */
    virtual void renderBlock() {}

    /** Appends, for every input port from the last to the first and every link of it, the linked
        port's node when it takes part in rendering and is not in the array yet. Ports have no
        links, so nothing is appended here. */
    virtual void collectInputNodes (juce::Array<RoutingNode*>& nodes) const;

    /** The same over the output ports. */
    virtual void collectOutputNodes (juce::Array<RoutingNode*>& nodes) const;

    /** Grows what the node's blocks use so that blocks of up to the size allocate nothing.
        [message thread; the web calls it under the node's lock] */
    virtual void reserveBlockSize (int /*maxNumSamples*/) {}

    //==============================================================================
    /** Appends every node that feeds this one directly or through others, depth first: for each
        predecessor from the last to the first, the predecessor, then its own upstream nodes the
        same way. Nodes already in the array are skipped and this node is never added, so a
        cycle cannot make it run forever. */
    void collectUpstreamNodes (juce::Array<RoutingNode*>& nodes);

    NodePortList& getInputPorts() noexcept                         { return inputPorts; }
    NodePortList& getOutputPorts() noexcept                        { return outputPorts; }
    const NodePortList& getInputPorts() const noexcept             { return inputPorts; }
    const NodePortList& getOutputPorts() const noexcept            { return outputPorts; }

    /** The node's rectangle in the routing editor; changes are broadcast. */
    core::PositionBroadcaster& getPosition() noexcept              { return position; }

    const juce::Array<RoutingNode*>& getPredecessors() const noexcept { return predecessors; }
    const juce::Array<RoutingNode*>& getSuccessors() const noexcept   { return successors; }

    /** Takes the node out of every web's render order, waiting for a block in progress to end;
        from then on no web renders it. [message thread] */
    void leaveRenderOrder();

    /** Held by the renderer while the node prepares and renders a block (rank routingNode);
        editors that change what the block processing reads hold it briefly too. */
    juce::CriticalSection& getLock() const noexcept                { return lock; }

    /** The predecessors still to render in this block; 0 when the node may render. */
    int getPendingCount() const noexcept                           { return pendingCount; }

    /** The count used while the render order is built. */
    int getSortCount() const noexcept                              { return sortCount; }

    /** Blocks that a web rendered the node in; one that an edit held it in is not counted, so the
        frame can tell whether what it put into the node's ports was taken. [audio thread] */
    juce::uint32 getRenderedBlockCount() const noexcept            { return renderedBlocks; }

    bool isMinimized() const noexcept                              { return minimized; }
    void setMinimized (bool shouldBeMinimized)                     { minimized = shouldBeMinimized; }

    //==============================================================================
    /** A node has nothing to prepare as an item: its blocks are prepared by the web. */
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    /** After the item's own handling, closes the node's floating editor windows. */
    void movedToTrash (core::TarqHistory* history) override;
    void listChanged (core::List* newList) override;

    /** The item's attributes, then "position" ("x y width height"), "minimized" (1 or 0) and
        the port ids: the output ports first, each list from its last port to its first. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The item's attributes, "position" (missing: the empty rectangle) with a change message,
        "minimized" (missing: false), then every existing port's id from the attribute of its
        name; a missing attribute gives the port the null id. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    /** The attribute that stores the id of the port at the index of the list (1 outputs, 0 inputs). */
    static juce::String getPortAttributeName (int listNumber, int portIndex);

    /** Installs the closer of floating editor windows (the editor does; tests may). [message thread] */
    static void setEditorWindowCloser (EditorWindowCloser closer);

protected:
    /** The node's own pending count and every successor's go down by one; called when the node
        has rendered its block. [audio thread] */
    void countDownAfterRender() noexcept;

private:
    friend class RoutingWebRenderer;

    void closeEditorWindows();

    // First, so that the port lists can refer to the node while they are built.
    JUCE_DECLARE_WEAK_REFERENCEABLE (RoutingNode)

    NodePortList inputPorts { this }, outputPorts { this };
    core::PositionBroadcaster position;
    juce::Array<RoutingNode*> predecessors, successors;  // not owned
    juce::Array<RoutingWebRenderer*> orderingWebs;      // the webs whose order holds the node
    mutable juce::CriticalSection lock;
    int pendingCount = 0;   // written by the audio thread only
    int sortCount = 0;      // written while the render order is built
    juce::uint32 renderedBlocks = 0;    // written by the audio thread only
    bool minimized = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingNode)
};

} // namespace tarq::routing
