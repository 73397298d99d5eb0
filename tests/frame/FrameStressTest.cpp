// SPDX-License-Identifier: GPL-3.0-or-later
// The whole foundation under load: one thread renders host blocks, the message thread edits the
// model as a user and the editor would, and a third thread automates parameters as a host does.

#include "modulation/ModulationTestDoubles.h"
#include "routing/RoutingNodeTestTypes.h"

#include "support/RealTimeCounters.h"
#include "support/StressRun.h"
#include "support/TestHelpers.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/frame/HostParameterSlot.h"
#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/Sends.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace tarq;

namespace
{
    // Renders, edits and automates one studio frame from three threads at once, then checks the
    // counts the audio thread took of blocks, lock waits and non-finite output. StressProduct
    // builds the model and gives the frame the ports of StressRoot, whose processBlock carries the
    // host's input through the strip and the buses. Editor changes that same model from the
    // message thread while it is being rendered. The threads report through atomics, and both
    // workers are joined before the editor, the product and the frame are taken down.
    constexpr int preparedBlock = 512;

    class StressProduct;

    /** The product's root: the host's input goes into a strip, which sends into the buses and
        delivers into the first one or the unrouted mix; a modulation source writes its block;
        the buses render into the port. The nodes that feed it come and go. */
    class StressRoot : public routing::AudioNode
    {
    public:
        // Keeps references to objects owned by the product, which therefore have to outlive this
        // node.
        StressRoot (routing::BusList& b, routing::Bus& s, test::TestSource& l)
            : buses (b), strip (s), lfo (l)
        {
            addOutputAudioPort (audioPort);
            addInputMidiPort (midiPort);
        }

        // Leaves the render order while the ports and the buffer still exist, since members are
        // destroyed after this body. The product's destructor makes the same call earlier, so it
        // must bear being made twice.
        ~StressRoot() override      { leaveRenderOrder(); }

        // Reports the feeders as this node's inputs. A change to the list therefore has to be
        // followed by updateNodeLinks(), as Editor does.
        void collectInputNodes (juce::Array<routing::RoutingNode*>& nodes) const override
        {
            for (auto* feeder : feeders)
                nodes.addIfNotAlreadyThere (feeder);
        }

        // Allocates the input buffer ahead of time, so that processBlock merely sets a size within
        // the capacity and the audio thread does not allocate for it.
        void reserveBlockSize (int maxNumSamples) override
        {
            AudioNode::reserveBlockSize (maxNumSamples);
            input.reserve (maxNumSamples);
        }

        void processBlock() override
        {
            auto& channels = audioPort.getChannels();
            const int n = std::min (getCurrentBlockSize(), channels.getNumSamples());
            // Buses and strip input are made ready for n samples before anything is written into
            // them, whether or not the host delivered input.
            buses.prepareBlock (n);
            strip.getInput().reset (n);

            // Without two channels, without written input or with more samples than reserved, the
            // copy is skipped and the strip renders the input it was reset to.
            if (channels.getNumChannels() >= 2 && channels.getWriteCount (0) > 0 && input.setSizeWithinCapacity (n))
            {
                for (int i = 0; i < n; ++i)
                    input[i] = { (double) channels.getReadPointer (1)[i], (double) channels.getReadPointer (0)[i] };

                strip.getInput().receive (input, n);
                // The same channels are passed on for output below, so the input is copied out and
                // its write marks cleared before the strip and the buses write there.
                channels.clearWriteCounts();
            }

            auto& values = lfo.getValues();
            // The source's buffer may be smaller than the block, so its size is limited to its
            // capacity.
            values.setSize (std::min (n, values.getCapacity()));

            // A slow sine moved into the range 0 to 1: at position 157 the angle is 1.57 and the
            // value close to 1. The phase goes on from block to block, so there is no jump at a
            // block border.
            for (int i = 0; i < values.getNumSamples(); ++i)
                values.getData()[i] = 0.5 + 0.5 * std::sin (0.01 * (phase + i));

            phase += n;
            // Runs after the values are written and before strip and buses render, so that this
            // block is modulated by this block's values.
            lfo.processConnections (n);

            // The strip goes first because its sends feed the buses, which then render what they
            // received.
            strip.processBlock (n, &buses.getUnroutedMix(), &channels);
            buses.processBlock (n, &channels);
        }

        // One port for both directions: it is registered as an output here, and the product also
        // sets it as the frame's audio input port.
        routing::AudioPort audioPort { getOutputPorts(), routing::NodePort::output };
        routing::MidiPort midiPort { getInputPorts() };
        juce::Array<routing::RoutingNode*> feeders;     // message thread

    private:
        routing::BusList& buses;
        routing::Bus& strip;
        test::TestSource& lfo;
        routing::SSE2Buffer input;
        long phase = 0;
    };

    /** What the instrument will be in outline: buses with effect chains, a strip sending into
        them, a modulation source and its connections, presets of the bus list, and host
        parameters on the strip's volume and pan. */
    class StressProduct : public frame::SimpleProduct<frame::Preset>
    {
    public:
        explicit StressProduct (frame::TarqStudioFrame& studio)
            : SimpleProduct (studio, "Vrom")
        {
            // Has to come before an element is created by its type name, as Editor::addElement
            // does.
            fx::registerElementTypes();
            buses.setNumOutputs (1);
            buses.setModulationInfo (context.info);
            strip.assign (context.info);
            lfo = context.lfos.add ("lfo");
            // The source is dereferenced here, so it must have been added before. The raw lfo
            // pointer is not deleted by the product.
            root = std::make_unique<StressRoot> (buses, strip, *lfo);

            auto& hostParameters = studio.getHostParameters();
            // The order of these two calls sets the slot numbers: volume is slot 0 and pan slot 1,
            // as the automation thread fetches them.
            hostParameters.addParameter (&strip.getAmp().getVolumeParameter());
            hostParameters.addParameter (&strip.getAmp().getPanParameter());
            studio.refreshHostParameters();

            studio.setAudioInputPort (&root->audioPort);
            studio.setAudioOutputPort (&root->audioPort);
            studio.setMidiInputPort (&root->midiPort);
        }

        ~StressProduct() override
        {
            // A frame that is going has let go of the ports already (it is no studio frame then).
            if (auto* studio = dynamic_cast<frame::TarqStudioFrame*> (getFrame()))
            {
                // The ports are members of root, so the frame has to forget them before root is
                // destroyed.
                studio->setAudioInputPort (nullptr);
                studio->setAudioOutputPort (nullptr);
                studio->setMidiInputPort (nullptr);
            }

            if (auto* f = getFrame())
            {
                // The listed parameters belong to the strip, so the list is emptied without
                // deleting them; the refresh then brings the frame's slots in line.
                f->getHostParameters().clearWithoutDeleting();
                f->refreshHostParameters();
            }

            root->leaveRenderOrder();
        }

        // Prepares the modulation, then the buses and the strip, and connects the strip's sends
        // once both ends are ready. The null history keeps that connection out of the undo steps.
        void prepareToPlay (double rate, int block) override
        {
            context.lfos.prepareToPlay (rate, block);
            context.connections.prepareToPlay (rate, block);
            buses.prepareToPlay (rate, block);
            strip.prepareToPlay (rate, block);
            strip.getSends().setBusList (&buses, nullptr);
            strip.getSends().setRegistered (true);
            root->reserveBlockSize (block);
        }

        void releaseResources() override {}

        // Adds the bus list to what the base class stores. The method readXmlAttributes is its
        // counterpart and must read the same content back, passing the history on to the restore.
        std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override
        {
            auto preset = SimpleProduct::createPreset (list, restoreMode);
            buses.addToXml (*preset, restoreMode);
            return preset;
        }

        void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override
        {
            buses.restoreFromXml (element, restoreMode, history);
        }

        // Members are destroyed in reverse order: root first, as it refers to the others, then the
        // strip, which was built on the bus list, then the buses and at last the context.
        test::TestContext context;
        routing::BusList buses;
        routing::Bus strip { buses };
        test::TestSource* lfo = nullptr;
        std::unique_ptr<StressRoot> root;
    };

    /** The edits a user makes, one at a time, chosen at random from a fixed seed. */
    class Editor
    {
    public:
        Editor (frame::TarqStudioFrame& f, StressProduct& p) : frame (f), product (p) {}

        // Begins a transaction before each edit, so that one undo takes back one user action and
        // not a run of them.
        void edit()
        {
            auto& history = frame.getHistory();
            history.beginNewTransaction ("edit");

            // Yields 0 to 11; the default branch takes 11 and empties the undo history, which ends
            // the undo life of everything trashed so far.
            switch (random.nextInt (12))
            {
                case 0:  addBus (&history); break;
                case 1:  trashBus (&history); break;
                case 2:  deleteBusNow(); break;
                case 3:  addSend (&history); break;
                case 4:  addElement (&history); break;
                case 5:  trashElement (&history); break;
                case 6:  addOrRemoveNode(); break;
                case 7:  connectOrDisconnect (&history); break;
                case 8:  applyPreset (&history); break;
                case 9:  undoOrRedo(); break;
                case 10: changeOversampling(); break;
                default: history.clearUndoHistory(); break;
            }
        }

        ~Editor()
        {
            // The root holds plain pointers to these nodes, so each one is taken out of the
            // feeders and the links are updated before the nodes are freed. The product must still
            // exist at this point.
            for (auto& node : nodes)
            {
                product.root->feeders.removeAllInstancesOf (node.get());
                product.root->updateNodeLinks();
            }

            nodes.clear();
        }

    private:
        routing::Bus* anyBus()
        {
            auto& buses = product.buses;
            // The count is tested first because nextInt needs a range above 0. An empty list gives
            // null, which the callers check.
            return buses.getNumItems() > 0 ? buses.getTypedItem (random.nextInt (buses.getNumItems())) : nullptr;
        }

        fx::MultiFXChain* anyChain()
        {
            auto* bus = anyBus();
            // Never null: the strip is taken when there is no bus, and otherwise in about half of
            // the calls. That is why the callers use the chain without a check.
            return bus != nullptr && random.nextBool() ? static_cast<fx::MultiFXChain*> (bus) : &product.strip;
        }

        fx::MultiFXChainElement* anyElement()
        {
            auto* chain = anyChain();
            return chain->getNumItems() > 0 ? chain->getTypedItem (random.nextInt (chain->getNumItems())) : nullptr;
        }

        void addBus (core::TarqHistory* history)
        {
            // At most six buses, so the load stays bounded however long the run lasts.
            if (product.buses.getNumItems() >= 6)
                return;

            auto* bus = new routing::Bus (product.buses);
            bus->setName ("bus");
            bus->moveToList (&product.buses, -1, history);

            // Ownership is settled by asking for the list afterwards: if the bus was taken in, the
            // list has it; if not, it is deleted here.
            if (bus->getList() != &product.buses)
                delete bus;
        }

        void trashBus (core::TarqHistory* history)
        {
            // Unlike deleteBusNow, this goes through the history, so a later undo can bring the
            // bus back while it is still being rendered.
            if (auto* bus = anyBus())
                bus->moveToTrash (history);
        }

        void deleteBusNow()
        {
            // Deleted while listed; the history may not refer to it any more.
            if (auto* bus = anyBus())
            {
                frame.getHistory().clearUndoHistory();
                delete bus;
            }
        }

        void addSend (core::TarqHistory* history)
        {
            // There may be no bus, and addSendFor may return null, so both are checked. The random
            // gain lies from 0 up to, but not including, 1 and belongs to the same undo step.
            if (auto* bus = anyBus())
                if (auto* send = product.strip.getSends().addSendFor (bus, history))
                    send->getGainParameter().setValue (random.nextDouble(), history);
        }

        void addElement (core::TarqHistory* history)
        {
            auto* chain = anyChain();

            if (chain->getNumItems() >= 4)
                return;

            juce::XmlElement description ("multifxchainelement");
            description.setAttribute ("typename", "Stereo Amp");
            auto element = fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description);

            if (element == nullptr)
                return;

            // Ratio 0 to 2, mode 0 or 1 and a dry level below 0.5 are set while the element is
            // still private to this thread; once it is in the chain the audio thread can reach it.
            element->getRealtimeOversampler().setRatio (random.nextInt (3));
            element->getRealtimeOversampler().setMode (random.nextInt (2));
            element->getDryParameter().setValue (random.nextDouble() * 0.5);
            auto* raw = element.get();
            raw->moveToList (chain, -1, history);

            // The unique_ptr lets go only if the chain took the element; otherwise it deletes it
            // on return. The raw pointer stays usable for the test in both cases.
            if (raw->getList() == chain)
                element.release();
        }

        void trashElement (core::TarqHistory* history)
        {
            if (auto* element = anyElement())
                element->moveToTrash (history);
        }

        void changeOversampling()
        {
            // Picks a ratio from 0 to 3 for an element that may be rendering at this moment, where
            // addElement sets it before the element is listed.
            if (auto* element = anyElement())
                element->getRealtimeOversampler().setRatio (random.nextInt (4));
        }

        void addOrRemoveNode()
        {
            auto& root = *product.root;

            // With four nodes present the first test fails, so the oldest node is removed. With
            // none present the coin decides between adding one and leaving the list as it is.
            if (nodes.size() < 4 && random.nextBool())
            {
                nodes.push_back (std::make_unique<test::TestAudioNode> ("feeder"));
                root.feeders.add (nodes.back().get());
            }
            else if (! nodes.empty())
            {
                // Taken out of the feeders and unlinked before it is erased, since erasing frees
                // the node.
                root.feeders.removeAllInstancesOf (nodes.front().get());
                root.updateNodeLinks();
                nodes.erase (nodes.begin());
            }

            // A structural change of the web, under the processor lock as a port change is.
            const juce::ScopedLock sl (frame.getLock());
            // Also reached when no node was added or removed; the links are then just rebuilt. The
            // web is prepared while the lock is still held, so it is not rendered half changed.
            root.updateNodeLinks();
            frame.getRoutingWeb().prepare (preparedBlock);
        }

        void connectOrDisconnect (core::TarqHistory* history)
        {
            auto* element = anyElement();

            if (element == nullptr)
                return;

            // A random parameter of the element: if it has connections it loses them, if it has
            // none it is connected to the source, so repeated picks exercise both directions.
            auto* parameter = element->getParameterList().getParameterAt (random.nextInt (element->getParameterList().getNumParameters()));

            if (parameter->getNumConnections() > 0)
                parameter->removeAllConnections (history);
            else
                parameter->connectTo (product.lfo, 0, history);
        }

        void applyPreset (core::TarqHistory* history)
        {
            auto* presets = product.getPresetList();

            // The first call has nothing stored and therefore always takes a snapshot. Later calls
            // replace it or apply it, with about even odds.
            if (stored == nullptr || random.nextBool())
            {
                stored = product.createPreset (presets, 1);
                return;
            }

            // As the preset menu does: the file is read before, the model changes under the lock.
            auto preset = std::make_unique<frame::Preset> (*stored);
            const juce::ScopedLock sl (frame.getLock());
            // The list takes over a copy, so the stored preset can be applied again. The mode 1
            // matches the one the snapshot was made with.
            presets->setCurrentPreset (std::move (preset), history, 1);
        }

        void undoOrRedo()
        {
            // As the history buttons do.
            auto& history = frame.getHistory();
            const juce::ScopedLock sl (history.getLock());

            // One coin picks undo or redo. If the picked call returns false, the history is
            // emptied and the next edits start afresh.
            if (random.nextBool() ? ! history.undo() : ! history.redo())
                history.clearUndoHistory();
        }

        frame::TarqStudioFrame& frame;
        StressProduct& product;
        juce::Random random { 14 };
        // Owns the nodes, whose addresses stay the same when the vector grows; the root's feeders
        // merely point to them.
        std::vector<std::unique_ptr<test::TestAudioNode>> nodes;
        std::unique_ptr<frame::Preset> stored;
    };
}

TEST (FrameThreads, RenderingEditingAndAutomatingTogetherNeverWaitsCrashesOrGoesNonFinite)
{
    auto studio = std::make_unique<frame::TarqStudioFrame>();
    // Not deleted in the test: the product was built on the frame and goes with it at
    // studio.reset().
    auto* product = new StressProduct (*studio);
    // Prepared for 512 samples, although the audio thread sends up to 4096, eight times as many.
    studio->setRateAndBufferSizeDetails (48000.0, preparedBlock);
    studio->prepareToPlay (48000.0, preparedBlock);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, blocksThatWaited { 0 }, nonFiniteBlocks { 0 };
    std::atomic<double> longestWaitMs { 0.0 };

    // The host's audio thread: blocks of many sizes, longer than prepared ones among them.
    std::thread audio ([&]
    {
        // Allocated at the largest block size. The last argument of setSize below keeps that
        // memory, so the smaller blocks do not reallocate.
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        const int sizes[] = { 64, 128, 37, 512, 1, 1000, 256, 4096, 333 };

        for (int b = 0; running; ++b)
        {
            const int n = sizes[b % 9];
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, 0.25f * (float) std::sin (0.05 * i));
                buffer.setSample (1, i, 0.25f * (float) std::cos (0.05 * i));
            }

            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
            // In the block of one sample n - 1 is 0, so both events share a position and the
            // note-on comes first because it was added first.
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), n - 1);

            // Created anew right before each processBlock, so filling the buffers is not counted.
            const test::ScopedLockWaitCounter waits;
            studio->processBlock (buffer, midi);

            if (waits.getCount() > 0)
                ++blocksThatWaited;

            // Only this thread writes the maximum, so comparing first and storing afterwards loses
            // no value.
            if (waits.getLongestWaitMs() > longestWaitMs.load())
                longestWaitMs = waits.getLongestWaitMs();

            // Counted per channel: a block that is not finite on both sides adds 2. The test
            // expects 0, so this makes no difference to the result.
            for (int c = 0; c < 2; ++c)
                if (! std::isfinite (buffer.getMagnitude (c, 0, n)))
                    ++nonFiniteBlocks;

            ++blocks;
        }
    });

    // The host automating its parameters, the bypass now and then.
    std::thread automation ([&]
    {
        auto* volume = studio->getHostSlot (0);
        auto* pan = studio->getHostSlot (1);
        auto* bypass = studio->getBypassParameter();
        juce::Random random (7);

        for (int i = 0; running; ++i)
        {
            volume->setValue (random.nextFloat());
            pan->setValue (random.nextFloat());

            // Bypass goes on at rounds 0, 1000, 2000 and off at 500, 1500, so it holds each state
            // for 500 rounds.
            if (i % 500 == 0)
                bypass->setValue (i % 1000 == 0 ? 1.0f : 0.0f);

            std::this_thread::yield();
        }

        // Leaves the frame not bypassed, whichever state the loop ended in.
        bypass->setValue (0.0f);
    });

    // The message thread: a user editing, with the framework's messages delivered in between.
    {
        Editor editor (*studio, *product);
        int edits = 0;
        // Asks for more than 100 edits and 100 blocks, the same amounts that are expected below,
        // so a slow machine does not fail for lack of load.
        const test::StressRun run (3000, [&] { return edits > 100 && blocks.load() > 100; });

        while (run.goesOn())
        {
            editor.edit();

            // Messages are delivered after every eighth edit, so several edits can pile up before
            // the framework reacts to them.
            if (++edits % 8 == 0)
                test::pumpMessages (1);
        }

        // Both threads have to be stopped and joined before this block ends, because the editor's
        // destructor frees nodes the audio thread could still be rendering.
        running = false;
        audio.join();
        automation.join();
        EXPECT_GT (edits, 100);
    }

    EXPECT_GT (blocks.load(), 100);
    // Not one block may have waited for a lock; the longest wait is printed to show how bad a
    // failure was.
    EXPECT_EQ (blocksThatWaited.load(), 0) << "the longest wait took " << longestWaitMs.load() << " ms";
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    // If the counter did not work in this build, the zero above would prove nothing.
    EXPECT_TRUE (test::ScopedLockWaitCounter::isAvailable());

    // Takes the frame and the product down while the test is still running and no other thread
    // uses them, so a failure in the teardown shows up here.
    studio.reset();
}
