// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"
#include "Tarqlib/sampler/Region.h"

using namespace tarq::sampler;
using namespace tarq::test;

namespace
{
    // Counts messages of any kind for as long as it lives. It keeps a reference and signs off in
    // its destructor, so it must be declared after the broadcaster it listens to.
    struct ClassMessageCounter : public tarq::core::ClassMessageListener
    {
        explicit ClassMessageCounter (tarq::core::ClassMessageBroadcaster& b) : broadcaster (b)  { b.addClassMessageListener (this); }
        ~ClassMessageCounter() override     { broadcaster.removeClassMessageListener (this); }
        void handleClassMessage (tarq::core::ClassMessageBroadcaster*, int) override    { ++count; }
        tarq::core::ClassMessageBroadcaster& broadcaster;
        int count = 0;
    };

    class Regions : public SampleFileTest {};
}

TEST_F (Regions, ANewRegionSpansTheWholePartAndWritesStartAndLength)
{
    Region region;
    EXPECT_EQ (region.getStart(), 0.0);
    EXPECT_EQ (region.getEnd(), 1.0);
    EXPECT_EQ (region.getStartMarker().getName(), "Start");
    EXPECT_EQ (region.getEndMarker().getName(), "End");

    const auto element = region.createXml();
    EXPECT_EQ (element->getTagName(), "region");
    // Start and length are stored, not the end, which a reader has to work out from the two.
    EXPECT_EQ (element->getStringAttribute ("start"), "0");
    EXPECT_EQ (element->getStringAttribute ("length"), "1");
    EXPECT_EQ (region.createXml ("loop")->getTagName(), "loop");

    // Reading: defaults for what is missing, fractions within 0 .. 1, no number left unread.
    struct Case { const char* xml; double start, end; };
    // A length that is missing counts as 1, so a start of 0.5 would end at 1.5 and is cut to 1.0.
    // A negative length gives an empty region at its start, 0.9 to 0.9, and values that are no
    // finite numbers fall back to the defaults.
    for (auto c : { Case { "<region start=\"0.25\" length=\"0.5\"/>", 0.25, 0.75 },
                    Case { "<region/>", 0.0, 1.0 },
                    Case { "<region start=\"0.5\"/>", 0.5, 1.0 },
                    Case { "<region start=\"-3\" length=\"9\"/>", 0.0, 1.0 },
                    Case { "<region start=\"0.9\" length=\"-0.5\"/>", 0.9, 0.9 },
                    Case { "<region start=\"nan\" length=\"inf\"/>", 0.0, 1.0 } })
    {
        SCOPED_TRACE (c.xml);
        Region r;
        r.restoreXml (*juce::parseXML (c.xml));
        EXPECT_DOUBLE_EQ (r.getStart(), c.start);
        EXPECT_DOUBLE_EQ (r.getEnd(), c.end);
    }

    // Positions keep their full precision through a save and a load.
    Region precise;
    // Such a start needs more digits than a float holds, so both the stored text and the reading
    // have to work in double precision.
    precise.setStartAndLength (0.1234567890123, 0.5, true);
    Region reread;
    reread.restoreXml (*precise.createXml());
    EXPECT_DOUBLE_EQ (reread.getStart(), precise.getStart());
    EXPECT_DOUBLE_EQ (reread.getEnd(), precise.getEnd());
}

TEST_F (Regions, LengthsAndBounds)
{
    FixedLengthPart part (1000.0);
    Region region;
    region.setPart (&part);
    // Positions are fractions of the part: with 1000 frames, 0.25 to 0.75 is frame 250 to 750,
    // hence a length of 500 frames.
    region.setStartAndLength (0.25, 0.5, true);
    EXPECT_EQ (region.getEnd(), 0.75);
    EXPECT_EQ (region.getLengthInFrames(), 500);
    EXPECT_EQ (region.getStartInFrames(), 250.0);

    // A negative length empties the region; the end never lands before the start.
    region.setLength (-0.2, true);
    EXPECT_EQ (region.getEnd(), region.getStart());

    // A start marker cannot pass its end with clamping; without clamping it can.
    auto& start = region.getStartMarker();
    region.setLength (0.2, true);
    // The end is at 0.25 + 0.2 = 0.45, so the clamped start stops there. The call returns true
    // because the marker moved, although not to the position asked for.
    EXPECT_TRUE (start.setPosition (0.9, true));
    EXPECT_DOUBLE_EQ (start.getPosition(), region.getEnd());
    EXPECT_TRUE (start.setPosition (0.9, false));
    EXPECT_DOUBLE_EQ (start.getPosition(), 0.9);

    // The same position again changes nothing and sends nothing.
    ClassMessageCounter counter (start);
    // The result tells whether the position changed, and the message goes with it.
    EXPECT_FALSE (start.setPosition (0.9, false));
    EXPECT_EQ (counter.count, 0);
}

TEST_F (Regions, MovingTheStartKeepsTheLengthInEitherDirection)
{
    FixedLengthPart part (1000.0);
    Region region;
    region.setPart (&part);
    region.setStartAndLength (0.2, 0.2, true);

    ClassMessageCounter counter (region);
    // The old end is at 0.4, so a start clamped against it would stop short. Both markers have to
    // move, yet listeners of the region must hear a single message rather than one for each
    // marker.
    region.setStart (0.5);          // past the old end
    EXPECT_DOUBLE_EQ (region.getStart(), 0.5);
    EXPECT_DOUBLE_EQ (region.getEnd(), 0.7);
    EXPECT_EQ (counter.count, 1);   // one message for the one edit

    region.setStart (0.1);
    EXPECT_DOUBLE_EQ (region.getStart(), 0.1);
    // 0.1 + 0.2 is not exactly 0.3 in double arithmetic, so an exact comparison would fail.
    EXPECT_NEAR (region.getEnd(), 0.3, 1.0e-15);

    // 0.95 + 0.2 would end at 1.15. The start is pulled back to 0.8 instead of the region being
    // shortened.
    region.setStart (0.95);         // kept within the part
    EXPECT_NEAR (region.getStart(), 0.8, 1.0e-15);
    EXPECT_DOUBLE_EQ (region.getEnd(), 1.0);
    EXPECT_EQ (counter.count, 3);

    region.setStartAndLength (0.6, 0.1, true);
    EXPECT_DOUBLE_EQ (region.getStart(), 0.6);
    EXPECT_NEAR (region.getEnd(), 0.7, 1.0e-15);

    region.setStart (0.6);          // nothing moves, nothing is sent
    // The fourth message came from setStartAndLength() above, so this call has added none.
    EXPECT_EQ (counter.count, 4);

    // Each marker's move keeps the other's drag limit.
    EXPECT_DOUBLE_EQ (region.getEndMarker().getLowerDragLimit(), 0.6);
    EXPECT_DOUBLE_EQ (region.getStartMarker().getUpperDragLimit(), region.getEnd());
}

TEST_F (Regions, UndoRestoresARegionExactly)
{
    // With 28.8 million frames, the start below falls at about frame 3555555.52. An undo that went
    // through whole frames could not bring back the same fraction.
    FixedLengthPart part (48000.0 * 600);
    Region region;
    region.setPart (&part);
    region.setStartAndLength (0.123456789012345, 0.3, true);
    const auto startBefore = region.getStart(), endBefore = region.getEnd();

    // The sound's way: a copy is changed, and the step copies it into the live region.
    Region changed;
    changed.copyFrom (region);
    changed.setStartAndLength (0.61, 0.2, false);

    tarq::core::TarqHistory history;
    history.beginNewTransaction ("change region");
    // The action takes the object to change, its state before and its state after. The live region
    // can serve as both of the first two because the earlier state is copied when the action is
    // made; otherwise performing it would overwrite what undo needs.
    history.perform (new tarq::core::CopyableUndoableAction<Region> (region, region, changed));
    EXPECT_EQ (region.getStart(), changed.getStart());
    EXPECT_EQ (region.getEnd(), changed.getEnd());

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (region.getStart(), startBefore);
    EXPECT_EQ (region.getEnd(), endBefore);

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (region.getEnd(), changed.getEnd());

    // A marker step likewise.
    auto& marker = region.getStartMarker();
    Marker moved;
    moved.copyFrom (marker);
    moved.setPosition (0.05, false);
    const auto markerBefore = marker.getPosition();
    history.beginNewTransaction ("marker change");
    // Markers go through the same action type, so a single marker can be undone without its region
    // being involved.
    history.perform (new tarq::core::CopyableUndoableAction<Marker> (marker, marker, moved));
    EXPECT_EQ (marker.getPosition(), 0.05);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (marker.getPosition(), markerBefore);
}

TEST_F (Regions, AnUndoWhoseRegionIsGoneDoesNothing)
{
    auto region = std::make_unique<Region>();
    Region after;
    after.setStartAndLength (0.5, 0.1, true);
    // The step is made while the region is alive and has to notice by itself that its target has
    // gone. Both directions then return false instead of writing to a destroyed object.
    tarq::core::CopyableUndoableAction<Region> step (*region, *region, after);
    region.reset();
    EXPECT_FALSE (step.perform());
    EXPECT_FALSE (step.undo());
}

TEST_F (Regions, SnappingLandsOnTheNearestZeroCrossing)
{
    // A 1000-frame ramp from -1 crosses zero at frame 500 only; its second channel is shifted
    // so that both cross together there.
    const auto file = fileNamed ("ramp.wav");
    juce::AudioBuffer<float> frames (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        frames.setSample (0, i, (float) (i - 500) / 500.0f);
        // The second channel rises at half the slope, from -0.5, and is also 0 at frame 500.
        frames.setSample (1, i, (float) (i - 500) / 1000.0f);
    }
    writeSampleFile (file, SampleFormat::wav, frames, 44100.0, 32);
    AudioDataPart part (file);
    // The samples have to be loaded before a marker can snap, since the search for a crossing
    // reads them.
    part.reload();

    Marker marker;
    marker.setPart (&part);
    marker.setPosition (0.43, false);
    EXPECT_DOUBLE_EQ (marker.getPosition(), 0.43);

    marker.setSnapping (true);
    // 0.4 is frame 400, and the only crossing is 100 frames away at 500. The marker jumps there
    // however far it is, to 500 / 1000 = 0.5.
    marker.setPosition (0.4, false);
    EXPECT_DOUBLE_EQ (marker.getPosition(), 0.5);
    EXPECT_DOUBLE_EQ (marker.getPositionInFrames(), 500.0);

    // Without any crossing the marker stays where it was put.
    juce::AudioBuffer<float> positive (1, 1000);
    for (int i = 0; i < 1000; ++i)
        positive.setSample (0, i, 0.5f);
    const auto flatFile = fileNamed ("flat.wav");
    writeSampleFile (flatFile, SampleFormat::wav, positive, 44100.0, 32);
    AudioDataPart flat (flatFile);
    flat.reload();
    Marker onFlat;
    onFlat.setPart (&flat);
    onFlat.setSnapping (true);
    // A constant 0.5 never changes its sign, so the search finds nothing and the requested
    // position stands.
    onFlat.setPosition (0.37, true);
    EXPECT_DOUBLE_EQ (onFlat.getPosition(), 0.37);
}

TEST_F (Regions, MarkersPersistAsParameters)
{
    Marker marker;
    marker.setPosition (0.375, false);
    juce::XmlElement parent ("parent");
    marker.addToXml (parent, 0);

    auto* element = parent.getChildByName ("marker");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "marker");
    // The position lies in a parameter child of the marker element, not in an attribute of its
    // own.
    ASSERT_NE (element->getChildByName ("parameter"), nullptr);

    Marker restored;
    restored.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (restored.getPosition(), 0.375);

    // A stored position outside the part is kept within it.
    element->getChildByName ("parameter")->setAttribute ("value", "7");
    // The pointer above leads into the same tree, so this reads the changed value, and 7 is
    // limited to 1.0.
    restored.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (restored.getPosition(), 1.0);
}

TEST_F (Regions, LoopsCollectRegionsAndMarkers)
{
    Loop loop;
    FixedLengthPart part (2000.0);
    loop.setOwner (&part);
    // The loop has no length of its own here but reports that of its owner.
    EXPECT_EQ (loop.getLength(), 2000.0);

    // The region is on the heap so that it can end before the loop does.
    auto region = std::make_unique<Region>();
    Marker single;
    loop.addRegion (region.get());
    // Adding the same region again is harmless: it stays in the list once.
    loop.addRegion (region.get());
    loop.addMarker (&single);
    EXPECT_EQ (loop.getRegions().size(), 1);
    EXPECT_EQ (region->getLoop(), &loop);
    // Joining a loop also binds the region's own markers to it.
    EXPECT_EQ (region->getStartMarker().getLoop(), &loop);
    EXPECT_EQ (single.getLoop(), &loop);

    // The loop passes the regions' messages on.
    region->setStartAndLength (0.1, 0.2, true);
    // The counter starts after the region has been placed, so it sees only the move that follows,
    // which arrives as one message here too.
    ClassMessageCounter counter (loop);
    region->setStart (0.5);
    EXPECT_EQ (counter.count, 1);

    region.reset();                    // a gone region leaves its loop
    EXPECT_TRUE (loop.getRegions().isEmpty());

    loop.removeMarker (&single);
    EXPECT_EQ (single.getLoop(), nullptr);
    EXPECT_TRUE (loop.getMarkers().isEmpty());

    // Restoring children: two markers and one region, in the order of creation.
    const auto xml = juce::parseXML ("<loop><marker position=\"0.25\"/><region start=\"0.1\" length=\"0.2\"/>"
                                     "<marker position=\"2\"/></loop>");
    Loop restored;
    // The loop makes the children itself and works without an owner, as the positions are
    // fractions. The second marker's 2 is limited to 1.0.
    restored.restoreChildren (*xml);
    ASSERT_EQ (restored.getMarkers().size(), 2);
    ASSERT_EQ (restored.getRegions().size(), 1);
    EXPECT_EQ (restored.getMarkers()[0]->getPosition(), 0.25);
    EXPECT_EQ (restored.getMarkers()[1]->getPosition(), 1.0);
    // This is what 0.1 + 0.2 gives in double precision, written out in full.
    EXPECT_DOUBLE_EQ (restored.getRegions()[0]->getEnd(), 0.30000000000000004);
}

TEST_F (Regions, LoopListenersHearOfViewEditsLastAddedFirst)
{
    struct Recorder : public LoopListener
    {
        // The recorders share one log by reference, so the order of entries shows the order of
        // calls across both. The log is declared before them and outlives them.
        Recorder (juce::StringArray& l, const char* n) : log (l), name (n) {}
        void loopSpanChanged (double s, double e, juce::Component*) override
        {
            log.add (juce::String (name) + " span " + juce::String (s) + " " + juce::String (e));
        }
        void loopPositionChanged (double p, juce::Component*) override  { log.add (juce::String (name) + " at " + juce::String (p)); }
        juce::StringArray& log;
        const char* name;
    };

    juce::StringArray log;
    Recorder a (log, "a"), b (log, "b");
    Loop loop;
    loop.addLoopListener (&a);
    loop.addLoopListener (&b);
    // One call reaches both listeners, b before a, before the next begins. Code that depends on
    // who hears first has to add its listener last.
    loop.notifyLoopListeners (0.25, 0.5, nullptr);
    loop.callLoopListeners (0.75, nullptr);
    EXPECT_EQ (log, juce::StringArray ({ "b span 0.25 0.5", "a span 0.25 0.5", "b at 0.75", "a at 0.75" }));
}

TEST_F (Regions, DestroyingALoopUnbindsItsRegions)
{
    FixedLengthPart part (100.0);
    Region region;
    region.setPart (&part);
    {
        Loop loop;
        // The region outlives this loop, whose end must leave it no dangling pointer.
        loop.addRegion (&region);
    }
    // The part set directly on the region goes as well, although that part still exists.
    EXPECT_EQ (region.getPart(), nullptr);
    EXPECT_EQ (region.getLoop(), nullptr);
}
