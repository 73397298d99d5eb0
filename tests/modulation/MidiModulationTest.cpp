// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI as modulation: note-ons, pitch bend and controllers reaching their targets sample by
// sample, the note statistics, the MIDI connections' tables and their stored form.

#include "MidiTestRig.h"

#include "support/TestHelpers.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarq;
using namespace tarq::test;
using modulation::ControllerModulationSource;
using modulation::MidiModulationConnection;
using modulation::VeloMap;

namespace
{
    /** The default map's table: a straight ramp from 0 at entry 0 to 1 at entry 127, as the
        single-precision tables of the sources hold it. */
    double ramp (int input)             { return (double) (float) (input / 127.0); }
}

TEST (MidiModulation, ANoteOnSetsKeyAndVelocityFromItsSampleOn)
{
    MidiRig rig;
    rig.connect (rig.cutoff, rig.sources().getKey());
    rig.connect (rig.pan, rig.sources().getVelocity());

    juce::MidiBuffer midi;
    // Placed inside the block, away from its edges, so that a value applied to the whole block at
    // once would show up as a mismatch.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 20), 40);

    // Both targets rendered from the same events, one after the other, as two consumers would.
    const auto keys = rig.renderBlock (rig.cutoff, midi, 64);
    // After the block the nodes hold the last note-on, key 72 at velocity 20.
    EXPECT_EQ (rig.sources().getKey().getValue(), 72);
    EXPECT_EQ (rig.sources().getVelocity().getValue(), 20);

    MidiRig again;
    again.connect (again.pan, again.sources().getVelocity());
    const auto velocities = again.renderBlock (again.pan, midi, 64);

    ASSERT_EQ (keys.size(), 64u);
    ASSERT_EQ (velocities.size(), 64u);

    // Samples 0 to 9 precede any note and give 0, samples 10 to 39 follow the first note, and
    // samples 40 to 63 the second. Each change applies from its event's own sample on.
    for (int j = 0; j < 64; ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_DOUBLE_EQ (keys[(size_t) j], j < 10 ? 0.0 : (j < 40 ? ramp (60) : ramp (72)));
        EXPECT_DOUBLE_EQ (velocities[(size_t) j], j < 10 ? 0.0 : (j < 40 ? ramp (100) : ramp (20)));
    }

    // A note-off changes neither; the value holds into the next block.
    const auto after = again.renderWithEvent (again.pan, juce::MidiMessage::noteOff (1, 72), 5, 16);

    for (auto v : after)
        EXPECT_DOUBLE_EQ (v, ramp (20));
}

TEST (MidiModulation, PitchBendSplitsAtTheCentreAndReachesFullDepthAtBothEnds)
{
    MidiRig rig;
    auto& up = rig.sources().getBendUp();
    auto& down = rig.sources().getBendDown();
    // The wheel runs from 0 to 16383 with its centre at 8192. Upwards there are 16383 - 8192 =
    // 8191 steps, downwards 8192, and each table has one more entry for the centre itself.
    EXPECT_EQ (up.getTableSize(), 8192);
    EXPECT_EQ (down.getTableSize(), 8193);

    rig.connect (rig.cutoff, up);
    rig.connect (rig.pan, down);
    const double top = ramp (127);

    // The order of the cases matters, since the rig keeps its state between them. Below the
    // centre, up is expected at 1, the value that 8193 left there, and not at 0. The last case
    // shows that the exact centre sets both nodes to 0.
    struct Case { int wheel; int up, down; };

    for (auto c : { Case { 8192, 0, 0 }, Case { 16383, 8191, 0 }, Case { 12288, 4096, 0 }, Case { 8193, 1, 0 },
                    Case { 4096, 1, 4096 }, Case { 0, 1, 8192 }, Case { 8191, 1, 1 }, Case { 8192, 0, 0 } })
    {
        SCOPED_TRACE (c.wheel);
        const double upValue = rig.valueAfter (rig.cutoff, bend (c.wheel));
        // The first render has already fed the bend to both nodes, so an empty block is enough to
        // read the second target.
        const double downValue = rig.renderBlock (rig.pan, {}, 4).back();
        EXPECT_EQ (up.getValue(), c.up);
        EXPECT_EQ (down.getValue(), c.down);

        // The 128-step map runs across the whole table: no part of the wheel is dead.
        EXPECT_NEAR (upValue, top * c.up / 8191.0, 1e-6);
        EXPECT_NEAR (downValue, top * c.down / 8192.0, 1e-6);
    }

    EXPECT_FLOAT_EQ ((float) up.getTableValue (8191), (float) top);
    EXPECT_FLOAT_EQ ((float) down.getTableValue (8192), (float) top);
    // Entry 4000 lies at 4000 / 8191, about 0.488 of the way up. A map that filled only the first
    // 128 entries would not give a proportional value here.
    EXPECT_GT (up.getTableValue (4000), 0.45);
}

TEST (MidiModulation, AbsoluteControllersMapTheirValueAndEncodersStepWithinTheTable)
{
    MidiRig rig;
    auto* source = rig.sources().getOrCreateController (7);
    ASSERT_NE (source, nullptr);
    // Asking again for the same number returns the existing source, so one controller never ends
    // up with two.
    EXPECT_EQ (rig.sources().getOrCreateController (7), source);
    auto* a = rig.connect (rig.cutoff, *source);
    auto* b = rig.connect (rig.pan, *source);
    ASSERT_NE (a, nullptr);

    // Absolute: the value is looked up as it comes; data bytes are 7 bits.
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (7, 100)), ramp (100));
    // The data byte 0xc8 has its top bit set; only the low seven bits count, and 0xc8 & 0x7f is
    // 0x48.
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, juce::MidiMessage (0xb0, 7, 0xc8)), ramp (0x48));
    // A controller source passes its input on to its connections and keeps no value itself, so
    // anything that needs the current position must ask the connection.
    EXPECT_EQ (source->getValue(), 0);

    // Other controllers and controllers without a source reach nothing.
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (8, 3)), ramp (0x48));

    // Encoder: above 64 up, 64 and below down, each connection from its own input.
    source->setEncoderMode (ControllerModulationSource::encoder);
    // Gives the two connections different starting points: a is still at 0x48 from the absolute
    // messages, b now starts at 5.
    b->setInputValue (5);
    struct Step { int value; int a, b; };

    // Only the direction counts, not the distance from 64: 127 moves up by one just as 65 does,
    // and 0 moves down by one just as 64 does.
    for (auto s : { Step { 65, 0x49, 6 }, Step { 127, 0x4a, 7 }, Step { 64, 0x49, 6 }, Step { 0, 0x48, 5 } })
    {
        rig.valueAfter (rig.cutoff, cc (7, s.value));
        EXPECT_EQ (a->getMidiInput(), s.a);
        EXPECT_EQ (b->getMidiInput(), s.b);
    }

    // 200 steps are more than the 128 entries, so both inputs have to stop at 0 rather than turn
    // negative or wrap round. The controller is handed straight to the sources, without rendering.
    for (int i = 0; i < 200; ++i)
        rig.sources().handleController (7, 0);

    EXPECT_EQ (a->getMidiInput(), 0);
    EXPECT_EQ (b->getMidiInput(), 0);
    EXPECT_DOUBLE_EQ (rig.renderBlock (rig.cutoff, {}, 4).back(), 0.0);

    // The same at the upper end: 200 steps up from 0 stop at 127.
    for (int i = 0; i < 200; ++i)
        rig.sources().handleController (7, 100);

    EXPECT_EQ (a->getMidiInput(), 127);
    EXPECT_DOUBLE_EQ (rig.renderBlock (rig.cutoff, {}, 4).back(), ramp (127));

    // Any other mode makes controller messages do nothing.
    source->setEncoderMode (5);
    rig.valueAfter (rig.cutoff, cc (7, 0));
    // Absolute mode would have given 0 here and encoder mode 126, so an unchanged 127 shows that
    // neither was applied.
    EXPECT_EQ (a->getMidiInput(), 127);
}

TEST (MidiModulation, StatisticsFollowNotesAndResetOnAllNotesOff)
{
    MidiRig rig;
    auto& stats = rig.hub.getStats();
    ChangeCounter changes (stats);
    // -1 means that no note has been played, since 0 is a valid note number.
    EXPECT_EQ (stats.getLastNote(), -1);

    // Controller 123 is the all-notes-off message. A source is made for it so that the test can
    // show it still receives nothing.
    auto* learned123 = rig.sources().getOrCreateController (123);
    auto* connection = rig.connect (rig.cutoff, *learned123);
    ASSERT_NE (connection, nullptr);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 1);
    // Velocity 0 releases note 64 although it was started on channel 2: the statistics go by note
    // number alone. The held count runs 1, 2, 1.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), 2);
    rig.renderBlock (rig.cutoff, midi, 8);

    EXPECT_EQ (stats.getHeldCount(), 1);
    // A release leaves the last note as it was.
    EXPECT_EQ (stats.getLastNote(), 64);
    EXPECT_EQ (stats.getVelocity (60), 100);
    EXPECT_EQ (stats.getVelocity (64), 0);

    // The count is note-ons minus note-offs, with no check that the note was held: two ons and
    // three offs, one of them for 61, give -1.
    rig.valueAfter (rig.cutoff, juce::MidiMessage::noteOff (1, 61));
    rig.valueAfter (rig.cutoff, juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (stats.getHeldCount(), -1);

    // Changes are only marked while events are rendered and are sent on from here. All the notes
    // so far merge into one change message.
    rig.hub.deliverPendingChanges();
    EXPECT_EQ (changes.pumpAndCount(), 1);

    // 123 resets the statistics, not the nodes, and never reaches a source learned for it.
    rig.valueAfter (rig.cutoff, cc (123, 99));
    EXPECT_EQ (stats.getHeldCount(), 0);
    EXPECT_EQ (stats.getLastNote(), -1);
    EXPECT_EQ (stats.getVelocity (60), 0);
    // The key node holds the last note-on, so its modulation does not jump when the statistics are
    // reset.
    EXPECT_EQ (rig.sources().getKey().getValue(), 64);
    EXPECT_EQ (connection->getMidiInput(), 0);

    // Raises the held count to 1 again, so that the reset by controller 120 (all sound off) can be
    // seen.
    rig.valueAfter (rig.cutoff, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1));
    rig.valueAfter (rig.cutoff, cc (120, 0));
    EXPECT_EQ (stats.getHeldCount(), 0);

    rig.hub.deliverPendingChanges();
    // The counter adds up over the whole test: two resets and a note merge into one further
    // message, and the next delivery finds nothing pending and sends none.
    EXPECT_EQ (changes.pumpAndCount(), 2);
    rig.hub.deliverPendingChanges();
    EXPECT_EQ (changes.pumpAndCount(), 2);
}

TEST (MidiModulation, QueuedEventsAreHandedOverWithoutCopying)
{
    modulation::MidiStats stats;
    // The time stamp becomes the event's sample position in the buffer, here 3.
    stats.addPendingEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 10).withTimeStamp (3));
    EXPECT_EQ (stats.getNumPendingEvents(), 1);

    juce::MidiBuffer taken;
    // Taking the events also empties the queue, so no event is handed out twice.
    stats.takePendingEvents (taken);
    EXPECT_EQ (taken.getNumEvents(), 1);
    EXPECT_EQ (taken.getFirstEventTime(), 3);
    EXPECT_EQ (stats.getNumPendingEvents(), 0);
}

TEST (MidiModulation, ConnectionsStartOnTheSourceTableAndFollowTheirOwnMapWhenItIsOn)
{
    MidiRig rig;
    auto& velocity = rig.sources().getVelocity();
    // Played before anything is connected: the node itself keeps 100, which is what the
    // connections made next start from.
    rig.valueAfter (rig.cutoff, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    // A new connection takes the node's current value at once.
    auto* a = rig.connect (rig.cutoff, velocity);
    auto* b = rig.connect (rig.pan, velocity);
    ASSERT_NE (a, nullptr);
    EXPECT_TRUE (a->usesSourceTable());
    EXPECT_EQ (a->getMidiInput(), 100);
    EXPECT_FLOAT_EQ (a->getInputValue(), (float) ramp (100));
    // The connection's own map starts switched off, and an off map gives 1 for its entries. The
    // input value above still comes from the source's table.
    EXPECT_EQ (a->getOwnMap().getMode(), VeloMap::offMode);
    EXPECT_FLOAT_EQ (a->getOwnTableValue (5), 1.0f);

    // One connection switched to its own curve follows it; the other keeps the source's.
    a->getOwnMap().setMode (VeloMap::drawnMode);
    // Switching the map on changes the table and also recalculates the value from the last input,
    // 100, without waiting for another note.
    EXPECT_FALSE (a->usesSourceTable());
    EXPECT_FLOAT_EQ (a->getInputValue(), (float) (100.0 / 127.0));
    EXPECT_FLOAT_EQ (b->getInputValue(), (float) ramp (100));

    rig.valueAfter (rig.cutoff, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 50));
    EXPECT_FLOAT_EQ (a->getInputValue(), (float) (50.0 / 127.0));
    EXPECT_FLOAT_EQ (b->getInputValue(), (float) ramp (50));

    // Editing the node's map moves the connections on it, from their own last input.
    velocity.getVelocityMap().setMode (VeloMap::offMode);
    // An off map on the node gives 1 whatever the input. Only b reads the node's table and moves;
    // a stays on its own curve at 50 / 127.
    EXPECT_FLOAT_EQ (b->getInputValue(), 1.0f);
    EXPECT_FLOAT_EQ (a->getInputValue(), (float) (50.0 / 127.0));
}

TEST (MidiModulation, AMapEditKeepsAControllerConnectionAtItsOwnInput)
{
    MidiRig rig;
    auto* source = rig.sources().getOrCreateController (1);
    auto* connection = rig.connect (rig.cutoff, *source);
    // For controllers, the input 90 is kept by the connection alone, which makes this the case
    // where re-reading the source would go wrong.
    rig.valueAfter (rig.cutoff, cc (1, 90));
    ASSERT_EQ (connection->getMidiInput(), 90);

    // The source's own value stays 0; the connection's input is what counts.
    connection->getOwnMap().setMode (VeloMap::drawnMode);
    EXPECT_FLOAT_EQ (connection->getInputValue(), (float) (90.0 / 127.0));
    // Rendered without any event, so the value comes from what the connection kept when its map
    // was switched on.
    EXPECT_DOUBLE_EQ (rig.renderBlock (rig.cutoff, {}, 4).back(), (double) (float) (90.0 / 127.0));

    // A state read re-renders the map: still no jump.
    auto stored = connection->getOwnMap().writeMapXml (0);
    // Reading the state refreshes the connection once more. Were the source's value used as input,
    // the result would fall from 90 / 127 to 0.
    connection->getOwnMap().readMapXml (stored.get(), 0, nullptr);
    EXPECT_FLOAT_EQ (connection->getInputValue(), (float) (90.0 / 127.0));
}

TEST (MidiModulation, ConnectionsOfMidiSourcesAreStoredWithTheirMapAndReadBack)
{
    MidiRig rig;
    auto* connection = rig.connect (rig.cutoff, rig.sources().getKey());
    connection->getOwnMap().setMode (VeloMap::drawnMode);
    // The rectangle puts the low entries at 0 and the high ones at 1, which cannot be confused
    // with the default ramp when it is read back.
    connection->getOwnMap().applyDrawnShape (VeloMap::DrawnShape::rect, nullptr);
    connection->getDepthParameter().setValue (0.5);

    auto element = connection->writeConnectionXml (0);
    EXPECT_EQ (element->getTagName(), "modulationconnection");
    EXPECT_EQ (element->getStringAttribute ("type"), "midi");
    // The source is stored by its id and not by its position, so it can be found in another rig's
    // list.
    EXPECT_EQ (element->getStringAttribute ("sourceid"), "key");
    int maps = 0;

    for (auto* child : element->getChildIterator())
        maps += child->hasTagName ("velomap") ? 1 : 0;

    // Exactly one map is stored, the connection's own; the source's map must not be written along
    // with it.
    EXPECT_EQ (maps, 1);

    juce::XmlElement parent ("p");
    rig.cutoff.writeModulationsXml (parent, 0);

    MidiRig other;
    other.cutoff.restoreModulationsXml (parent, 0, nullptr);
    ASSERT_EQ (other.cutoff.getSampleConnections().size(), 1);
    auto* restored = dynamic_cast<MidiModulationConnection*> (other.cutoff.getSampleConnections()[0]);
    ASSERT_NE (restored, nullptr);
    // The id is resolved among the other rig's sources, so the restored connection points to that
    // rig's key node and not to the one it was written from.
    EXPECT_EQ (restored->getSource(), &other.sources().getKey());
    EXPECT_EQ (restored->getOwnMap().getMode(), VeloMap::drawnMode);
    EXPECT_FLOAT_EQ (restored->getOwnTableValue (10), 0.0f);
    EXPECT_FLOAT_EQ (restored->getOwnTableValue (100), 1.0f);
    EXPECT_DOUBLE_EQ (restored->getDepthParameter().getValue(), 0.5);

    // Key 100 reads 1 from the table and the depth halves it: 1 * 0.5 = 0.5. Key 10 reads 0 and
    // stays 0. Velocity 1 in both cases shows that only the key matters.
    EXPECT_DOUBLE_EQ (other.valueAfter (other.cutoff, juce::MidiMessage::noteOn (1, 100, (juce::uint8) 1)), 0.5);
    EXPECT_DOUBLE_EQ (other.valueAfter (other.cutoff, juce::MidiMessage::noteOn (1, 10, (juce::uint8) 1)), 0.0);
}

TEST (MidiModulation, ALearnedControllerConnectionFindsItsSourceWhenTheStateIsRead)
{
    MidiRig rig;
    rig.sources().getOrCreateController (7);
    rig.connect (rig.cutoff, *rig.sources().findController (7));

    juce::XmlElement state ("state");
    // Sources and connections are written into the same state element, each under its own tag, so
    // either can be read without the other.
    rig.sources().addToXml (state, 0);
    rig.cutoff.writeModulationsXml (state, 0);
    EXPECT_EQ (state.getChildByName ("modulations")->getFirstChildElement()->getStringAttribute ("sourceid"), "cc7");

    MidiRig other;
    // The sources have to be read first: a connection names its source as cc7, and this rig has no
    // such source until its list is restored.
    other.sources().restoreFromXml (state, 0, nullptr);
    other.cutoff.restoreModulationsXml (state, 0, nullptr);
    ASSERT_EQ (other.cutoff.getSampleConnections().size(), 1);
    EXPECT_EQ (other.cutoff.getSampleConnections()[0]->getSource(), other.sources().findController (7));
    EXPECT_DOUBLE_EQ (other.valueAfter (other.cutoff, cc (7, 64)), ramp (64));
}

TEST (MidiModulation, NodesAreNamedByTheirNamesAndControllersByTheirNumbers)
{
    // A node made without a name uses "unnamed" both as its name and as its id.
    modulation::MidiModulationNode unnamed;
    EXPECT_EQ (unnamed.getName(), "unnamed");
    EXPECT_EQ (unnamed.getIdString(), "unnamed");
    EXPECT_TRUE (unnamed.isBuiltIn());
    EXPECT_TRUE (unnamed.hasPerConnectionValue());
    EXPECT_EQ (unnamed.getIconName(), "midi");

    struct Case { int number; const char* name; };

    // 3 has no standard name and 200 lies outside the controller range, so both show their number.
    // The id is built from the number in every case, so it does not depend on the name.
    for (auto c : { Case { 1, "Modulation Wheel (coarse)" }, Case { 7, "Volume (coarse)" }, Case { 3, "CC:3" }, Case { 200, "CC:200" } })
    {
        SCOPED_TRACE (c.number);
        ControllerModulationSource source (c.number);
        EXPECT_EQ (source.getName(), c.name);
        EXPECT_EQ (source.getIdString(), "cc" + juce::String (c.number));
        EXPECT_FALSE (source.isBuiltIn());
        EXPECT_TRUE (source.isRemovable());
    }

    ControllerModulationSource volume (7);
    juce::XmlElement parent ("p");
    volume.addToXml (parent, 0);
    auto* e = parent.getFirstChildElement();
    EXPECT_EQ (e->getTagName(), "controllermodulationsource");
    EXPECT_EQ (e->getStringAttribute ("id"), "cc7");
    EXPECT_EQ (e->getStringAttribute ("ccno"), "7");
    EXPECT_EQ (e->getStringAttribute ("encodermode"), "0");
    EXPECT_NE (e->getChildByName ("velomap"), nullptr);

    ControllerModulationSource read (0);
    // An element without attributes has to give usable defaults: controller 0 in absolute mode.
    juce::XmlElement bare ("controllermodulationsource");
    read.readXmlAttributes (bare, 0, nullptr);
    EXPECT_EQ (read.getControllerNumber(), 0);
    EXPECT_EQ (read.getEncoderMode(), ControllerModulationSource::absolute);
}

TEST (MidiModulation, TheClassicListIsStoredWithControllersTwiceAndReadIntoOneSourceEach)
{
    MidiRig rig;
    auto& list = rig.sources();
    ASSERT_EQ (list.getNumSources(), 4);
    EXPECT_EQ (list.getSource (0)->getName(), "bendUp");
    EXPECT_EQ (list.getSource (1)->getName(), "bendDown");
    EXPECT_EQ (list.getSource (2)->getName(), "velocity");
    EXPECT_EQ (list.getSource (3)->getName(), "key");
    EXPECT_FALSE (list.getSource (0)->isRemovable());

    // 74 is made before 7 so that the order of creation differs from the numeric order in the
    // stored list.
    list.getOrCreateController (74)->setEncoderMode (ControllerModulationSource::encoder);
    list.getOrCreateController (7);
    list.getVelocity().getVelocityMap().setMode (VeloMap::drawnMode);

    juce::XmlElement state ("state");
    list.addToXml (state, 0);
    auto* element = state.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "classicmidimodulationsources");

    juce::StringArray ids;

    for (auto* child : element->getChildIterator())
        ids.add (child->getStringAttribute ("id"));

    // The fixed nodes come first, then the controllers in the order they were made, then the same
    // controllers again with 7 ahead of 74. Reading has to accept both entries and still end up
    // with one source per number.
    EXPECT_EQ (ids.joinIntoString (","), "bendUp,bendDown,velocity,key,cc74,cc7,cc7,cc74");

    // A foreign node of another name and tag is added; the fixed ones are read in place.
    auto* extra = element->createNewChildElement ("midimodulationnode");
    extra->setAttribute ("id", "aftertouch");
    extra->setAttribute ("name", "aftertouch");

    MidiRig other;
    auto* fixedVelocity = &other.sources().getVelocity();
    // Not part of the stored state, so restoring must remove it: reading replaces the learned
    // controllers rather than adding to them.
    other.sources().getOrCreateController (5);
    other.sources().restoreFromXml (state, 0, nullptr);

    auto& read = other.sources();
    // The fixed node is the same object as before the read, so references and connections to it
    // stay valid while its map changes.
    EXPECT_EQ (&read.getVelocity(), fixedVelocity);
    EXPECT_EQ (read.getVelocity().getVelocityMap().getMode(), VeloMap::drawnMode);
    EXPECT_EQ (read.findController (5), nullptr);
    ASSERT_NE (read.findController (7), nullptr);
    ASSERT_NE (read.findController (74), nullptr);
    EXPECT_EQ (read.findController (74)->getEncoderMode(), ControllerModulationSource::encoder);
    // Four fixed nodes, controllers 74 and 7 once each, and the added aftertouch node make 7,
    // although the element holds nine children.
    EXPECT_EQ (read.getNumSources(), 7);
    EXPECT_EQ (read.getSource (6)->getName(), "aftertouch");
    EXPECT_EQ (read.findController (7)->getOwner(), &read);
}

TEST (MidiModulation, TheHubIsTheMidiSourceListAndTheControllerFactory)
{
    MidiRig rig;
    EXPECT_EQ (rig.hub.getName(), "MIDI");
    EXPECT_EQ (rig.hub.getIconName(), "midi");
    EXPECT_EQ (rig.hub.getNumSources(), 4);
    // The valid indices are 0 to 3; the first one past the end gives null.
    EXPECT_EQ (rig.hub.getSource (4), nullptr);
    EXPECT_EQ (rig.hub.findSourceById ("bendDown"), &rig.sources().getBendDown());
    EXPECT_EQ (rig.hub.getControllerFactory().getName(), "controller");
    EXPECT_EQ (rig.hub.getControllerFactory().getIconName(), "midi");

    // Built-in sources are offered in menus but not by the connection owners.
    juce::Array<modulation::ModulationSource*> offered;
    rig.hub.getModulationSources (offered);
    EXPECT_EQ (offered.size(), 4);
}

TEST (MidiModulation, DeletingFromTheCurveMenuRemovesEverySelectedNodeButTheFixedOnes)
{
    MidiRig rig;
    TestEditor editor;
    auto* connection = rig.connect (rig.cutoff, rig.sources().getVelocity());
    auto& curve = connection->getOwnMap().getCurve();
    // Both nodes share the position 0.5 and differ only in value. With the two fixed end nodes
    // that makes four.
    curve.addNode (0.5f, 0.25f, false, nullptr);
    curve.addNode (0.5f, 0.75f, false, nullptr);
    ASSERT_EQ (curve.getNumNodes(), 4);

    // The fixed ends are selected as well, so the deletion has to skip them by itself.
    for (int i = 0; i < curve.getNumNodes(); ++i)
        curve.getNodeSelection().addToSelection (curve.getNode (i));

    gui::ScriptedUserChoices choices;
    // Menus are answered by the script for as long as this scope lives, so no real popup opens.
    gui::ScopedUserChoices scope (choices);

    // Passes a click with the given buttons to the curve, then delivers the scripted answer at
    // once, so that its effect is in place when the caller checks. The event names the editor's
    // widget as its component, which ties the click to that editor and its history.
    auto click = [&] (modulation::AutomationNode& node, juce::ModifierKeys mods)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &editor.widget, &editor.widget, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 1, false);
        curve.notifyNodeClicked (node, event);
        choices.deliverPendingAnswers();
    };

    // A left click offers nothing; on a fixed end node "delete" is disabled.
    click (*curve.getNode (1), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (choices.getRequests().empty());

    // The answer has to be queued before the click that opens the menu.
    choices.chooseItem ("delete");
    click (*curve.getNode (0), juce::ModifierKeys::rightButtonModifier);
    // Still only one request in total: the left click asked for nothing.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_FALSE (choices.getRequests()[0].menuItems[0].isEnabled);
    EXPECT_EQ (curve.getNumNodes(), 4);

    choices.chooseItem ("delete");
    click (*curve.getNode (1), juce::ModifierKeys::rightButtonModifier);
    // One node was clicked but both middle nodes are gone, since the deletion covers the whole
    // selection.
    EXPECT_EQ (curve.getNumNodes(), 2);
    EXPECT_TRUE (curve.getNode (0)->isFixed());
    EXPECT_TRUE (curve.getNode (1)->isFixed());
    EXPECT_EQ (editor.history.getUndoDescription(), "remove nodes");

    ASSERT_TRUE (editor.history.undo());
    // Both nodes return in one undo, so the deletion is a single step.
    EXPECT_EQ (curve.getNumNodes(), 4);
    editor.history.clearUndoHistory();
}

TEST (MidiModulation, APlayedPadAnnouncesItsActivityFromTheMessageThread)
{
    modulation::ActivityBroadcaster activity;
    ChangeCounter changes (activity);
    // Reports the level from a thread other than the message thread. The join ends that thread
    // before the level is read.
    std::thread audio ([&activity] { activity.noteActivity (100 / 127.0f); });
    audio.join();

    EXPECT_FLOAT_EQ (activity.getActivityLevel(), 100 / 127.0f);
    // Noting activity alone sends nothing; the change stays pending until deliverPendingChange is
    // called.
    EXPECT_EQ (changes.pumpAndCount(), 0);
    activity.deliverPendingChange();
    EXPECT_EQ (changes.pumpAndCount(), 1);
    // The first delivery cleared the pending change, so this one adds no message and the total
    // stays 1.
    activity.deliverPendingChange();
    EXPECT_EQ (changes.pumpAndCount(), 1);
}
