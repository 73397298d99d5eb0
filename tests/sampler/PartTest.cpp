// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/sampler/PlayParameters.h"
#include "Tarqlib/sampler/Sequence.h"
#include "Tarqlib/sampler/Tempo.h"

using namespace tarq::sampler;
using namespace tarq::test;

namespace
{
    // The smallest concrete Sequence. Its length counts beats, so the length in seconds depends on
    // the tempo, and it has no component to offer.
    class BeatSequence : public Sequence
    {
    public:
        double getLength() const override                               { return 8.0; }
        std::unique_ptr<juce::Component> createPlacement() override    { return {}; }
    };
}

TEST (Sequence, SnapsToTheGridWithTiesToEven)
{
    BeatSequence sequence;
    EXPECT_TRUE (sequence.isSnapping());
    EXPECT_EQ (sequence.getDivision(), 4);

    struct Case { double in, out; };
    // Division 4 makes steps of 0.25 beats. 0.375 is 1.5 steps and goes to the even 2 (0.5), while
    // 0.625 is 2.5 steps and also goes to 2. -0.3 is -1.2 steps and rounds to -1, giving -0.25.
    for (auto c : { Case { 0.37, 0.25 }, Case { 0.375, 0.5 }, Case { 0.125, 0.0 }, Case { 0.625, 0.5 },
                    Case { -0.3, -0.25 }, Case { 2.0, 2.0 } })
    {
        SCOPED_TRACE (c.in);
        EXPECT_EQ (sequence.adjustPosition (c.in), c.out);
    }

    sequence.setSnapping (false);
    EXPECT_EQ (sequence.adjustPosition (0.37), 0.37);

    EXPECT_DOUBLE_EQ (sequence.getLengthInSeconds(), 4.0);        // 8 beats at 120 bpm
    // A tempo passed in replaces the default one: 8 beats at 60 bpm take 8 seconds.
    EXPECT_DOUBLE_EQ (sequence.getLengthInSeconds (60.0), 8.0);

    // A plain part keeps positions.
    FixedLengthPart part (10.0);
    EXPECT_EQ (part.adjustPosition (3.7), 3.7);
}

TEST (Tempo, DerivesSampleValuesOnceItHasARate)
{
    Tempo tempo;
    EXPECT_EQ (tempo.getBpm(), 120.0);
    EXPECT_EQ (tempo.getBeatsPerSample(), 0.0);         // no rate yet: no division by zero

    tempo.setSampleRate (48000.0);
    // 120 bpm are 2 beats a second, so one sample at 48000 Hz is 2 / 48000 of a beat and one beat
    // is 24000 samples.
    EXPECT_NEAR (tempo.getBeatsPerSample(), 0.0000416667, 1.0e-10);
    EXPECT_DOUBLE_EQ (tempo.getSamplesPerBeat(), 24000.0);
    EXPECT_DOUBLE_EQ (tempo.secondsToBeats (3.0), 6.0);

    Tempo other;
    other.setBpm (90.0);
    // The copy brings the bpm but leaves the sample rate alone. The other tempo has no rate, yet
    // 48000 * 60 / 90 = 32000 still comes out.
    tempo.copyFrom (other);
    EXPECT_DOUBLE_EQ (tempo.getSamplesPerBeat(), 32000.0);
}

TEST (Tempo, FollowersHangFromTheRootOfTheirTree)
{
    Tempo root, a, b, c;
    a.follow (root);
    b.follow (a);                   // a follower of a follower: ends up under the root
    EXPECT_EQ (&b.getMaster(), &root);
    // A root's list starts with the root itself, followed by its followers in the order they
    // joined.
    EXPECT_EQ (root.getFollowers(), juce::Array<Tempo*> ({ &root, &a, &b }));

    c.follow (b);
    root.setBpm (100.0);
    for (auto* t : { &a, &b, &c })
        EXPECT_EQ (t->getMasterBpm(), 100.0);

    // A tree that follows another tree moves whole.
    Tempo otherRoot;
    root.follow (otherRoot);
    for (auto* t : { &root, &a, &b, &c })
        EXPECT_EQ (&t->getMaster(), &otherRoot);

    // Following a tempo of its own tree changes nothing.
    a.follow (b);
    // Both already hang from otherRoot, so the call must not turn the tree into a ring.
    EXPECT_EQ (&a.getMaster(), &otherRoot);
}

TEST (Tempo, DestroyingAMasterLeavesEveryFollowerWithASoundOne)
{
    Tempo middle;
    auto root = std::make_unique<Tempo>();
    Tempo a, b;
    middle.follow (*root);
    a.follow (*root);
    // This puts b under root as well, not under a, so the end of root sets all three free.
    b.follow (a);

    root->setBpm (140.0);
    root.reset();

    // Each former follower is a root of its own now.
    for (auto* t : { &middle, &a, &b })
    {
        EXPECT_EQ (&t->getMaster(), t);
        // Only agreement is checked here: whichever bpm a freed follower ends up with, it must be
        // the one it reports as its master's.
        EXPECT_EQ (t->getMasterBpm(), t->getBpm());
    }

    // A follower that goes leaves its master's list.
    {
        Tempo temporary;
        temporary.follow (a);
        // The two are a itself and the temporary one; b is not among them, as it never hung from
        // a.
        EXPECT_EQ (a.getFollowers().size(), 2);
    }
    EXPECT_EQ (a.getFollowers(), juce::Array<Tempo*> ({ &a }));
}

TEST (PlayParameters, ANewSetAndItsStoredForm)
{
    PlayParameters set;
    EXPECT_EQ (set.getVolume().getValue(), 0.0);
    EXPECT_EQ (set.getPan().getValue(), set.getPan().getDefaultValue());
    EXPECT_EQ (set.getPredelay().getValue(), 0.0);
    EXPECT_EQ (set.getVolume().getMinimum(), -128.0);
    EXPECT_EQ (set.getVolume().getMaximum(), 128.0);
    EXPECT_EQ (set.getPredelay().getStyleName(), "clock");
    EXPECT_EQ (set.getPitch().getDisplayText(), "Pitch");
    EXPECT_EQ (set.getPredelay().getDisplayText(), "Predelay");

    set.getVolume().setValue (-6.0);
    set.getPan().setValue (0.5);
    set.getPitch().setValue (7.0);
    set.getPredelay().setValue (-0.5);
    // The predelay counts in beats: at the default 120 bpm a beat lasts 0.5 seconds, so -0.5 gives
    // -0.25. Negative values are allowed.
    EXPECT_DOUBLE_EQ (set.getPredelaySeconds(), -0.25);

    juce::XmlElement element ("sound");
    set.addXml (element, 0);
    juce::StringArray names;
    for (auto* child : element.getChildWithTagNameIterator ("parameter"))
        names.add (child->getStringAttribute ("name"));
    // These are the names in saved data, in the order they are written. Pitch is stored as "tun",
    // unlike its display text, so a changed name would no longer match what was saved before.
    EXPECT_EQ (names, juce::StringArray ({ "volume", "pan", "tun", "predelay" }));

    PlayParameters restored;
    restored.restoreXml (element, 0, nullptr);
    EXPECT_EQ (restored.getVolume().getValue(), -6.0);
    EXPECT_EQ (restored.getPan().getValue(), 0.5);
    EXPECT_EQ (restored.getPitch().getValue(), 7.0);
    EXPECT_EQ (restored.getPredelay().getValue(), -0.5);
}

TEST (PlayParameters, ASharedVolumeIsTheOneWrittenAndRestored)
{
    tarq::core::DBParameter padVolume ("padvolume", -60.0, 12.0, 0.0);
    // The set works on the parameter it is handed instead of one of its own and gives it the
    // display text "Volume". The parameter is declared first so that it outlives the set.
    PlayParameters set (&padVolume, nullptr);
    EXPECT_EQ (&set.getVolume(), &padVolume);
    EXPECT_EQ (padVolume.getDisplayText(), "Volume");

    padVolume.setValue (-3.0);
    juce::XmlElement element ("pad");
    set.addXml (element, 0);
    EXPECT_NE (element.getChildByAttribute ("name", "padvolume"), nullptr);
    EXPECT_EQ (element.getChildByAttribute ("name", "volume"), nullptr);

    // Moving the value away from the stored one shows that the restore really writes to the shared
    // parameter.
    padVolume.setValue (-20.0);
    set.restoreXml (element, 0, nullptr);
    EXPECT_EQ (padVolume.getValue(), -3.0);
}

TEST (PlayParameters, CopiesKeepRelativePositionsAndSwapsAreUndoable)
{
    tarq::core::DBParameter narrow ("volume", -12.0, 12.0, 0.0);
    PlayParameters a, b (&narrow, nullptr);
    a.getVolume().setValue (64.0);          // three quarters of -128 .. 128
    a.getPitch().setValue (12.0);
    b.getPitch().setValue (-24.0);

    PlayParameters copy (&narrow, nullptr);
    // Volume is carried over as a share of the range: (64 + 128) / 256 = 0.75, and -12 + 0.75 * 24
    // = 6. Copying the plain value would leave the narrow range.
    copy.copyFrom (a, nullptr);
    EXPECT_DOUBLE_EQ (narrow.getValue(), 6.0);   // three quarters of -12 .. 12
    EXPECT_EQ (copy.getPitch().getValue(), 12.0);

    // The copy above moved this parameter, which is also b's volume. At -6 it stands at (-6 + 12)
    // / 24, a quarter of its range, which becomes -128 + 0.25 * 256 = -64 in a.
    narrow.setValue (-6.0);
    tarq::core::TarqHistory history;
    history.beginNewTransaction ("flip pads");
    PlayParameters::swap (a, b, &history);
    EXPECT_EQ (a.getPitch().getValue(), -24.0);
    EXPECT_EQ (b.getPitch().getValue(), 12.0);
    EXPECT_DOUBLE_EQ (a.getVolume().getValue(), -64.0);     // a quarter of the range
    EXPECT_DOUBLE_EQ (narrow.getValue(), 6.0);

    // One undo has to take back both sets, as the whole swap was done in one transaction.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (a.getPitch().getValue(), 12.0);
    EXPECT_EQ (b.getPitch().getValue(), -24.0);
    EXPECT_DOUBLE_EQ (narrow.getValue(), -6.0);
}
