// SPDX-License-Identifier: GPL-3.0-or-later
#include "routing/BusTestRig.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/UserChoices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using tarq::routing::Bus;
using tarq::routing::BusList;
using tarq::test::BusRig;
using tarq::test::ConstantSource;

TEST (Bus, AMixerBusAddsItsSignalToItsOutputPair)
{
    // The out value counts channel pairs from 1, so the left channel is 2 x (out - 1): pair 3 is
    // channels 4 and 5.
    struct Case { int out; int left; int right; };

    for (auto c : { Case { 1, 0, 1 }, Case { 3, 4, 5 }, Case { 4, 6, 7 } })
    {
        SCOPED_TRACE (c.out);
        BusRig rig (8);
        auto& bus = rig.addBus ("mix");
        bus.getOutParameter().setValue (c.out);
        auto& strip = rig.addStrip ("pad");
        strip.setTargetBus (&bus, nullptr);
        ConstantSource source (0.5, -0.25);

        rig.beginBlock (64);
        source.writeInto (strip.getInput(), 64);
        rig.endBlock (64);

        // Every channel is looked at, not only the pair, so a signal landing anywhere else shows
        // up as well.
        for (int channel = 0; channel < 8; ++channel)
        {
            const float expected = channel == c.left ? 0.5f : channel == c.right ? -0.25f : 0.0f;
            EXPECT_EQ (rig.output (channel, 0), expected) << channel;
            EXPECT_EQ (rig.output (channel, 63), expected) << channel;
        }
    }
}

TEST (Bus, AStripWithoutTargetReachesChannelsZeroAndOneThroughTheUnroutedMix)
{
    BusRig rig (4);
    auto& strip = rig.addStrip ("pad");
    ConstantSource source (0.75, 0.125);

    rig.beginBlock (32);
    source.writeInto (strip.getInput(), 32);
    rig.out.getWritePointer (0)[5] = 0.25f;         // written earlier in the block by another writer
    // The write count is what tells the list that channel 0 already holds something. Without it
    // the unrouted mix would replace the 0.25 instead of adding to it.
    rig.out.countWrite (0);
    rig.endBlock (32);

    EXPECT_FLOAT_EQ (rig.output (0, 5), 1.0f);      // a written channel is added to
    EXPECT_FLOAT_EQ (rig.output (0, 6), 0.75f);
    EXPECT_FLOAT_EQ (rig.output (1, 6), 0.125f);    // an unwritten one is taken
    // Nothing is routed to the second pair, so its channels are not even filled with silence.
    EXPECT_EQ (rig.out.getWriteCount (2), 0);
}

TEST (Bus, TheFirstWriterIntoABusIsBorrowedAndTheSecondIsAdded)
{
    BusRig rig (2);
    auto& bus = rig.addBus ("mix");
    auto& first = rig.addStrip ("first");
    auto& second = rig.addStrip ("second");
    first.setTargetBus (&bus, nullptr);
    second.setTargetBus (&bus, nullptr);
    ConstantSource a (0.5, 0.5), b (0.25, -0.5);

    rig.beginBlock (16);
    a.writeInto (first.getInput(), 16);
    b.writeInto (second.getInput(), 16);
    // The second strip is processed before the first, so it is b whose buffer the bus borrows.
    second.processBlock (16, nullptr, nullptr);
    EXPECT_TRUE (bus.getInput().isForwarded());
    EXPECT_EQ (&bus.getInput().current(), &b.frames);   // no copy: the pad's buffer itself
    first.processBlock (16, nullptr, nullptr);
    // current() still names b's frames after the other strip has delivered, so the sum is made in
    // the lender's buffer: 0.25 + 0.5 on the left and -0.5 + 0.5 on the right. A source's frames
    // cannot be relied on to keep their values through a block.
    EXPECT_EQ (&bus.getInput().current(), &b.frames);
    rig.list.processBlock (16, &rig.out);

    EXPECT_FLOAT_EQ (rig.output (0, 15), 0.75f);
    EXPECT_FLOAT_EQ (rig.output (1, 15), 0.0f);
}

TEST (Bus, ASoloedMixerBusSilencesTheUnroutedMixAndTheOtherBuses)
{
    BusRig rig (4);
    auto& soloed = rig.addBus ("solo");
    auto& other = rig.addBus ("other");
    other.getOutParameter().setValue (2);
    auto& toSoloed = rig.addStrip ("a");
    auto& toOther = rig.addStrip ("b");
    auto& unrouted = rig.addStrip ("c");
    toSoloed.setTargetBus (&soloed, nullptr);
    toOther.setTargetBus (&other, nullptr);
    ConstantSource s1 (0.5, 0.5), s2 (0.25, 0.25), s3 (0.125, 0.125);

    // The three sources write afresh in every block, so the solo state is the only thing that
    // differs between the renders.
    auto render = [&]
    {
        rig.beginBlock (8);
        s1.writeInto (toSoloed.getInput(), 8);
        s2.writeInto (toOther.getInput(), 8);
        s3.writeInto (unrouted.getInput(), 8);
        rig.endBlock (8);
    };

    render();
    // The soloed bus and the unrouted mix share channels 0 and 1: 0.5 + 0.125 = 0.625. The other
    // bus has the second pair to itself.
    EXPECT_FLOAT_EQ (rig.output (0, 0), 0.625f);
    EXPECT_FLOAT_EQ (rig.output (2, 0), 0.25f);

    soloed.setSoloed (true);
    render();
    EXPECT_FLOAT_EQ (rig.output (0, 0), 0.5f);      // the bus alone: no unrouted mix
    EXPECT_EQ (rig.out.getWriteCount (2), 0);       // the other bus is not rendered

    soloed.setSoloed (false);
    render();
    EXPECT_FLOAT_EQ (rig.output (0, 0), 0.625f);
}

TEST (Bus, AMutedBusIsNotRenderedAndItsSendsAreNotMixed)
{
    BusRig rig (4);
    auto& muted = rig.addBus ("muted");
    auto& listener = rig.addBus ("listener");
    listener.getOutParameter().setValue (2);
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&muted, nullptr);
    // The bus's sends have to know the list before a send for the listener can be found among
    // them.
    muted.getSends().setBusList (&rig.list, nullptr);
    muted.getSends().findSendFor (&listener)->getGainParameter().setValue (1.0);
    ConstantSource source (1.0, 1.0);

    muted.setMuted (true);
    rig.beginBlock (8);
    source.writeInto (strip.getInput(), 8);
    rig.endBlock (8);

    // Muting takes only the muted bus out of the render order. The listener stays in and is
    // rendered, but receives nothing.
    EXPECT_TRUE (rig.list.getRenderOrder().contains (&listener));
    EXPECT_FALSE (rig.list.getRenderOrder().contains (&muted));
    EXPECT_EQ (rig.output (0, 0), 0.0f);            // the audio delivered into it goes nowhere
    EXPECT_EQ (rig.output (1, 7), 0.0f);
    EXPECT_EQ (rig.output (2, 0), 0.0f);            // nor through its send

    muted.setMuted (false);
    rig.beginBlock (8);
    source.writeInto (strip.getInput(), 8);
    rig.endBlock (8);
    // Exactly 1.0: had the audio delivered during the muted block been kept, it would be added
    // here.
    EXPECT_EQ (rig.output (0, 0), 1.0f);
    EXPECT_EQ (rig.output (2, 0), 1.0f);
    muted.setMuted (true);

    // The next block starts clean: nothing borrowed from the strip survives into it.
    rig.list.prepareBlock (8);
    EXPECT_FALSE (muted.getInput().isForwarded());
    EXPECT_EQ (muted.getInput().getWriteCount(), 0);
    // Closes the block that prepareBlock opened, so the list is not left in the middle of one.
    rig.list.processBlock (8, &rig.out);
}

TEST (Bus, AChainOfBusesRoutedAgainstTheListOrderDeliversEverythingInTheSameBlock)
{
    BusRig rig (6);
    auto& bus1 = rig.addBus ("1");
    auto& bus2 = rig.addBus ("2");
    auto& bus3 = rig.addBus ("3");
    // The route is 1 -> 3 -> 2, while the list is otherwise rendered from its last bus to its
    // first. In the order 3, 2, 1 the signal of bus 1 would reach bus 3 too late for this block.
    ASSERT_TRUE (bus1.setTargetBus (&bus3, nullptr));
    ASSERT_TRUE (bus3.setTargetBus (&bus2, nullptr));
    bus2.getOutParameter().setValue (3);
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&bus1, nullptr);
    ConstantSource source (0.5, 0.25);

    rig.beginBlock (128);
    source.writeInto (strip.getInput(), 128);
    rig.endBlock (128);

    // The parentheses around the array keep the macro from splitting its arguments at the commas
    // between the braces.
    EXPECT_EQ (rig.list.getRenderOrder(), (juce::Array<Bus*> { &bus1, &bus3, &bus2 }));
    EXPECT_FLOAT_EQ (rig.output (4, 0), 0.5f);
    EXPECT_FLOAT_EQ (rig.output (5, 127), 0.25f);

    // Buses that do not feed each other keep the last-first order.
    bus1.setTargetBus (nullptr, nullptr);
    bus3.setTargetBus (nullptr, nullptr);
    EXPECT_EQ (rig.list.getRenderOrder(), (juce::Array<Bus*> { &bus3, &bus2, &bus1 }));
}

TEST (Bus, TargetsThatWouldMakeBusesFeedEachOtherAreRefused)
{
    BusRig rig;
    auto& bus1 = rig.addBus ("1");
    auto& bus2 = rig.addBus ("2");
    auto& bus3 = rig.addBus ("3");
    bus1.setTargetBus (&bus3, &rig.history);
    bus3.setTargetBus (&bus2, &rig.history);

    EXPECT_FALSE (bus1.setTargetBus (&bus1, &rig.history));     // itself
    // Refusal is not limited to direct pairs: bus 1 reaches bus 2 only by way of bus 3, and this
    // target is still turned down.
    EXPECT_FALSE (bus2.setTargetBus (&bus1, &rig.history));     // 2 -> 1 -> 3 -> 2
    EXPECT_EQ (bus2.getTargetBus(), nullptr);
    // Sets the reference directly, past Bus::setTargetBus, so the loop check must also exist in
    // the reference itself.
    bus2.getTargetClient().setItemDirect (&bus3);               // the reference refuses it too
    EXPECT_EQ (bus2.getTargetBus(), nullptr);
    EXPECT_TRUE (bus3.canTarget (&bus1) == false);
    EXPECT_TRUE (bus2.canTarget (nullptr));

    // The chooser offers "none" and the buses that make no loop, and acts on the choice.
    tarq::gui::ScriptedUserChoices choices;
    tarq::gui::ScopedUserChoices scope (choices);
    // The answers are used in the order of the requests: "none" goes to bus 2 and "2" to bus 1.
    choices.chooseItem ("none").chooseItem ("2");
    bus2.chooseTarget (&rig.history);
    bus1.chooseTarget (&rig.history);
    // The choosers do not answer at once; no target changes until the pending answers are
    // delivered here.
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 2u);
    // Buses 1 and 3 both lead into bus 2 at this point, so either would close a loop and only
    // "none" is left to offer.
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts().joinIntoString (","), "none");
    // Neither bus 2 nor bus 3 leads to bus 1, so both are offered, in list order.
    EXPECT_EQ (choices.getRequests()[1].getMenuTexts().joinIntoString (","), "none,2,3");
    EXPECT_EQ (bus1.getTargetBus(), &bus2);

    // Undoing takes back the choice made for bus 1 and restores its earlier target, bus 3.
    EXPECT_TRUE (rig.history.undo());
    EXPECT_EQ (bus1.getTargetBus(), &bus3);
}

TEST (Bus, AnOutputPairBeyondTheChannelsIsSkippedAndShrinkingKeepsTheValue)
{
    BusRig rig (6);
    auto& bus = rig.addBus ("mix");
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&bus, nullptr);
    bus.getOutParameter().setValue (3);

    // The number counts pairs, not channels. One pair leaves a single option, but the bus keeps
    // its value 3 and so still names channels 4 and 5.
    rig.list.setNumOutputs (1);
    auto& out = bus.getOutParameter();
    EXPECT_EQ (out.getNumOptions(), 1);
    EXPECT_EQ (out.getOption (0)->getName(), "Out 1");
    EXPECT_EQ (out.getMaximum(), 1.0);
    EXPECT_EQ (out.getValue(), 3.0);                // not clamped again
    EXPECT_EQ (bus.getFirstOutputChannel(), 4);
    EXPECT_EQ (bus.getSecondOutputChannel(), 5);

    // The processor now gives two channels only: the bus is not heard instead of writing past them.
    tarq::routing::MultiClientAudioSampleBuffer<float> two;
    two.setSize (2, 64);
    ConstantSource source (1.0, 1.0);
    rig.beginBlock (64);
    source.writeInto (strip.getInput(), 64);
    strip.processBlock (64, &rig.list.getUnroutedMix(), &two);
    // Clears the counts before the list renders, so the channels count as unwritten and are taken
    // over by the unrouted mix.
    two.clearWriteCounts();
    rig.list.processBlock (64, &two);
    EXPECT_EQ (two.getReadPointer (0)[0], 0.0f);    // only the (silent) unrouted mix arrived
    EXPECT_EQ (two.getReadPointer (1)[63], 0.0f);

    rig.list.setNumOutputs (4);
    EXPECT_EQ (out.getNumOptions(), 4);
    EXPECT_EQ (out.getOption (3)->getName(), "Out 4");
    // The value was kept while its pair did not exist, so with four pairs the bus is back on "Out
    // 3" without being set again.
    EXPECT_EQ (out.getValueText(), "Out 3");
}

TEST (Bus, AnOutputPairFromAFileIsAPairThatExists)
{
    // "1e300" used to overflow the whole number that names the channels.
    struct Case { const char* stored; int first; };

    // Eight channels make four pairs, starting at channels 0, 2, 4 and 6. Values too large end at
    // pair 4 (channel 6), -1e300 ends at pair 1 (channel 0), and 2.2 is taken as pair 2 (channel
    // 2).
    for (auto c : { Case { "1e300", 6 }, Case { "-1e300", 0 }, Case { "2.2", 2 }, Case { "99999999999", 6 } })
    {
        SCOPED_TRACE (c.stored);
        BusRig rig (8);
        auto& bus = rig.addBus ("mix");
        auto stored = juce::parseXML ("<bus><parameter name=\"out\" value=\"" + juce::String (c.stored) + "\"/></bus>");
        // Reads the number as a file would bring it, so the limiting has to happen while the
        // parameter is restored.
        bus.getOutParameter().restoreParameterXml (*stored, 0, nullptr);

        EXPECT_EQ (bus.getFirstOutputChannel(), c.first);
        EXPECT_EQ (bus.getSecondOutputChannel(), c.first + 1);
    }
}

TEST (Bus, WritesIntoBusesOutsideTheBlockOrOutsideTheListAreRefused)
{
    BusRig rig (2);
    auto& bus = rig.addBus ("mix");
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&bus, nullptr);
    ConstantSource source (1.0, 1.0);

    // No block opened by the list: nothing may arrive in its buses.
    strip.getInput().reset (16);
    source.writeInto (strip.getInput(), 16);
    // The strip itself has input and is processed as usual; it is the bus that turns the delivery
    // away.
    strip.processBlock (16, nullptr, nullptr);
    EXPECT_EQ (bus.getInput().getWriteCount(), 0);
    EXPECT_FALSE (bus.acceptsWrites());

    rig.beginBlock (16);
    // A bus accepts writes only between the list's preparing of a block and its rendering of it.
    EXPECT_TRUE (bus.acceptsWrites());
    rig.endBlock (16);
    EXPECT_FALSE (bus.acceptsWrites());             // closed again after the list rendered

    // A bus taken out of the list (here without a history) refuses writes from stale references.
    std::unique_ptr<Bus> removed (&bus);
    bus.moveToList (nullptr, -1, nullptr);
    // Points the strip at the removed bus again, so that a delivery is really attempted in the
    // block below.
    strip.getTargetClient().setItemDirect (&bus);
    // Empties the input first, so that a write count above zero could only come from the block
    // that follows.
    bus.getInput().clear();
    rig.beginBlock (16);
    source.writeInto (strip.getInput(), 16);
    strip.processBlock (16, nullptr, nullptr);
    EXPECT_EQ (bus.getInput().getWriteCount(), 0);
    rig.list.processBlock (16, &rig.out);
}

TEST (Bus, BlocksLongerThanPreparedAreCutWithoutWritingPastAnyBuffer)
{
    // Buffers are prepared for 64 frames, while every step below asks for 256.
    BusRig rig (2, 64);
    auto& bus = rig.addBus ("mix");
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&bus, nullptr);
    ConstantSource source (1.0, 1.0, 256);
    // The output is enlarged to the full 256 frames, so it is not the output that limits the
    // block.
    rig.out.setSize (2, 256);

    rig.out.clearWriteCounts();
    rig.list.prepareBlock (256);
    strip.getInput().reset (256);
    source.writeInto (strip.getInput(), 256);       // the lender is longer than the receivers
    strip.processBlock (256, &rig.list.getUnroutedMix(), &rig.out);
    rig.list.processBlock (256, &rig.out);

    // The list counts one shortened block, however many buffers had to be cut for it.
    EXPECT_EQ (rig.list.getNumShortenedBlocks(), 1);
    // Frame 63 is the last one that was prepared for, and it still carries the full signal: the
    // block is cut to 64 frames, not dropped.
    EXPECT_FLOAT_EQ (rig.output (0, 63), 1.0f);
}

TEST (Bus, RenderingABlockAllocatesNothing)
{
    BusRig rig (8, 128);
    auto& a = rig.addBus ("a");
    auto& b = rig.addBus ("b");
    a.setTargetBus (&b, nullptr);
    auto& strip = rig.addStrip ("pad");
    strip.setTargetBus (&a, nullptr);
    // Item 1 is the send into b, the second bus of the list. The strip therefore reaches b twice,
    // through a and directly.
    strip.getSends().getTypedItem (1)->getGainParameter().setValue (0.5);
    ConstantSource source (0.5, 0.5, 128);

    rig.beginBlock (128);                           // the first block settles the port sizes
    rig.endBlock (128);

    // Counting begins only after a complete block, so whatever settles during the first one is
    // left out.
    tarq::test::ScopedAllocationCounter allocations;

    for (int block = 0; block < 4; ++block)
    {
        rig.out.clearWriteCounts();
        rig.list.prepareBlock (128);
        strip.getInput().reset (128);
        source.writeInto (strip.getInput(), 128);
        strip.processBlock (128, &rig.list.getUnroutedMix(), &rig.out);
        rig.list.processBlock (128, &rig.out);
    }

    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_FLOAT_EQ (rig.output (0, 0), 0.75f);     // 0.5 through a and b, plus half of it sent into b
}

TEST (BusList, ReadingFindsTargetsWhereverTheyStandAndClearsOnesThatMakeALoop)
{
    BusRig rig;
    auto& bus1 = rig.addBus ("1");
    auto& bus2 = rig.addBus ("2");
    auto& bus3 = rig.addBus ("3");
    bus1.setTargetBus (&bus3, nullptr);
    bus3.setTargetBus (&bus2, nullptr);
    bus2.getOutParameter().setValue (3);
    // Gives the list's own parameter a value to carry through the file as well; it is saved next
    // to the buses under "sends".
    rig.list.getSendsParameter().setValue (0.0);

    juce::XmlElement saved ("instrument");
    rig.list.addToXml (saved, 0);
    auto* listElement = saved.getChildByName ("buslist");
    ASSERT_NE (listElement, nullptr);
    EXPECT_EQ (listElement->getNumChildElements(), 4);     // three buses and "sends"

    // Writes each bus as name>target in list order, with "-" for no target, so that one string
    // shows the whole routing.
    auto names = [] (const BusList& list)
    {
        juce::StringArray all;

        for (auto* bus : list.getTypedItems())
            all.add (bus->getName() + ">" + (bus->getTargetBus() != nullptr ? bus->getTargetBus()->getName() : "-"));

        return all.joinIntoString (" ");
    };

    BusRig copy;
    // The first bus names a target that is read two places later, so targets can be settled only
    // when all the buses exist.
    copy.list.restoreFromXml (saved, 0, nullptr);
    EXPECT_EQ (names (copy.list), "1>3 2>- 3>2");          // bus 1's target comes later: found, not copied
    EXPECT_EQ (copy.list.getTypedItem (1)->getOutParameter().getValue(), 3.0);
    EXPECT_EQ (copy.list.getSendsParameter().getValue(), 0.0);

    // A file in which bus 2 delivers into bus 1 closes a loop: that target is read as none.
    auto* bus2Element = listElement->getChildElement (1);
    auto* loopBack = bus2Element->createNewChildElement ("busclient");
    loopBack->setAttribute ("type", "busclient");
    // The reference is made by id, as in a saved file, so the looped rig resolves it to its own
    // bus 1.
    loopBack->setAttribute ("refid", bus1.getIdText());

    BusRig looped;
    looped.list.restoreFromXml (saved, 0, nullptr);
    // With the extra target the route would be 1 -> 3 -> 2 -> 1. Only the target that closes the
    // loop is dropped; the two others are kept.
    EXPECT_EQ (names (looped.list), "1>3 2>- 3>2");

    // Only "bus" children are buses.
    juce::XmlElement other ("instrument");
    // The child is called "send" and not "bus", so reading has to pass over it and leave the list
    // empty.
    other.createNewChildElement ("buslist")->createNewChildElement ("send");
    BusRig empty;
    empty.list.restoreFromXml (other, 0, nullptr);
    EXPECT_EQ (empty.list.getNumItems(), 0);
}

TEST (BusList, AUserBusIsNumberedAfterTheListAndAsksForNothing)
{
    tarq::fx::registerElementTypes();
    // Puts a scripted chooser in place for this scope, so that any question asked while adding is
    // recorded and can be counted.
    tarq::gui::ScriptedUserChoices choices;
    tarq::gui::ScopedUserChoices scope (choices);
    BusRig rig;
    rig.addBus ("a");
    rig.addBus ("b");

    auto* added = dynamic_cast<Bus*> (rig.list.addNewItem (&rig.history));
    ASSERT_NE (added, nullptr);
    // Delivered before the check, so that a request raised late would be caught too.
    choices.deliverPendingAnswers();
    EXPECT_TRUE (choices.getRequests().empty());
    // Two buses are in the list already, so the new one gets number 3; the names of the others
    // play no part.
    EXPECT_EQ (added->getName(), "bus3");
    EXPECT_EQ (added->getNumItems(), 0);
}

//==============================================================================
TEST (BusListThreads, ABusDeletedWhileTheListRendersLeavesEverythingTheBlockReadsFirst)
{
    // A bus deleted while it is still listed, with a strip sending into it: the block neither
    // resets, renders nor sends into it once its destruction has begun.
    BusRig rig (2, 128);
    // A bus that is never deleted, so the list always has something to render and exactly one item
    // at the end.
    rig.addBus ("stays");
    auto& strip = rig.addStrip ("pad");
    ConstantSource source (0.5, 0.5, 128);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Renders without pause while the main thread adds and deletes buses, so that a deletion can
    // fall into any stage of a block.
    std::thread audio ([&]
    {
        while (running)
        {
            rig.beginBlock (128);
            source.writeInto (strip.getInput(), 128);
            rig.endBlock (128);
            ++blocks;
        }
    });

    for (int i = 0; i < 150; ++i)
    {
        // Held by a plain pointer on purpose: the bus is deleted below while it is still listed,
        // and its destructor has to take it out of the list and away from the strip's send.
        auto* doomed = new Bus (rig.list);
        doomed->setName ("doomed");
        doomed->moveToList (&rig.list, -1, nullptr);

        // addSendFor may return null, in which case this round goes on without a send.
        if (auto* send = strip.getSends().addSendFor (doomed, nullptr))
            send->getGainParameter().setValue (1.0);

        // Leaves the audio thread time to render with the new bus before it is deleted.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        delete doomed;
    }

    running = false;
    // The thread works on the rig, the strip and the source by reference, so it must have ended
    // before the list is read and they are destroyed.
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    // Only "stays" is left: each of the 150 deleted buses has removed itself from the list.
    EXPECT_EQ (rig.list.getNumItems(), 1);
}
