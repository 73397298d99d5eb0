// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/MuteSolo.h"

#include <gtest/gtest.h>

using namespace tarq::routing;

namespace
{
    // Keeps only the latest list and a running count, so a test can check both what was reported
    // and whether a report came at all.
    struct Recorder : public MuteSoloSet::Listener
    {
        void audibleItemsChanged (const juce::Array<MuteSoloItem*>& audible) override
        {
            last = audible;
            ++calls;
        }

        juce::Array<MuteSoloItem*> last;
        int calls = 0;
    };

    // Joins the labels of the audible items in argument order, not in the set's own order, so the
    // result is stable: with only B muted it gives "AC".
    juce::String audibleNames (std::initializer_list<std::pair<const char*, MuteSoloItem*>> items)
    {
        juce::String s;
        for (auto& [name, item] : items)
            if (item->isAudible())
                s << name;
        return s;
    }
}

TEST (MuteSoloSet, AnySoloOverridesEveryMute)
{
    MuteSoloSet set;
    Recorder recorder;
    set.addListener (&recorder);
    // Declared after the recorder so that they are destroyed before it: a leaving item makes the
    // set recompute, and the listener must still exist then.
    MuteSoloItem a (&set), b (&set), c (&set);
    auto names = [&] { return audibleNames ({ { "A", &a }, { "B", &b }, { "C", &c } }); };

    EXPECT_EQ (names(), "ABC");
    b.setMuted (true);
    EXPECT_EQ (names(), "AC");
    // b is still muted here, yet its solo wins over its own mute and silences a and c, which are
    // not muted.
    b.setSoloed (true);
    EXPECT_EQ (names(), "B");
    EXPECT_EQ (recorder.last, juce::Array<MuteSoloItem*> ({ &b }));

    // The count is compared because a needless recompute would deliver the same list and go
    // unnoticed.
    const int calls = recorder.calls;
    b.setMuted (true);  // unchanged: nothing recomputes
    EXPECT_EQ (recorder.calls, calls);

    b.setSoloed (false);
    EXPECT_EQ (names(), "AC");
    EXPECT_EQ (recorder.last, juce::Array<MuteSoloItem*> ({ &c, &a }));  // last joined first
}

TEST (MuteSoloSet, SeveralSolosInAPlainSet)
{
    MuteSoloSet set;
    MuteSoloItem a (&set), b (&set), c (&set);
    c.setMuted (true);
    a.setSoloed (true);
    b.setSoloed (true);
    EXPECT_EQ (audibleNames ({ { "A", &a }, { "B", &b }, { "C", &c } }), "AB");
    a.setSoloed (false);
    EXPECT_EQ (audibleNames ({ { "A", &a }, { "B", &b }, { "C", &c } }), "B");
    b.setSoloed (false);
    // The same "AB" as with two solos, but now the mutes decide: no solo is left and c is still
    // muted.
    EXPECT_EQ (audibleNames ({ { "A", &a }, { "B", &b }, { "C", &c } }), "AB");
}

TEST (MuteSoloSet, ExclusiveSoloKeepsOneSoloed)
{
    MuteSoloSet set;
    set.setExclusiveSolo();
    Recorder recorder;
    set.addListener (&recorder);
    MuteSoloItem a (&set), b (&set);

    a.setSoloed (true);
    b.setSoloed (true);
    // Nothing here touched a; soloing b cleared it.
    EXPECT_FALSE (a.isSoloed());
    EXPECT_EQ (audibleNames ({ { "A", &a }, { "B", &b } }), "B");

    const int calls = recorder.calls;
    b.setSoloed (true);  // already soloed: still un-solos the others and recomputes
    EXPECT_GT (recorder.calls, calls);
    EXPECT_TRUE (b.isSoloed());
}

TEST (MuteSoloSet, MovingBetweenSetsRecomputesTheOldOneFirst)
{
    juce::StringArray log;

    struct Named : public Recorder
    {
        Named (juce::StringArray& l, const char* n) : log (l), name (n) {}
        void audibleItemsChanged (const juce::Array<MuteSoloItem*>& a) override  { log.add (name + juce::String (a.size())); }
        juce::StringArray& log;
        juce::String name;
    };

    MuteSoloSet s1, s2;
    Named r1 (log, "s1:"), r2 (log, "s2:");
    s1.addListener (&r1);
    s2.addListener (&r2);
    MuteSoloItem stays (&s1), moves (&s1);
    // Drops whatever the joining items logged, so that only the move is compared.
    log.clear();

    moves.setMuteSoloSet (&s2);
    EXPECT_EQ (log, juce::StringArray ({ "s1:1", "s2:1" }));
    EXPECT_EQ (s1.getItems().size(), 1);
}

TEST (MuteSoloSet, ItemsAndSetsMayGoInEitherOrder)
{
    auto set = std::make_unique<MuteSoloSet>();
    MuteSoloItem survivor (set.get());

    {
        // Goes out of scope while still soloed, so its destructor has to leave the solo list too,
        // or the survivor would stay inaudible.
        MuteSoloItem leaving (set.get());
        leaving.setSoloed (true);
        EXPECT_FALSE (survivor.isAudible());
    }

    EXPECT_TRUE (survivor.isAudible());  // the set recomputed without the deleted item
    EXPECT_TRUE (set->getSoloedItems().isEmpty());

    // The set goes first this time and must clear the survivor's pointer to it, or the next
    // setMuted would follow a dangling one.
    set.reset();
    EXPECT_EQ (survivor.getMuteSoloSet(), nullptr);
    survivor.setMuted (true);  // only its own change message now
    EXPECT_TRUE (survivor.isMuted());
}

TEST (UndoAbleMutoSoloChange, TogglesAndFailsForAGoneItem)
{
    juce::UndoManager history;
    auto item = std::make_unique<MuteSoloItem>();

    history.beginNewTransaction ("toggle mute");
    // The history takes ownership of the action. One perform turns the mute on and one undo turns
    // it off again.
    history.perform (new UndoAbleMutoSoloChange (*item));
    EXPECT_TRUE (item->isMuted());
    history.undo();
    EXPECT_FALSE (item->isMuted());

    // Kept out of the history so that both calls can be made directly after the item has gone;
    // each reports failure through its return value.
    UndoAbleMutoSoloChange orphan (*item, true);
    item.reset();
    EXPECT_FALSE (orphan.perform());
    EXPECT_FALSE (orphan.undo());
}

TEST (MuteSoloItem, XmlAttributes)
{
    MuteSoloSet set;
    MuteSoloItem item (&set), other (&set);
    item.setMuted (true);

    juce::XmlElement parent ("p");
    item.addToXml (parent, 0);
    auto* e = parent.getChildElement (0);
    EXPECT_EQ (e->getTagName(), "mutesoloitem");
    EXPECT_EQ (e->getStringAttribute ("muted"), "1");
    EXPECT_EQ (e->getStringAttribute ("soloed"), "0");

    // The soloed attribute is left out on purpose: a missing flag is restored as off.
    auto onlyMuted = juce::parseXML ("<p><mutesoloitem muted='1'/></p>");
    other.restoreFromXml (*onlyMuted, 0, nullptr);
    EXPECT_TRUE (other.isMuted());
    EXPECT_FALSE (other.isSoloed());
    EXPECT_FALSE (other.isAudible());
}
