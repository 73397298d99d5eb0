// SPDX-License-Identifier: GPL-3.0-or-later
// Flexible envelopes: segment timing from the loop and the tempo, the four shapes, the sustain
// loop and the release jump, the finished rule, muting, the menu, the stored form, and the
// envelope followers that carry settings only.

#include "support/TestHelpers.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/modulation/EnvelopeFollowerModulationSource.h"
#include "Tarqlib/modulation/EnvelopeList.h"
#include "Tarqlib/modulation/FlexibleEnvelopePolyClient.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/sampler/Sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarq;
using namespace tarq::test;
using modulation::AutomationNode;
using modulation::FlexibleEnvelope;
using modulation::FlexibleEnvelopeSegment;

namespace
{
    constexpr double rate = 44100.0;

    /** An instrument's envelope list with one envelope connected to an additive target. */
    struct EnvelopeRig
    {
        // The info is given its connection list and source lists before it is assigned to the
        // envelope list and the target, and the envelope is created after that. prepare comes
        // last, when there is an envelope to receive the sample rate.
        EnvelopeRig()
        {
            info.setConnectionList (&connections);
            info.addSourceList (&envelopes);
            info.addSourceList (&followers);
            envelopes.getInfo().assign (info);
            target.assign (info);
            envelope = dynamic_cast<FlexibleEnvelope*> (envelopes.createSource (0, nullptr, nullptr));
            prepare();
        }

        void prepare (int blockSize = 512)
        {
            envelopes.prepareToPlay (rate, blockSize);
            followers.prepareToPlay (rate, blockSize);
            connections.prepareToPlay (rate, blockSize);
        }

        // Without a connection the envelope writes no output, so tests that look at samples call
        // this before noteOn.
        modulation::ModulationConnection* connect()     { return target.connectTo (envelope, 0, nullptr); }

        /** A point at a position given in samples (at the default loop of one second). */
        FlexibleEnvelopeSegment* addPoint (double samples, float level, int type = AutomationNode::flex)
        {
            // Times are fractions of the loop, which lasts one second here, so time * 44100 is the
            // position in samples. The extra half sample keeps float rounding from slipping below
            // the wanted number: 100.5 cut to an int is 100, while a bare 100 could become 99.
            const auto time = (float) ((samples + 0.5) / rate);
            // The loop stores values upside down, so a level of 1 is a node value of 0.
            envelope->getLoop().addNode (1.0f - level, time, false, nullptr);
            FlexibleEnvelopeSegment* added = nullptr;

            // addNode returns no segment to work with, so it is looked up by the same float time
            // it was added with.
            for (int i = 0; i < envelope->getNumSegments(); ++i)
                if (envelope->getSegment (i)->getTime() == (double) time)
                    added = envelope->getSegment (i);

            added->setCurveType (type);
            // Called directly so that the segments are timed now, without pumping messages.
            envelope->loopChanged();
            return added;
        }

        /** n samples of the shared output in pieces of the given length. */
        std::vector<double> render (int n, int piece = 512)
        {
            // The envelope goes on from where the last call stopped, so render (400) followed by
            // render (1) gives the 401st sample.
            std::vector<double> out;

            while ((int) out.size() < n)
            {
                // The last piece is cut to what is left: 1000 samples in pieces of 512 are 512 and
                // 488.
                const int length = juce::jmin (piece, n - (int) out.size());
                // The buffers must have the length of this piece before the envelopes are rendered
                // into them.
                envelopes.prepareSourceBuffers (length);
                envelopes.renderEnvelopes (length);
                const auto& v = envelope->getValues();
                out.insert (out.end(), v.getData(), v.getData() + v.getNumSamples());
            }

            return out;
        }

        // Members are destroyed in reverse order, so the connection list outlives the source lists
        // and the target that use it.
        modulation::ModulationList connections;
        modulation::EnvelopeList envelopes;
        modulation::EnvelopeFollowerModulationSourceList followers;
        modulation::ModulationInfo info;
        core::SimpleParameter target { "cutoff", 0, 4, 0 };
        // A plain pointer to an envelope that sits in the list above. A test that deletes it has
        // to take it off the list first.
        FlexibleEnvelope* envelope = nullptr;
    };
}

TEST (FlexibleEnvelope, ANewEnvelopeHasOneFixedPointAndSegmentsTimedByLoopAndTempo)
{
    EnvelopeRig rig;
    auto& e = *rig.envelope;
    EXPECT_EQ (e.getName(), "EG");
    EXPECT_TRUE (e.isPolyphonic());
    EXPECT_EQ (e.getNumSegments(), 1);
    EXPECT_TRUE (e.getSegment (0)->isFixed());
    EXPECT_EQ (e.getSegment (0)->getName(), "segment 1");
    EXPECT_EQ (e.getLoop().getLength(), 2.0);
    // One millisecond at 44100 Hz is 44.1 samples, cut to 44.
    EXPECT_EQ (e.getStepSamples(), 44);
    // A segment runs to the next point. The last one has none, so it gets the hold length instead
    // of a time from the loop.
    EXPECT_EQ (e.getSegment (0)->getBaseLengthSamples(), FlexibleEnvelopeSegment::holdLengthSamples);
    // The last segment's time factor cannot go below 1, so the hold cannot be shortened. Once
    // points are added behind it, the first segment's minimum drops to 0 and the new last one
    // takes over the 1.
    EXPECT_EQ (e.getSegment (0)->getTimeParameter().getMinimum(), 1.0);

    auto& loop = e.getLoop();
    loop.addNode (0.5f, 0.25f, false, nullptr);
    loop.addNode (0.2f, 0.75f, false, nullptr);
    e.loopChanged();
    ASSERT_EQ (e.getNumSegments(), 3);
    EXPECT_EQ (e.getSegment (1)->getName(), "segment 2");
    EXPECT_FLOAT_EQ (e.getSegment (1)->getLengthSeconds(), 0.5f);
    // From 0.25 to 0.75 is half the loop. Two beats at 120 bpm last one second, so the segment is
    // 0.5 s or 22050 samples.
    EXPECT_EQ (e.getSegment (1)->getBaseLengthSamples(), 22050);
    EXPECT_EQ (e.getSegment (0)->getTimeParameter().getMinimum(), 0.0);
    EXPECT_EQ (e.getSegment (2)->getTimeParameter().getMinimum(), 1.0);
    EXPECT_FLOAT_EQ (e.getSegment (1)->getPositionSpan(), 0.5f);

    // Four beats at 120 bpm last two seconds. The points keep their fractions, so the same half is
    // now one second.
    loop.setLength (4.0);
    e.loopChanged();
    EXPECT_FLOAT_EQ (e.getSegment (1)->getLengthSeconds(), 1.0f);
    EXPECT_EQ (e.getSegment (1)->getBaseLengthSamples(), 44100);

    loop.addNode (0.5f, 0.9f, false, nullptr);
    // The segment exists and has its name as soon as the node is added; loopChanged is needed only
    // for the timing.
    EXPECT_EQ (e.getSegment (3)->getName(), "segment 4");
}

TEST (FlexibleEnvelope, ItsLoopIsASequenceOfBeatsWhoseTempoTimesTheSegments)
{
    EnvelopeRig rig;
    auto& e = *rig.envelope;
    // The same object seen as a sequence: length in beats, with a tempo of its own.
    sampler::Sequence& sequence = e.getLoop();
    EXPECT_EQ (sequence.getLength(), 2.0);
    EXPECT_EQ (sequence.getTempo().getBpm(), 120.0);
    EXPECT_EQ (sequence.getLengthInSeconds(), 1.0);
    EXPECT_TRUE (sequence.isSnapping());
    EXPECT_EQ (sequence.getTempo().getSampleRate(), rate);
    // 120 bpm is two beats a second, so one beat is 22050 samples.
    EXPECT_EQ (sequence.getTempo().getSamplesPerBeat(), rate / 2.0);

    // The ruler repaints on the loop's change messages: a new length sends one, the same none.
    ChangeCounter changes (sequence);
    e.getLoop().setLength (4.0);
    EXPECT_EQ (changes.pumpAndCount(), 1);
    e.getLoop().setLength (4.0);
    // The counter runs on from the first pump, so a total still at 1 means that the second
    // setLength sent nothing.
    EXPECT_EQ (changes.pumpAndCount(), 1);

    // Four beats at 60 bpm: the loop lasts four seconds, and a segment spanning half of it two.
    e.getLoop().addNode (0.5f, 0.25f, false, nullptr);
    e.getLoop().addNode (0.5f, 0.75f, false, nullptr);
    sequence.getTempo().setBpm (60.0);
    // The lengths are worked out again here from the new tempo: half of four seconds is 2 s, or
    // 88200 samples.
    e.loopChanged();
    EXPECT_EQ (e.getTempo(), 60.0);
    EXPECT_EQ (sequence.getLengthInSeconds(), 4.0);
    EXPECT_FLOAT_EQ (e.getSegment (1)->getLengthSeconds(), 2.0f);
    EXPECT_EQ (e.getSegment (1)->getBaseLengthSamples(), 88200);

    // The stored form is the loop's "length" and the segments, as before: the sequence's snap
    // switch and its tempo are display and session settings, not part of the envelope.
    juce::XmlElement parent ("p");
    e.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getStringAttribute ("length"), "4");
    EXPECT_FALSE (element->hasAttribute ("snap"));
    EXPECT_FALSE (element->hasAttribute ("bpm"));

    EnvelopeRig other;
    // The element goes through its text form and back, as it would in a file, and not only through
    // memory.
    auto* read = dynamic_cast<FlexibleEnvelope*> (other.envelopes.createSourceFromXml (*juce::parseXML (element->toString()), nullptr));
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (static_cast<sampler::Sequence&> (read->getLoop()).getLength(), 4.0);
    ASSERT_EQ (read->getNumSegments(), 3);
    EXPECT_EQ (read->getSegment (2)->getTime(), e.getSegment (2)->getTime());
}

TEST (FlexibleEnvelope, ARisingSegmentRampsToItsPointAndHolds)
{
    struct Case { int type; std::function<double (double)> shape; };
    const std::vector<Case> cases {
        { AutomationNode::flex, [] (double x) { return x; } },
        { AutomationNode::linear, [] (double x) { return x; } },
        { AutomationNode::exponential, [] (double x) { return 2.0 - std::pow (2.0, 1.0 - x); } },
        { AutomationNode::sine, [] (double x) { return (std::cos (x * juce::MathConstants<double>::pi - juce::MathConstants<double>::pi) + 1.0) / 2.0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EnvelopeRig rig;
        // The curve belongs to the point where a segment starts, so the type is set on segment 0
        // and not on the point being added.
        rig.envelope->getSegment (0)->setCurveType (c.type);
        rig.addPoint (441, 1.0f);
        rig.connect();
        rig.envelopes.noteOn();
        // Pieces of 100 do not line up with the steps of 44 samples, so steps run across block
        // borders and must be carried over.
        const auto v = rig.render (1000, 100);

        EXPECT_EQ (v[0], 0.0);

        // On the curve at every step (44 samples), on straight lines between steps.
        for (int s = 0; s <= 441; s += 44)
            ASSERT_NEAR (v[(size_t) s], c.shape (s / 441.0), 1e-5) << s;

        // The point at 441 is the last one, and its level is held from there on.
        for (int s = 441; s < 1000; ++s)
            ASSERT_NEAR (v[(size_t) s], 1.0, 1e-5) << s;

        if (c.type == AutomationNode::flex)
        {
            // A flex curve at its default shape is straight, so here each single sample can be
            // checked: it rises by 1 / 441 with no jump at a step or block border.
            for (int s = 1; s < 441; ++s)
                ASSERT_NEAR (v[(size_t) s] - v[(size_t) s - 1], 1.0 / 441.0, 1e-6) << s;
        }
    }
}

TEST (FlexibleEnvelope, TheSustainLoopRepeatsUntilReleaseJumpsToTheReleasePoint)
{
    EnvelopeRig rig;
    auto* p1 = rig.addPoint (100, 1.0f);
    auto* p2 = rig.addPoint (200, 0.5f);
    auto* p3 = rig.addPoint (300, 0.8f);
    auto* p4 = rig.addPoint (400, 0.0f);
    // The points are segments 1 to 4, with segment 0 starting at 0. The loop therefore runs from
    // sample 100 to 300 and covers segments 1 and 2.
    p1->setSustainStart (true);
    p3->setSustainEnd (true);
    p3->setRelease (true);
    rig.connect();
    rig.envelopes.noteOn();

    auto& client = rig.envelope->getOwnClient();
    // Starts with the current index, so the list holds the order of visits with repeats left out.
    juce::Array<int> visited { client.getSegmentIndex() };

    for (int block = 0; block < 40; ++block)
    {
        // Blocks of 25 samples are shorter than the segments of 100, so no segment can pass
        // unseen. 40 blocks make 1000 samples, enough for several rounds.
        rig.render (25, 25);

        if (visited.getLast() != client.getSegmentIndex())
            visited.add (client.getSegmentIndex());
    }

    // 0, then 1 and 2 again and again: segment 3 is reached only by the release.
    EXPECT_EQ (visited[0], 0);
    EXPECT_EQ (visited[1], 1);
    EXPECT_EQ (visited[2], 2);
    EXPECT_EQ (visited[3], 1);
    EXPECT_EQ (visited[4], 2);
    EXPECT_FALSE (visited.contains (3));

    rig.envelopes.noteOff();
    // The jump happens in noteOff itself, before anything is rendered.
    EXPECT_EQ (client.getSegmentIndex(), 3);
    EXPECT_FALSE (client.isFinished());
    // 200 samples are enough for the 100 of segment 3 and then some of the last hold at level 0,
    // which is what makes the envelope finished.
    const auto v = rig.render (200, 50);
    EXPECT_EQ (client.getSegmentIndex(), 4);
    EXPECT_TRUE (client.isFinished());
    EXPECT_TRUE (rig.envelope->isFinished());
    EXPECT_NEAR (v.back(), 0.0, 1e-6);
    juce::ignoreUnused (p2, p4);
}

TEST (FlexibleEnvelope, SustainEndWithoutStartHoldsAndFinishedNeedsLevelZero)
{
    {
        EnvelopeRig rig;
        rig.addPoint (100, 1.0f);
        auto* end = rig.addPoint (200, 0.5f);
        rig.addPoint (300, 0.0f);
        end->setSustainEnd (true);
        rig.connect();
        rig.envelopes.noteOn();
        rig.render (400);
        auto& client = rig.envelope->getOwnClient();
        EXPECT_EQ (client.getSegmentIndex(), 3);
        EXPECT_FALSE (client.isFinished());
        // The index has gone on to 3, whose point has level 0, yet the value stays at the 0.5 of
        // the marked point. That is why the client is not finished although it is in the last
        // segment.
        EXPECT_NEAR (client.getValue(), 0.5, 1e-3);

        // Without a release mark a release changes nothing.
        rig.envelopes.noteOff();
        EXPECT_EQ (client.getSegmentIndex(), 3);
    }

    {
        EnvelopeRig rig;
        rig.addPoint (100, 1.0f);
        rig.addPoint (200, 0.3f);
        rig.connect();
        rig.envelopes.noteOn();
        rig.render (400);
        // The last hold has been reached, but at level 0.3: an envelope that ends above zero does
        // not finish by itself.
        EXPECT_FALSE (rig.envelope->getOwnClient().isFinished());
        EXPECT_NEAR (rig.render (1).back(), 0.3, 1e-5);
    }
}

TEST (FlexibleEnvelope, MutedGivesOneAndNoConnectionsWriteNothing)
{
    EnvelopeRig rig;
    rig.addPoint (100, 1.0f);
    auto client = rig.envelope->createPolyClient();
    client->start();

    auto& poly = rig.envelope->getPolyValues();
    poly.setSize (8);
    // The marker lies outside the range of levels, so an untouched buffer can be told from a
    // rendered one.
    poly.fill (-3.0);
    client->render (8, 0, {});
    // The envelope has no connection yet, so rendering leaves the buffer as it was.
    EXPECT_EQ (poly.getData()[4], -3.0);

    rig.connect();
    rig.envelope->setMuted (true);
    // The client has been started and its point is set, but muting overrides both: all 8 samples
    // are 1.
    client->render (8, 0, {});

    for (int j = 0; j < 8; ++j)
        EXPECT_EQ (poly.getData()[j], 1.0);

    // A client that was never started writes zeros.
    rig.envelope->setMuted (false);
    modulation::FlexibleEnvelopePolyClient fresh (*rig.envelope);
    // A client counts as finished until its first start.
    EXPECT_TRUE (fresh.isFinished());
    fresh.render (8, 0, {});
    EXPECT_EQ (poly.getData()[2], 0.0);
}

TEST (FlexibleEnvelope, ModulatedTimesAreEvaluatedPerStartAndNeverOverflow)
{
    EnvelopeRig rig;
    auto* point = rig.addPoint (1000, 1.0f);
    rig.connect();

    // A time factor of 0 gives the shortest segment: one sample at 44.1 kHz.
    rig.envelope->getSegment (0)->getTimeParameter().setValue (0.0);
    rig.envelopes.noteOn();
    auto v = rig.render (3);
    EXPECT_EQ (v[0], 0.0);
    // The whole ramp fits into one sample: 0 at the start and the full level right after.
    EXPECT_NEAR (v[1], 1.0, 1e-6);

    // The final hold times a factor of 4 is beyond an int: still a hold, never past the table.
    rig.envelope->getSegment (0)->getTimeParameter().setValue (1.0);
    point->getTimeParameter().setValue (2.0);
    // Time factors are read when a note starts, so the changed parameters take effect only with a
    // new noteOn.
    rig.envelopes.noteOn();
    v = rig.render (2000);
    // Still in the last segment after 2000 samples. A length that wrapped to a negative number
    // would have ended the hold at once.
    EXPECT_EQ (rig.envelope->getOwnClient().getSegmentIndex(), 1);
    EXPECT_NEAR (v.back(), 1.0, 1e-6);

    // A voice-constant connection from a source that never writes (a follower) is neutral.
    auto* follower = rig.followers.createSource (0, nullptr, nullptr);
    auto* onTime = rig.envelope->getSegment (0)->getTimeParameter().connectTo (follower, 0, nullptr);
    ASSERT_NE (onTime, nullptr);
    EXPECT_TRUE (onTime->isVoiceConstant());
    rig.envelopes.noteOn();
    v = rig.render (1000);
    // Segment 0 still takes its 1000 samples, so halfway through it the level is 0.5. If the
    // silent source counted as 0, the ramp would be over after one sample.
    EXPECT_NEAR (v[500], 500.0 / 1000.0, 1e-3);
}

TEST (FlexibleEnvelope, AVoiceClientOutlivingItsEnvelopeWritesNothing)
{
    EnvelopeRig rig;
    rig.addPoint (100, 1.0f);
    rig.connect();
    auto client = rig.envelope->createPolyClient();
    client->start();
    client->render (16, 0, {});

    auto* envelope = rig.envelope;
    // The envelope is taken off its list before it is deleted, so the list keeps no pointer to it.
    // rig.envelope is dangling from here on and must not be used.
    envelope->moveToList (nullptr, -1, nullptr);
    delete envelope;

    // The client notices that its envelope is gone, and all three calls return without doing
    // anything. isFinished stays false, so the end of such a voice cannot be read from it.
    client->start();
    client->release();
    client->render (16, 0, {});
    EXPECT_FALSE (client->isFinished());
}

TEST (FlexibleEnvelope, MarksAreExclusiveAndAlignedSustainEdgesMoveTogether)
{
    EnvelopeRig rig;
    auto* a = rig.addPoint (100, 1.0f);
    auto* b = rig.addPoint (200, 0.5f);
    auto* c = rig.addPoint (300, 0.2f);

    a->setSustainStart (true);
    // Only one point can start the sustain loop: marking b clears the mark on a.
    b->setSustainStart (true);
    EXPECT_FALSE (a->isSustainStart());
    EXPECT_TRUE (b->isSustainStart());
    c->setSustainEnd (true);

    c->setNodeValue (0.9f);
    // The two edges are aligned when the loop is told that a node moved. The moved node gives its
    // value to the other edge, from end to start here and from start to end below.
    rig.envelope->getLoop().notifyNodeMoved (*c);
    EXPECT_FLOAT_EQ ((float) b->getNodeValue(), 0.9f);
    b->setNodeValue (0.4f);
    rig.envelope->getLoop().notifyNodeMoved (*b);
    EXPECT_FLOAT_EQ ((float) c->getNodeValue(), 0.4f);

    // With aligning off, c goes to 0.1 while b keeps its 0.4.
    rig.envelope->setAligningSustainEdges (false);
    c->setNodeValue (0.1f);
    rig.envelope->getLoop().notifyNodeMoved (*c);
    EXPECT_FLOAT_EQ ((float) b->getNodeValue(), 0.4f);
}

TEST (FlexibleEnvelope, TheSegmentMenuTogglesMarksAndRemovesSelectedPointsButTheFirst)
{
    EnvelopeRig rig;
    TestEditor editor;
    auto* a = rig.addPoint (100, 1.0f);
    rig.addPoint (200, 0.5f);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    // Stands for a right click on the editor's widget, through which the menu also finds the undo
    // history.
    const juce::MouseEvent rightClick (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor.widget, &editor.widget, juce::Time(), {}, juce::Time(), 1, false);

    // The answer is queued before the click that opens the menu, and applied only when the pending
    // answers are delivered.
    choices.chooseItem ("set release");
    rig.envelope->getLoop().notifyNodeClicked (*a, rightClick);
    choices.deliverPendingAnswers();
    EXPECT_TRUE (a->isRelease());
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].menuItems.size(), 6u);

    auto& loop = rig.envelope->getLoop();
    // Selects all points, the fixed first one included, to show that removing leaves that one in
    // place.
    for (int i = 0; i < loop.getNumNodes(); ++i)
        loop.getNodeSelection().addToSelection (loop.getNode (i));

    choices.chooseItem ("remove selected");
    rig.envelope->getLoop().notifyNodeClicked (*a, rightClick);
    choices.deliverPendingAnswers();
    EXPECT_EQ (rig.envelope->getNumSegments(), 1);
    EXPECT_TRUE (rig.envelope->getSegment (0)->isFixed());
    EXPECT_EQ (editor.history.getUndoDescription(), "remove values");

    // The two removed points are one undo step, so a single undo brings both back.
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (rig.envelope->getNumSegments(), 3);
    editor.history.clearUndoHistory();
}

TEST (FlexibleEnvelope, IsStoredWithItsSegmentsAndReadsTheOldMarkIndexes)
{
    EnvelopeRig rig;
    rig.addPoint (100, 1.0f);
    auto* second = rig.addPoint (200, 0.5f, AutomationNode::sine);
    second->setRelease (true);
    // Marks, curve type and volume are all set away from their defaults, so a field lost on the
    // way would be noticed.
    second->setTimeInMacro (true);
    second->getVolumeParameter().setValue (1.5);

    juce::XmlElement parent ("p");
    rig.envelope->addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "flexibleenvelope");
    EXPECT_EQ (element->getStringAttribute ("length"), "2");
    // Child 2 is the point at 200, after the fixed one and the point at 100.
    auto* segment = element->getChildElement (2);
    ASSERT_NE (segment, nullptr);
    EXPECT_EQ (segment->getTagName(), "flexibleenvelopesegment");
    EXPECT_EQ (segment->getStringAttribute ("release"), "1");
    EXPECT_EQ (segment->getStringAttribute ("timeinmacro"), "1");
    EXPECT_EQ (segment->getStringAttribute ("mode"), "3");

    EnvelopeRig other;
    // The other rig already has an envelope of its own; the one read here is added to the same
    // list.
    auto* read = dynamic_cast<FlexibleEnvelope*> (other.envelopes.createSourceFromXml (*element, nullptr));
    ASSERT_NE (read, nullptr);
    ASSERT_EQ (read->getNumSegments(), 3);
    EXPECT_TRUE (read->getSegment (0)->isFixed());
    EXPECT_TRUE (read->getSegment (2)->isRelease());
    EXPECT_TRUE (read->getSegment (2)->isTimeInMacro());
    EXPECT_EQ (read->getSegment (2)->getVolumeParameter().getValue(), 1.5);
    EXPECT_EQ (read->getSegment (2)->getCurveType(), AutomationNode::sine);
    EXPECT_EQ (read->getEnvelopeList(), &other.envelopes);

    // Older files kept the marks as indexes on the envelope, spelled as they were.
    element->setAttribute ("sustianstart", 2);
    // There are only three segments, so index 7 points at nothing. It must be ignored, and no
    // segment may end up marked.
    element->setAttribute ("sustainend", 7);
    // The release mark on the segment itself is cleared, so that after the read only the old
    // indexes can set a mark.
    for (auto* child : element->getChildIterator())
        child->setAttribute ("release", 0);

    read->readXmlAttributes (*element, 0, nullptr);
    EXPECT_TRUE (read->getSegment (2)->isSustainStart());
    EXPECT_FALSE (read->getSegment (2)->isRelease());

    for (int i = 0; i < read->getNumSegments(); ++i)
        EXPECT_FALSE (read->getSegment (i)->isSustainEnd());

    // A tag that the list does not know gives no source.
    EXPECT_EQ (other.envelopes.createSourceFromXml (juce::XmlElement ("lfo"), nullptr), nullptr);
    EXPECT_EQ (other.envelopes.getFactory().getName(), "envelope");
}

TEST (FlexibleEnvelope, OnlyEnvelopesWithMonophonicConnectionsAreDrivenByTheList)
{
    EnvelopeRig rig;
    rig.addPoint (100, 1.0f);
    // Set before connecting, so the connection is made as a polyphonic one and the monophonic list
    // stays empty.
    rig.target.setPolyphonic (true);
    rig.connect();
    ASSERT_TRUE (rig.envelope->getMonoConnections().isEmpty());

    rig.envelopes.noteOn();
    // noteOn on the list passes over this envelope, so its own client was not started and still
    // counts as finished.
    EXPECT_TRUE (rig.envelope->getOwnClient().isFinished());
}

//==============================================================================
TEST (EnvelopeFollower, CarriesItsSettingsAndLeavesItsTargetsAlone)
{
    EnvelopeRig rig;
    auto* follower = dynamic_cast<modulation::EnvelopeFollowerModulationSource*> (rig.followers.createSource (0, nullptr, nullptr));
    ASSERT_NE (follower, nullptr);
    EXPECT_EQ (follower->getName(), "follower");
    EXPECT_EQ (follower->getAttackParameter().getValue(), 0.01);
    EXPECT_EQ (follower->getReleaseParameter().getValue(), 0.2);
    EXPECT_EQ (follower->getGainParameter().getValue(), 0.0);
    EXPECT_EQ (follower->getChannelParameter().getValue(), 0.0);
    EXPECT_FALSE (follower->isPolyphonic());
    EXPECT_EQ (rig.followers.getName(), "input");
    // The time behind the coefficient is 0.0001 s, not the 0.01 the parameter shows. That is 4.41
    // samples at 44100 Hz, which gives 1 - exp(-1 / 4.41) = 0.203 per sample.
    EXPECT_NEAR (follower->getAttackCoefficient(), 1.0 - std::exp (-1.0 / (0.0001 * rate)), 1e-12);

    rig.target.setValue (1.5);
    ASSERT_NE (rig.target.connectTo (follower, 0, nullptr), nullptr);
    std::vector<double> v (64);
    // The follower is connected but writes no values, so the target is filled with its own 1.5.
    modulation::ModulationFill::fillValues (rig.target, v.data(), 64);
    EXPECT_EQ (v[10], 1.5);

    follower->getAttackParameter().setValue (0.5);
    follower->getReleaseParameter().setValue (1.5);
    follower->getGainParameter().setValue (-6.0);
    juce::XmlElement parent ("p");
    follower->addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "envelopefollowermodulationsource");
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("name"), "gain");

    // Read into the same list, so there are now two followers.
    auto* read = dynamic_cast<modulation::EnvelopeFollowerModulationSource*> (rig.followers.createSourceFromXml (*element, nullptr));
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getAttackParameter().getValue(), 0.5);
    EXPECT_EQ (read->getReleaseParameter().getValue(), 1.5);
    EXPECT_EQ (read->getGainParameter().getValue(), -6.0);

    // Creating one from the list's entry is one undo step.
    TestEditor editor;
    // The widget is passed so that creating the source is recorded in the editor's history; the
    // calls above passed null.
    EXPECT_NE (rig.followers.createSource (0, nullptr, &editor.widget), nullptr);
    EXPECT_EQ (rig.followers.getNumSources(), 3);
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (rig.followers.getNumSources(), 2);
    editor.history.clearUndoHistory();
}
