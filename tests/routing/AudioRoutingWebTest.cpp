// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/AudioRoutingWeb.h"

#include "routing/RoutingNodeTestTypes.h"
#include "routing/RoutingTestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <atomic>
#include <chrono>
#include <thread>

using tarq::routing::AudioRoutingWeb;
using tarq::routing::RoutingNode;
using tarq::test::ScopedAllocationCounter;
using tarq::test::TestAudioNode;

namespace
{
    /** Nodes named by letters, "R" the root, with predecessor arrays given as text:
        "R<A,B" gives R the predecessor array [A, B]. */
    class Web
    {
    public:
        // The root is created before the links are read, so an empty list still gives a web with a
        // root. A name may stand in several links; its node is created once and collects the
        // feeders of each.
        explicit Web (std::initializer_list<const char*> links)
        {
            node ("R");

            for (juce::String link : links)
            {
                auto& target = node (link.upToFirstOccurrenceOf ("<", false, false));
                // "R<A,B" yields the target R and the sources [A, B]; the loop below then feeds B
                // first and A second.
                auto sources = juce::StringArray::fromTokens (link.fromFirstOccurrenceOf ("<", false, false), ",", {});

                // The test node collects its feeders from the last to the first.
                for (int i = sources.size(); --i >= 0;)
                    target.feedFrom (node (sources[i]));
            }

            // This only names the root. No order exists until a test calls rebuildRenderOrder or
            // prepare.
            web.setRootNode (&node ("R"));
        }

        // Creates the node at its first mention and returns the same one afterwards. The reference
        // survives later insertions, but not nodes.erase; asking for an erased name creates a
        // fresh, unlinked node.
        TestAudioNode& node (const juce::String& name)
        {
            // For an unknown name the map inserts a null pointer, which is how the check below
            // recognises a node still to be made.
            auto& slot = nodes[name];

            if (slot == nullptr)
                slot = std::make_unique<TestAudioNode> (name);

            return *slot;
        }

        // Follows the web's raw node pointers to their names, so a destroyed node must have left
        // the order before this is called.
        juce::String order() const
        {
            juce::StringArray names;

            for (auto* n : web.getRenderOrder())
                names.add (n->getName());

            return names.joinIntoString (" ");
        }

        // setBlockSize starts the block and renderBlock uses that start up, so both calls are
        // needed for each block, in this order.
        void renderOneBlock (int numSamples)
        {
            web.setBlockSize (numSamples);
            web.renderBlock();
        }

        // Declared before the web, so the web is destroyed first, while the nodes it points at
        // still exist.
        std::map<juce::String, std::unique_ptr<TestAudioNode>> nodes;
        AudioRoutingWeb web;
    };
}

TEST (AudioRoutingWeb, OrdersEveryNodeAfterThoseFeedingIt)
{
    struct Case { const char* name; std::initializer_list<const char*> links; const char* expectedOrder; };

    // In the cyclic rows, the link leading back to a node already passed on the way from the root
    // is the one that gives way. For R<A, A<B, B<A the way goes R, A, B; the link from B back to A
    // is ignored, which leaves B A R.
    const Case cases[] = {
        { "root alone", {}, "R" },
        { "chain A -> B -> root", { "R<B", "B<A" }, "A B R" },
        { "two independent feeders, B collected first", { "R<A,B" }, "A B R" },
        { "diamond", { "R<B,C", "B<A", "C<A" }, "A B C R" },
        { "nodes that feed nothing upstream are left out", { "R<A", "X<A", "Y<X" }, "A R" },
        { "cycle upstream of the root", { "R<A", "A<B", "B<A" }, "B A R" },
        { "root on a cycle stays last", { "R<A", "A<R" }, "A R" },
        { "node feeding itself", { "R<A", "A<A" }, "A R" },
        { "chain hanging off a cycle", { "R<C", "C<B", "B<A", "A<B" }, "A B C R" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Web w (c.links);
        w.web.rebuildRenderOrder();
        EXPECT_EQ (w.order(), c.expectedOrder);

        // Rebuilding again (the counts were used up by the first rounds) gives the same order.
        w.web.rebuildRenderOrder();
        EXPECT_EQ (w.order(), c.expectedOrder);
    }
}

TEST (AudioRoutingWeb, RendersEveryOrderedNodeOncePerBlockInOrder)
{
    // X takes its signal from A but leads nowhere near the root, so four of the five nodes are
    // ordered.
    Web w ({ "R<B,C", "B<A", "C<A", "X<A" });
    tarq::test::RenderLog log;

    for (auto& [name, n] : w.nodes)
        n->log = &log;

    // prepare also builds the order, so no separate rebuild is needed before the first block.
    w.web.prepare (256);
    ASSERT_EQ (w.web.getNumOrderedNodes(), 4);

    for (int block = 1; block <= 3; ++block)
    {
        SCOPED_TRACE (block);
        log.clear();
        // The sizes run 101, 102, 103: each block start brings its own size, within the prepared
        // 256, without a rebuild.
        w.renderOneBlock (100 + block);
        EXPECT_EQ (w.web.getBlockSize(), 100 + block);
        // The index has passed all four ordered nodes, so the block was worked through to its end.
        EXPECT_EQ (w.web.getNextIndex(), 4);
        EXPECT_EQ (log.names(), "A B C R");

        for (auto* name : { "A", "B", "C", "R" })
        {
            EXPECT_EQ (w.node (name).processCount, block) << name;
            // The pending count stands at 0 while the node is processed and at -1 after the block,
            // which tells a rendered node from one that is merely ready.
            EXPECT_EQ (w.node (name).pendingWhenProcessed, 0) << name;
            EXPECT_EQ (w.node (name).getPendingCount(), -1) << name;
        }

        EXPECT_EQ (w.node ("X").processCount, 0);

        // A second render without a new block start renders nothing more.
        w.web.renderBlock();
        EXPECT_EQ (w.node ("R").processCount, block);
    }
}

TEST (AudioRoutingWeb, RebuildWithoutARootKeepsThePreviousOrder)
{
    // A web that never had a root must get through the whole cycle of rebuild, block start and
    // render with an empty order.
    AudioRoutingWeb empty;
    empty.rebuildRenderOrder();
    empty.setBlockSize (64);
    empty.renderBlock();
    EXPECT_EQ (empty.getNumOrderedNodes(), 0);
    EXPECT_EQ (empty.getRootNode(), nullptr);

    Web w ({ "R<A" });
    w.web.rebuildRenderOrder();
    w.web.setRootNode (nullptr);
    // With no root there is nothing to start from, so this rebuild leaves "A R" standing instead
    // of emptying it.
    w.web.rebuildRenderOrder();
    EXPECT_EQ (w.order(), "A R");

    // A root that is gone counts as none; a node that goes leaves the order it was in.
    w.web.setRootNode (&w.node ("A"));
    // A is both the root and an ordered node here. Its destruction has to clear the root pointer
    // and take it out of the order, and the rebuild that follows, now rootless, keeps the
    // remaining "R".
    w.nodes.erase ("A");
    EXPECT_EQ (w.web.getRootNode(), nullptr);
    w.web.rebuildRenderOrder();
    EXPECT_EQ (w.order(), "R");
}

TEST (AudioRoutingWeb, ANodeDestroyedWhileOrderedIsSkipped)
{
    Web w ({ "R<B", "B<A" });
    w.web.rebuildRenderOrder();

    // Take B out of the picture as the model would: its successor forgets it first.
    w.node ("R").feeders.clearQuick();
    // The feeders and feeds arrays are edited directly, so updateNodeLinks has to follow on each
    // of the two neighbours.
    w.node ("R").updateNodeLinks();
    w.node ("A").feeds.clearQuick();
    w.node ("A").updateNodeLinks();
    w.nodes.erase ("B");

    // There was no rebuild since B went: this block runs on the old order with B taken out of it.
    w.renderOneBlock (32);
    EXPECT_EQ (w.node ("A").processCount, 1);
    EXPECT_EQ (w.node ("R").processCount, 1);
    EXPECT_EQ (w.order(), "A R");
}

TEST (AudioRoutingWeb, ABlockStartedBeforeARebuildIsNotRendered)
{
    Web w ({ "R<A" });
    w.web.rebuildRenderOrder();
    w.web.setBlockSize (16);
    // The rebuild cancels the block started just above. The renderBlock below finds no started
    // block and processes nothing, and a fresh start is enough to render again.
    w.web.rebuildRenderOrder();
    w.web.renderBlock();
    EXPECT_EQ (w.node ("R").processCount, 0);

    w.renderOneBlock (16);
    EXPECT_EQ (w.node ("R").processCount, 1);
}

TEST (AudioRoutingWebThreads, TheAudioThreadNeverWaitsForARebuild)
{
    Web w ({ "R<A" });
    w.web.rebuildRenderOrder();

    {
        // The web's lock is taken for the whole scope, so a render that waited for it could not
        // return before the release. That is why isHeld is checked after the block and not before
        // it.
        const tarq::test::LockHeldElsewhere rebuild (w.web.getLock());
        w.renderOneBlock (16);
        EXPECT_TRUE (rebuild.isHeld());     // back while the rebuild still held the web
    }

    EXPECT_EQ (w.node ("R").processCount, 0);  // one silent block

    w.renderOneBlock (16);
    // The count is 1 and not 2: the block that met the held lock was dropped, not made up for
    // later.
    EXPECT_EQ (w.node ("R").processCount, 1);
}

TEST (AudioRoutingWeb, PreparedBlocksAllocateNothing)
{
    Web w ({ "R<B,C", "B<A", "C<A" });
    tarq::test::RenderLog log;

    for (auto& [name, n] : w.nodes)
    {
        n->log = &log;
        // The node records its input here, two channels of at most 512 samples. The room is
        // reserved beforehand so that the recording itself does not show up in the allocation
        // count.
        n->seenInput.ensureStorageAllocated (2 * 512);
        n->audioInputs.front()->getChannels().setSize (2, 0);
    }

    w.web.prepare (512);
    // Counting starts after prepare, which is allowed to allocate.
    ScopedAllocationCounter allocations;

    // The sizes go up and down within the prepared 512. The empty block is rendered like the
    // others, hence five processed blocks at the end.
    for (int n : { 512, 128, 7, 0, 512 })
    {
        w.renderOneBlock (n);
        log.clear();
    }

    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_EQ (w.node ("R").processCount, 5);
}

TEST (AudioRoutingWeb, LongChainsOrderWithoutDeepRecursion)
{
    constexpr int length = 3000;
    std::vector<std::unique_ptr<TestAudioNode>> chain;

    for (int i = 0; i < length; ++i)
        chain.push_back (std::make_unique<TestAudioNode> (juce::String (i), 0, 0, 0));

    // Node i is fed by node i - 1, so the last node is the root and the expected order is simply 0
    // to 2999. A walk that called itself for each feeder would nest 3000 calls deep.
    for (int i = 1; i < length; ++i)
        chain[(size_t) i]->feedFrom (*chain[(size_t) i - 1]);

    AudioRoutingWeb web;
    web.setRootNode (chain.back().get());
    web.rebuildRenderOrder();

    const auto order = web.getRenderOrder();
    ASSERT_EQ (order.size(), length);

    for (int i = 0; i < length; ++i)
        ASSERT_EQ (order[i], chain[(size_t) i].get());
}

TEST (AudioRoutingWeb, AHostBlockReachesTheRootThroughItsPortsAndComesBack)
{
    // The frame's block: start the block, swap the host's MIDI in, point the input port at the
    // host's channels (port channel i at host channel min (i, last)), render, copy written
    // output channels back.
    constexpr int maxBlock = 256, inputChannels = 32;
    TestAudioNode instrument ("instrument");
    auto& audioIn = instrument.audioInputs.front()->getChannels();
    auto& midiIn = *instrument.midiInputs.front();
    auto& audioOut = instrument.audioOutputs.front()->getChannels();
    instrument.seenInput.ensureStorageAllocated (inputChannels * maxBlock);
    instrument.outputValue = 0.25f;

    AudioRoutingWeb web;
    web.setRootNode (instrument.audioOutputs.front()->getNode());
    web.prepare (maxBlock);
    // Room for all 32 channels is made before counting starts, as setSizeWithinCapacity in the
    // loop must manage with what is there.
    audioIn.reserve (inputChannels, maxBlock);

    juce::AudioBuffer<float> host (2, maxBlock);
    juce::MidiBuffer hostMidi;
    hostMidi.ensureSize (256);
    // swapWith exchanges the storage of the two MIDI buffers in each block, so both need the room
    // beforehand.
    midiIn.getEvents().ensureSize (256);
    long allocationsInBlocks = 0;

    for (int n : { 256, 31, 1 })
    {
        SCOPED_TRACE (n);
        // Held by pointer so that counting can end before the expectations, whose own allocations
        // are not of interest.
        auto allocations = std::make_unique<ScopedAllocationCounter>();
        // The last argument keeps the existing memory when the buffer shrinks from 256 to 31 to 1
        // samples; otherwise this line could allocate.
        host.setSize (2, n, false, false, true);
        juce::FloatVectorOperations::fill (host.getWritePointer (0), 1.0f, n);
        juce::FloatVectorOperations::fill (host.getWritePointer (1), 2.0f, n);
        hostMidi.clear();
        hostMidi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

        web.setBlockSize (n);
        midiIn.getEvents().swapWith (hostMidi);
        midiIn.countWrite();
        audioIn.setSizeWithinCapacity (inputChannels, n);

        for (int i = inputChannels; --i >= 0;)
        {
            // With two host channels, port channel 0 reads host channel 0 and port channels 1 to
            // 31 all read host channel 1.
            audioIn.pointChannelAt (i, host.getWritePointer (std::min (i, host.getNumChannels() - 1)), n);
            audioIn.countWrite (i);
        }

        web.renderBlock();

        for (int i = std::min (host.getNumChannels(), audioOut.getNumChannels()); --i >= 0;)
        {
            // The host's memory still holds its input at this point. An output channel nobody
            // wrote is cleared, or the host would get its own input back.
            if (audioOut.getWriteCount (i) > 0)
                juce::FloatVectorOperations::copy (host.getWritePointer (i), audioOut.getReadPointer (i), n);
            else
                juce::FloatVectorOperations::clear (host.getWritePointer (i), n);
        }

        allocationsInBlocks += allocations->getCount();
        allocations.reset();
        EXPECT_EQ (instrument.seenMidiEvents, 1);
        ASSERT_EQ (instrument.seenInput.size(), inputChannels * n);
        EXPECT_EQ (instrument.seenInput[0], 1.0f);
        // The recording holds channel after channel, n samples each. With n = 31, index 31 is the
        // first sample of channel 1 and index 991 the last of channel 31; both come from host
        // channel 1.
        EXPECT_EQ (instrument.seenInput[n], 2.0f);
        EXPECT_EQ (instrument.seenInput[inputChannels * n - 1], 2.0f);
        EXPECT_EQ (host.getSample (0, n - 1), 0.25f);
        EXPECT_EQ (host.getSample (1, 0), 0.25f);
    }

    EXPECT_EQ (allocationsInBlocks, 0);
}

TEST (AudioRoutingWebThreads, NodesDeletedWhileTheWebRendersAreNeverRenderedAgain)
{
    TestAudioNode root ("R");
    AudioRoutingWeb web;
    web.setRootNode (&root);
    web.prepare (128);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        while (running)
        {
            web.setBlockSize (128);
            web.renderBlock();
            ++blocks;
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        auto node = std::make_unique<TestAudioNode> ("X" + juce::String (i));
        root.feedFrom (*node);
        // Rebuilds on this thread while the audio thread is rendering, so that the new node is in
        // the order when it is destroyed.
        web.prepare (128);
        std::this_thread::sleep_for (std::chrono::microseconds (100));

        // Out of the root's links, then gone while the web may still hold it in its order.
        root.feeders.removeAllInstancesOf (node.get());
        root.updateNodeLinks();
        node.reset();
    }

    running = false;
    // The audio thread uses the web and the root by reference and has to end before the order is
    // read and both are destroyed.
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    // The last prepare had ordered X199 as well, and no rebuild followed; only the node's
    // destruction can have taken it out.
    EXPECT_EQ (web.getRenderOrder(), juce::Array<RoutingNode*> { &root });
}

TEST (AudioRoutingWebThreads, ANodeThatAnEditHoldsIsSkippedAndTheBlockCountsAsIncomplete)
{
    Web w ({ "R<A" });
    w.web.prepare (64);

    {
        const tarq::test::LockHeldElsewhere edit (w.node ("A").getLock());
        w.renderOneBlock (64);
        EXPECT_TRUE (edit.isHeld());    // the block came back while the edit still held the node
    }

    EXPECT_FALSE (w.web.isBlockComplete());
    EXPECT_EQ (w.node ("A").processCount, 0);
    // Skipping A does not hold up the node behind it: R is still rendered in the same block.
    EXPECT_EQ (w.node ("R").processCount, 1);

    w.renderOneBlock (64);
    // The flag describes the latest block only, so one undisturbed block makes it true again.
    EXPECT_TRUE (w.web.isBlockComplete());
}

TEST (AudioRoutingWebThreads, ANodeLeavesTheOrderWithoutAllocatingOrFreeingUnderTheWebsLock)
{
    Web w ({ "R<A,B,C" });
    w.web.prepare (64);

    const tarq::test::ScopedAllocationsUnderLock underLock (&w.web.getLock());
    // Takes out the first node and then one from the middle; the others must keep their sequence
    // without a rebuild.
    w.node ("A").leaveRenderOrder();
    w.node ("C").leaveRenderOrder();

    EXPECT_EQ (underLock.getCount(), 0);
    EXPECT_EQ (w.order(), "B R");
}
