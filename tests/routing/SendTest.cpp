// SPDX-License-Identifier: GPL-3.0-or-later
#include "routing/BusTestRig.h"

#include "Tarqlib/core/PercentageParameter.h"

#include <gtest/gtest.h>

using tarq::routing::Bus;
using tarq::routing::Send;
using tarq::routing::Sends;
using tarq::test::BusRig;
using tarq::test::ConstantSource;

namespace
{
    // Joins the target bus names in list order, so one string comparison checks the count, the
    // order and the binding of the sends together. A send without a target shows as "-", and an
    // empty list gives an empty string.
    juce::String targetNames (const Sends& sends)
    {
        juce::StringArray names;

        for (auto* send : sends.getTypedItems())
            names.add (send->getTargetBus() != nullptr ? send->getTargetBus()->getName() : "-");

        return names.joinIntoString (" ");
    }
}

TEST (Sends, BindingToThreeBusesMakesThreeInactiveSendsInBusOrder)
{
    BusRig rig;
    rig.addBus ("1");
    rig.addBus ("2");
    rig.addBus ("3");

    Sends sends;
    EXPECT_EQ (sends.createItem (nullptr), nullptr);     // unbound: makes nothing
    sends.setBusList (&rig.list, &rig.history);

    EXPECT_EQ (targetNames (sends), "1 2 3");
    EXPECT_TRUE (sends.getActiveItems().isEmpty());

    // A send starts at gain 0 and counts as inactive there, so binding a list to new buses adds
    // nothing to the mix until a gain is raised.
    for (auto* send : sends.getTypedItems())
    {
        EXPECT_EQ (send->getGainParameter().getValue(), 0.0);
        EXPECT_FALSE (send->isEnabled());
    }

    // Binding again adds nothing: every bus has its send already.
    sends.setBusList (&rig.list, &rig.history);
    EXPECT_EQ (sends.getNumItems(), 3);
}

TEST (Sends, ASendAtHalfGainMixesHalfTheAmplitudeAndShowsFiftyPercent)
{
    struct Case { double gain; const char* text; float expected; bool active; };

    // The cases cover a cut, a boost above 100%, a percentage that needs a decimal, and gain 0,
    // which must drop out of the active items.
    for (auto c : { Case { 0.5, "50%", 0.5f, true }, Case { 2.0, "200%", 2.0f, true },
                    Case { 0.125, "12.5%", 0.125f, true }, Case { 0.0, "0%", 0.0f, false } })
    {
        SCOPED_TRACE (c.text);
        BusRig rig (4);
        auto& aux = rig.addBus ("aux");
        // The rig has four outputs. Moving aux to output 2 puts its pair on channels 2 and 3,
        // apart from the strip's own signal on channel 0.
        aux.getOutParameter().setValue (2);
        auto& strip = rig.addStrip ("pad");
        auto* send = strip.getSends().getTypedItem (0);
        ASSERT_NE (send, nullptr);
        send->getGainParameter().setValue (c.gain);

        EXPECT_EQ (send->getGainParameter().getValueText(), c.text);
        EXPECT_EQ (send->getGainParameter().getTextConverter()->getLabelText (send->getGainParameter()), "aux");
        EXPECT_EQ (strip.getSends().getActiveItems().contains (send), c.active);

        ConstantSource source (0.8, -0.4);
        // The input is filled between beginBlock and endBlock, and the outputs are read after
        // endBlock.
        rig.beginBlock (32);
        source.writeInto (strip.getInput(), 32);
        rig.endBlock (32);

        // With gain 0.5 this is 0.8 * 0.5 = 0.4 on the left and -0.4 * 0.5 = -0.2 on the right.
        // One check reads the last frame and the other the first, so the gain has to hold from one
        // end of the block to the other.
        EXPECT_FLOAT_EQ (rig.output (2, 31), (float) (0.8 * c.gain));
        EXPECT_FLOAT_EQ (rig.output (3, 0), (float) (-0.4 * c.gain));
        EXPECT_FLOAT_EQ (rig.output (0, 0), 0.8f);  // the strip itself still reaches the unrouted mix
    }
}

TEST (Sends, ANewBusReachesEveryRegisteredListOnceHoweverOftenItRegistered)
{
    BusRig rig;
    rig.addBus ("1");
    auto& strip = rig.addStrip ("pad");
    strip.getSends().setRegistered (true);          // lists re-register on every change
    strip.getSends().setRegistered (true);
    // This list is bound but not registered: it gets a send for the bus that exists now and hears
    // nothing of later ones.
    Sends unregistered;
    unregistered.setBusList (&rig.list, nullptr);

    auto* added = dynamic_cast<Bus*> (rig.list.addNewItem (&rig.history));
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getName(), "bus2");
    // A list entered twice in the registry would show "1 bus2 bus2" here.
    EXPECT_EQ (targetNames (strip.getSends()), "1 bus2");
    EXPECT_EQ (targetNames (unregistered), "1");

    // A deleted list leaves the registry, so later buses never reach it.
    {
        Sends temporary;
        temporary.setBusList (&rig.list, nullptr);
        temporary.setRegistered (true);
        // The two are the strip's list and the temporary one; the end of this scope takes the
        // second away.
        EXPECT_EQ (rig.list.getRegisteredSendLists().size(), 2);
    }

    EXPECT_EQ (rig.list.getRegisteredSendLists().size(), 1);
    rig.list.addNewItem (&rig.history);
    EXPECT_EQ (targetNames (strip.getSends()), "1 bus2 bus3");
}

TEST (Sends, TrashingABusTrashesItsSendsAndUndoRestoresThem)
{
    BusRig rig;
    auto& bus1 = rig.addBus ("1");
    auto& bus2 = rig.addBus ("2");
    auto& pad1 = rig.addStrip ("pad1");
    auto& pad2 = rig.addStrip ("pad2");
    // The pointer is kept through removal and undo, to show below that undo brings back the same
    // send object with its gain, not a new one.
    auto* send = pad1.getSends().findSendFor (&bus2);
    send->getGainParameter().setValue (1.0);
    tarq::test::ChangeCounter receives (bus2.getReceiveBroadcaster());

    // The removal gets a transaction of its own, so a single undo() restores the bus and the sends
    // of both strips together.
    rig.history.beginNewTransaction ("remove bus");
    bus2.moveToTrash (&rig.history);

    EXPECT_EQ (targetNames (pad1.getSends()), "1");
    EXPECT_EQ (targetNames (pad2.getSends()), "1");
    EXPECT_EQ (send->getTargetBus(), nullptr);
    // Trashing may report more than one change, so the check asks for at least one.
    EXPECT_GE (receives.pumpAndCount(), 1);

    EXPECT_TRUE (rig.history.undo());
    EXPECT_EQ (targetNames (pad1.getSends()), "1 2");
    EXPECT_EQ (targetNames (pad2.getSends()), "1 2");
    EXPECT_EQ (pad1.getSends().findSendFor (&bus2), send);
    EXPECT_TRUE (pad1.getSends().getActiveItems().contains (send));
    EXPECT_EQ (rig.list.indexOf (&bus2), 1);
    (void) bus1;

    EXPECT_TRUE (rig.history.redo());
    EXPECT_EQ (targetNames (pad1.getSends()), "1");
}

TEST (Sends, ASendListIsWrittenAsAPlainListAndReadOnlyOnACompleteRestore)
{
    BusRig rig;
    auto& bus1 = rig.addBus ("1");
    auto& bus2 = rig.addBus ("2");
    auto& strip = rig.addStrip ("pad");
    strip.getSends().findSendFor (&bus2)->getGainParameter().setValue (0.25);
    strip.getSends().setSourceKind ("pad");
    strip.getSends().setSelected (true, "kick");

    juce::XmlElement parent ("pad");
    strip.getSends().addToXml (parent, 0);
    auto* element = parent.getChildByName ("sends");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "sends");
    EXPECT_EQ (element->getNumChildElements(), 2);
    EXPECT_FALSE (element->hasAttribute ("name"));
    // Sends are written in bus order, so child 1 belongs to bus 2.
    auto* second = element->getChildElement (1);
    EXPECT_EQ (second->getTagName(), "send");
    EXPECT_EQ (second->getStringAttribute ("refid"), bus2.getIdText());
    EXPECT_NE (second->getChildByName ("bus"), nullptr);

    // A stored list that names only the second bus: reading adds a send for the first.
    element->removeChildElement (element->getChildElement (0), true);
    // Binding before reading gives this list two sends at gain 0, which makes an untouched list
    // easy to tell from a restored one.
    Sends restored;
    restored.setBusList (&rig.list, nullptr);
    ASSERT_EQ (restored.getNumItems(), 2);
    restored.restoreFromXml (parent, 1, nullptr);   // not a complete restore: untouched
    EXPECT_EQ (targetNames (restored), "1 2");
    EXPECT_EQ (restored.findSendFor (&bus2)->getGainParameter().getValue(), 0.0);

    restored.restoreFromXml (parent, 0, &rig.history);
    // The stored send comes first and the one added for bus 1 follows it, so the order is that of
    // the element and not of the bus list.
    EXPECT_EQ (targetNames (restored), "2 1");
    EXPECT_EQ (restored.findSendFor (&bus2)->getGainParameter().getValue(), 0.25);
    // Gain 0.25 came back from the element and enables this send; the added one starts at 0 and
    // stays disabled.
    EXPECT_TRUE (restored.findSendFor (&bus2)->isEnabled());
    EXPECT_FALSE (restored.findSendFor (&bus1)->isEnabled());
    EXPECT_EQ (rig.list.getNumItems(), 2);          // the id was found: no copy of the bus
}
