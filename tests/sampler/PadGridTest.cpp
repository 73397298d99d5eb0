// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/modulation/MidiRemoteHub.h"
#include "Tarqlib/sampler/PadGrid.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** A pad that remembers how it was played. */
    class TestPad : public sampler::Pad
    {
    public:
        using Pad::Pad;
        // The pad leaves its grid while it is still a complete TestPad. Once this body has run,
        // virtual calls made by the base destructors no longer reach the overrides of this class.
        ~TestPad() override     { leaveGrid(); }

        void play (int velocity, int channel) noexcept override     { lastVelocity = velocity; lastChannel = channel; ++plays; }
        void stop() noexcept override                               { ++stops; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        // The two counters add up over the pad's life, while lastVelocity and lastChannel hold
        // only what the latest play() was given.
        int plays = 0, stops = 0, lastVelocity = 0, lastChannel = 0;
    };

    class TestGrid : public sampler::PadGrid
    {
    public:
        explicit TestGrid (modulation::MidiRemoteHub& h) : PadGrid (&h) {}
        // The grid fills itself through this factory, so every pad it makes is a TestPad. The cast
        // in the trigger test relies on that.
        std::unique_ptr<sampler::Pad> createPad() override  { return std::make_unique<TestPad> (getHub()); }
    };

    struct Grid
    {
        // Sizing waits until the grid member is fully built. Pads come from the virtual
        // createPad(), and a call from within the PadGrid constructor would not reach the override
        // in TestGrid.
        Grid()          { grid.setSize (4, 4); }

        juce::StringArray namesInListOrder() const
        {
            juce::StringArray names;
            for (auto* pad : grid.getTypedItems())
                names.add (pad->getName());
            return names;
        }

        // Looks at the first selected item only and gives null if that is no pad. A test that
        // needs the selection to be a single pad has to check getNumSelected() as well.
        sampler::Pad* selected()    { return dynamic_cast<sampler::Pad*> (grid.getSelection().getSelectedItem (0)); }

        // The hub must be declared before the grid, which keeps a pointer to it: members are
        // destroyed in reverse order, so the hub outlives the grid and its pads.
        modulation::MidiRemoteHub hub;
        TestGrid grid { hub };
    };
}

TEST (PadGrid, ANewGridOfFourByFourHasSixteenPadsInColumnOrderAndTheLastSelected)
{
    Grid g;
    EXPECT_EQ (g.grid.getNumItems(), 16);
    EXPECT_EQ (g.namesInListOrder()[0], "Pad1");
    EXPECT_EQ (g.namesInListOrder()[15], "Pad16");
    EXPECT_EQ (g.grid.getPadAt (0, 1), g.grid.getTypedItem (1));    // column 0 top to bottom first
    // In a freshly made grid a pad's list index is column * rows + row: (1, 0) is 1 * 4 + 0 = 4,
    // and (3, 3) is 15, the last one.
    EXPECT_EQ (g.grid.getPadAt (1, 0), g.grid.getTypedItem (4));
    EXPECT_EQ (g.grid.getSelection().getNumSelected(), 1);
    EXPECT_EQ (g.selected(), g.grid.getPadAt (3, 3));

    for (auto* pad : g.grid.getTypedItems())
    {
        // -1 stands for "no key" throughout these tests.
        EXPECT_EQ (pad->getKey(), -1);
        EXPECT_EQ (pad->getGrid(), &g.grid);
    }
}

TEST (PadGrid, GrowingMakesPadsColumnByColumnAndShrinkingRemovesNothing)
{
    Grid g;
    const auto oldNames = g.namesInListOrder();

    // Two more rows in four columns add 8 pads, 16 + 8 = 24. They are appended to the list, two
    // for each column in turn, so the old pads keep their indices and column * rows + row no
    // longer gives a pad's index after a grid has grown.
    g.grid.setSize (4, 6);
    EXPECT_EQ (g.grid.getNumItems(), 24);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (g.namesInListOrder()[i], oldNames[i]);
    EXPECT_EQ (g.grid.getTypedItem (16), g.grid.getPadAt (0, 4));
    EXPECT_EQ (g.grid.getTypedItem (17), g.grid.getPadAt (0, 5));
    EXPECT_EQ (g.grid.getTypedItem (23), g.grid.getPadAt (3, 5));
    EXPECT_EQ (g.selected(), g.grid.getPadAt (3, 5));

    // The fifth column is new from top to bottom and adds six pads, 24 + 6 = 30.
    g.grid.setSize (5, 6);
    EXPECT_EQ (g.grid.getNumItems(), 30);
    EXPECT_EQ (g.grid.getNumPadsInColumn (4), 6);

    test::ChangeCounter changes (g.grid);
    // Growing has already left the last pad selected. Without this the check after the shrink
    // would pass even if setSize() did not touch the selection.
    g.grid.getSelection().deselectAll();
    g.grid.setSize (2, 2);
    EXPECT_EQ (g.grid.getNumItems(), 30);
    // The size asked for is 2 by 2, but the arrangement still counts the five columns whose pads
    // are there.
    EXPECT_EQ (g.grid.getNumArrangedColumns(), 5);
    EXPECT_EQ (g.selected(), g.grid.getTypedItem (29));
    EXPECT_GE (changes.pumpAndCount(), 1);
}

TEST (PadGrid, AKeyBelongsToOnePadAtATime)
{
    Grid g;
    auto* a = g.grid.getPadAt (0, 0);
    auto* b = g.grid.getPadAt (0, 1);

    EXPECT_TRUE (a->setKey (36));
    EXPECT_EQ (g.grid.getPadForKey (36), a);
    // Giving the key to b takes it from a in the same call, so the map and both pads agree at
    // once.
    EXPECT_TRUE (b->setKey (36));
    EXPECT_EQ (a->getKey(), -1);
    EXPECT_EQ (b->getKey(), 36);
    EXPECT_EQ (g.grid.getPadForKey (36), b);

    // MIDI notes end at 127, so 200 clears the key and frees 36. The call still returns true: the
    // result tells that the pad has a grid to register with, not that the key was accepted.
    EXPECT_TRUE (b->setKey (200));
    EXPECT_EQ (b->getKey(), -1);
    EXPECT_EQ (g.grid.getPadForKey (36), nullptr);

    // Without a grid there is no map to enter the key in, so setKey() fails and the pad stays
    // without one.
    TestPad loose (nullptr);
    EXPECT_FALSE (loose.setKey (40));
    EXPECT_EQ (loose.getKey(), -1);

    // A pad that goes leaves the map.
    a->setKey (50);
    // Deleting the pad directly is allowed: on its way out it takes itself off the grid's list and
    // out of the key map, so the grid does not delete it a second time. The pointer a must not be
    // used after this.
    delete a;
    EXPECT_EQ (g.grid.getPadForKey (50), nullptr);
    EXPECT_EQ (g.grid.getNumItems(), 15);
}

TEST (PadGrid, APadReadsItsKeyOrKeepsItsOwn)
{
    Grid g;
    auto* pad = g.grid.getPadAt (1, 2);
    pad->setKey (40);

    struct Case { const char* xml; int key; };

    // A missing attribute keeps the pad's own key, while one that is present but unusable clears
    // it. The "x" case matters because JUCE's plain integer reading would turn it into 0, which is
    // a valid note.
    for (auto c : { Case { "<pad/>", 40 }, Case { "<pad key=\"41\"/>", 41 }, Case { "<pad key=\"300\"/>", -1 },
                    Case { "<pad key=\"x\"/>", -1 }, Case { "<pad key=\"-1\"/>", -1 } })
    {
        SCOPED_TRACE (c.xml);
        // Starting each case from 40 keeps "left alone" (40) distinct from "cleared" (-1),
        // whatever the case before it did.
        pad->setKey (40);
        pad->readXmlAttributes (*juce::parseXML (c.xml), 0, nullptr);
        EXPECT_EQ (pad->getKey(), c.key);
    }
}

TEST (PadGrid, PadMapsCarryKeysAndNamesAndLeaveRenamedPadsTheirNames)
{
    Grid g;
    // This pad no longer has its default name, so the second map entry gives it the key 37 but not
    // the name "Rim".
    g.grid.getPadAt (0, 1)->setName ("mine");

    // Three entries change only the first three pads of column 0; the key 36 given twice stays
    // with the later pad.
    g.grid.applyPadMap (*juce::parseXML ("<preset type=\"padmap\"><keymap>"
                                         "<pad key=\"36\" name=\"Kick\"/><pad key=\"37\" name=\"Rim\"/>"
                                         "<pad key=\"36\" name=\"Snare\"/></keymap></preset>"));
    // The first pad loses key 36 to the third entry but keeps the name its own entry gave it.
    EXPECT_EQ (g.grid.getPadAt (0, 0)->getName(), "Kick");
    EXPECT_EQ (g.grid.getPadAt (0, 0)->getKey(), -1);
    EXPECT_EQ (g.grid.getPadAt (0, 1)->getName(), "mine");
    EXPECT_EQ (g.grid.getPadAt (0, 1)->getKey(), 37);
    EXPECT_EQ (g.grid.getPadAt (0, 2)->getName(), "Snare");
    EXPECT_EQ (g.grid.getPadAt (0, 2)->getKey(), 36);
    EXPECT_EQ (g.grid.getPadAt (0, 3)->getName(), "Pad4");
    EXPECT_EQ (g.grid.getNumItems(), 16);

    // A map of its own state applied to a fresh grid gives the same keys and names; its size
    // comes along.
    g.grid.setSize (2, 3);
    // The size is 2 by 3 now, yet all 16 pads still exist and can be reached, so each gets a key
    // from 60 to 75. Pad (1, 2), for example, gets 60 + 1 * 4 + 2 = 66.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            g.grid.getPadAt (c, r)->setKey (60 + c * 4 + r);

    auto map = g.grid.createPreset (nullptr, 1);
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getStringAttribute ("type"), "padmap");

    Grid other;
    other.grid.getPadMaps().setCurrentPreset (std::make_unique<frame::Preset> (*map), nullptr, 1);
    EXPECT_EQ (other.grid.getNumColumns(), 2);
    EXPECT_EQ (other.grid.getNumRows(), 3);

    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r)
        {
            // The factor stays 4 although the restored grid has 3 rows, because it repeats the
            // formula the keys were set with.
            EXPECT_EQ (other.grid.getPadAt (c, r)->getKey(), 60 + c * 4 + r);
            EXPECT_EQ (other.grid.getPadAt (c, r)->getName(), g.grid.getPadAt (c, r)->getName());
        }
}

TEST (PadGrid, TheGridsElementRoundTripsAndOneWithoutColumnsRestoresNoPad)
{
    Grid g;
    g.grid.setSize (3, 2);
    g.grid.getPadAt (2, 1)->setKey (51);
    g.grid.getPadAt (0, 0)->setKey (36);
    g.grid.getPadAt (1, 0)->setMuted (true);

    juce::XmlElement parent ("parent");
    g.grid.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getIntAttribute ("cols"), 3);
    EXPECT_EQ (element->getIntAttribute ("rows"), 2);
    // Only the 3 * 2 pads within the size are written, not all 16 that the grid holds.
    EXPECT_EQ (element->getNumChildElements(), 6);

    Grid other;
    other.grid.readXmlAttributes (*element, 0, nullptr);
    EXPECT_EQ (other.grid.getNumColumns(), 3);
    EXPECT_EQ (other.grid.getNumRows(), 2);
    EXPECT_EQ (other.grid.getPadAt (2, 1)->getKey(), 51);
    EXPECT_EQ (other.grid.getPadAt (0, 0)->getKey(), 36);
    EXPECT_TRUE (other.grid.getPadAt (1, 0)->isMuted());
    EXPECT_EQ (other.grid.getNumItems(), 16);       // nothing goes

    // The selected pad comes back with the instrument's state and its kits, not with a pad preset.
    g.grid.getSelection().selectOnly (g.grid.getPadAt (1, 1));
    juce::XmlElement withSelection ("parent"), preset ("parent");
    g.grid.addToXml (withSelection, 0);
    g.grid.addToXml (preset, 1);
    // The stored index counts within the written size: (1, 1) with 2 rows is 1 * 2 + 1 = 3,
    // whereas the same pad is item 5 in the list of a grid made as 4 by 4.
    EXPECT_EQ (withSelection.getFirstChildElement()->getIntAttribute ("selected", -1), 3);
    EXPECT_FALSE (preset.getFirstChildElement()->hasAttribute ("selected"));
    other.grid.readXmlAttributes (*withSelection.getFirstChildElement(), 0, nullptr);
    ASSERT_EQ (other.grid.getSelection().getNumSelected(), 1);
    EXPECT_EQ (other.grid.getSelection().getSelectedItem (0), other.grid.getPadAt (1, 1));

    // The last pad, which a new grid selects anyway, is not written.
    g.grid.getSelection().selectOnly (g.grid.getLastItem());
    juce::XmlElement withLast ("parent");
    g.grid.addToXml (withLast, 0);
    EXPECT_FALSE (withLast.getFirstChildElement()->hasAttribute ("selected"));

    Grid bare;
    // With 45 set beforehand, a pad wrongly restored from the element would show up as key 1.
    bare.grid.getPadAt (0, 0)->setKey (45);
    bare.grid.readXmlAttributes (*juce::parseXML ("<padgrid rows=\"4\"><pad key=\"1\"/></padgrid>"), 0, nullptr);
    EXPECT_EQ (bare.grid.getNumColumns(), 1);
    EXPECT_EQ (bare.grid.getPadAt (0, 0)->getKey(), 45);
}

TEST (PadGrid, ATriggerShowsItsVelocityAndOnlyAudiblePadsPlay)
{
    Grid g;
    auto* pad = dynamic_cast<TestPad*> (g.grid.getPadAt (0, 0));
    test::ChangeCounter lit (pad->getActivityBroadcaster());

    pad->trigger (127, 3);
    // The activity is the velocity divided by 127, so 127 gives 1.0 and 64 gives about 0.504.
    EXPECT_FLOAT_EQ (pad->getActivity(), 1.0f);
    EXPECT_EQ (pad->lastChannel, 3);
    pad->trigger (64, 1);
    EXPECT_NEAR (pad->getActivity(), 0.504f, 0.001f);

    // The views hear of it from the message thread, once the grid delivers (its timer does).
    g.grid.deliverPendingChanges();
    EXPECT_GE (lit.pumpAndCount(), 1);

    EXPECT_TRUE (g.grid.isPlayable (*pad));
    pad->setMuted (true);
    EXPECT_FALSE (g.grid.isPlayable (*pad));
    // Muting affects whether the pad may play, not whether it belongs to the grid.
    EXPECT_TRUE (g.grid.holdsPad (*pad));
    g.grid.getPadAt (1, 1)->setSoloed (true);
    // The pad's own mute is lifted first, so only the solo on the other pad can be what silences
    // it.
    pad->setMuted (false);
    EXPECT_FALSE (g.grid.isPlayable (*pad));
}

TEST (PadGrid, ALearningPadTakesTheNextNoteAsItsKey)
{
    Grid g;
    auto* pad = g.grid.getPadAt (2, 2);
    auto* other = g.grid.getPadAt (0, 0);
    // The note to be learned already belongs to another pad, so learning has to follow the rule of
    // one pad for each key and leave this one at -1.
    other->setKey (62);

    pad->getLearnParameter().setValue (1.0);
    // Switching learning on twice must not register the pad twice, or it might still be receiving
    // after the first note.
    pad->getLearnParameter().setValue (1.0);
    EXPECT_TRUE (g.hub.isReceiving (pad));

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 5);
    g.hub.handleMidiBuffer (block);
    g.grid.deliverPendingChanges();

    EXPECT_EQ (pad->getKey(), 62);
    EXPECT_EQ (other->getKey(), -1);
    // The pad ends learning by itself: its parameter falls back to 0 and it leaves the hub.
    EXPECT_EQ (pad->getLearnParameter().getValue(), 0.0);
    EXPECT_FALSE (g.hub.isReceiving (pad));

    // Not learning any more: the next note changes nothing.
    block.clear();
    block.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90), 0);
    g.hub.handleMidiBuffer (block);
    g.grid.deliverPendingChanges();
    EXPECT_EQ (pad->getKey(), 62);
}
