// SPDX-License-Identifier: GPL-3.0-or-later
// Analyser references: the master, stored states of present and absent analysers, states
// stored as master, the Alt copy of the master's switches, names shared through the naming
// object, and the process-wide lists and instance names.

#include "support/TestHelpers.h"

#include "Tarqlib/eq/AnalyserReferences.h"
#include "Tarqlib/eq/StereoAnalyzer.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** A tap's analyser with its instance name. */
    struct Tap
    {
        // The name is set before the analyser is given its source, so the analyser finds the
        // instance name from the start.
        explicit Tap (const juce::String& instance)
        {
            name.setName (instance);
            analyser.setNameSource (&name);
        }

        // The analyser points to the settings and to the name. Declared last, it is built after
        // both and destroyed before them.
        eq::AnalyserSettings settings;
        core::SimpleNamableObject name;
        eq::StereoAnalyzer analyser { &settings };
    };

    // Builds a reference as a list entry: the analyser creates it, then the analyser and owner are
    // set before it joins the list, so the list receives it complete. Expects an analyser whose
    // reference is a StereoAnalyzerReference, as those of a Tap are.
    eq::StereoAnalyzerReference& addReference (eq::AnalyserReferences& list, eq::Analyser& analyser)
    {
        auto made = analyser.createReference();
        auto* reference = dynamic_cast<eq::StereoAnalyzerReference*> (made.release());
        reference->setAnalyser (&analyser);
        reference->setOwnerList (&list);
        reference->moveToList (&list, -1, nullptr);
        return *reference;
    }

    // Writes one digit per switch, in the order the switches are held. As the tests below show,
    // the second to fifth stand for mid, side, left and right, so "00100" means side alone. A null
    // reference or one of another type gives an empty text, which matches no expected pattern.
    juce::String switchesOf (eq::AnalyserReference* reference)
    {
        auto* stereo = dynamic_cast<eq::StereoAnalyzerReference*> (reference);
        juce::String text;

        if (stereo != nullptr)
            for (auto* p : stereo->getSwitches().getSwitches())
                text << (p->getValue() != 0.0 ? "1" : "0");

        return text;
    }

    // Sets one switch and leaves the others to radio mode, which turns off the one selected
    // before. Choosing "left" and then "right" gives "00001", not "00011".
    void selectOnly (eq::StereoAnalyzerReference& reference, const char* channel)
    {
        reference.getSwitches().getSwitch (channel)->setValue (1.0);
    }
}

TEST (AnalyserReferences, ANewListHoldsItsMaster)
{
    Tap own ("instance-1");
    eq::AnalyzerList analysers;
    analysers.addAnalyser (&own.analyser);
    // The key becomes the front of the stored tag: "pre" leads to "preanalyserreferences", checked
    // below.
    eq::AnalyserReferences references (own.analyser, analysers, "pre");

    ASSERT_EQ (references.getNumItems(), 1);
    auto* master = references.getMasterReference();
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getAnalyser(), &own.analyser);
    EXPECT_EQ (master->getAnalyserIdText(), own.analyser.getIdText());
    EXPECT_EQ (master->getName(), "instance-1");
    EXPECT_NE (dynamic_cast<eq::StereoAnalyzerReference*> (master), nullptr);

    auto* stereo = dynamic_cast<eq::StereoAnalyzerReference*> (master);
    // Radio mode is on from the start, and selectOnly() relies on it.
    EXPECT_EQ (stereo->getSwitches().getRadioModeParameter().getValue(), 1.0);
    EXPECT_EQ (switchesOf (master), "00000");
    // With no channel switched on there is nothing to analyse, so the master yields no clients.
    EXPECT_TRUE (stereo->createClients().empty());

    juce::XmlElement parent ("parent");
    references.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "preanalyserreferences");
    EXPECT_EQ (element->getStringAttribute ("type"), "analyserreferences");
    ASSERT_EQ (element->getNumChildElements(), 1);
    auto* ref = element->getFirstChildElement();
    EXPECT_EQ (ref->getTagName(), "ref");
    EXPECT_EQ (ref->getStringAttribute ("id"), own.analyser.getIdText());
    EXPECT_EQ (ref->getStringAttribute ("master"), "1");
    EXPECT_NE (ref->getChildByName ("refchannelswitches"), nullptr);
}

TEST (AnalyserReferences, StoredStatesOfPresentAndAbsentAnalysers)
{
    Tap own ("instance-1"), b ("instance-2"), c ("instance-3");
    eq::AnalyzerList analysers;

    for (auto* t : { &own, &b, &c })
        analysers.addAnalyser (&t->analyser);

    juce::XmlElement saved ("parent");
    const auto cId = c.analyser.getIdText();
    {
        // Lives in a block of its own, so that nothing but the XML is left of it when the second
        // list is built.
        eq::AnalyserReferences references (own.analyser, analysers, "post");
        selectOnly (addReference (references, b.analyser), "side");
        selectOnly (addReference (references, c.analyser), "left");
        // The master and the two added references.
        ASSERT_EQ (references.getNumItems(), 3);
        references.addToXml (saved, 0);
    }

    // c is absent when the list is read again.
    analysers.removeAnalyser (&c.analyser);
    eq::AnalyserReferences restored (own.analyser, analysers, "post");
    restored.restoreFromXml (saved, 0, nullptr);

    // The master and the reference to b. The stored state of c creates no entry while its analyser
    // is away, but has to be kept for later.
    ASSERT_EQ (restored.getNumItems(), 2);
    auto* forB = restored.findReference (b.analyser);
    ASSERT_NE (forB, nullptr);
    EXPECT_EQ (switchesOf (forB), "00100");
    EXPECT_EQ (restored.findReference (c.analyser), nullptr);

    // The absent one's "ref" is written again unchanged.
    juce::XmlElement again ("parent");
    restored.addToXml (again, 0);
    const juce::XmlElement* storedC = nullptr;
    const juce::XmlElement* againC = nullptr;

    for (auto* r : saved.getFirstChildElement()->getChildIterator())
        if (r->getStringAttribute ("id") == cId)
            storedC = r;

    for (auto* r : again.getFirstChildElement()->getChildIterator())
        if (r->getStringAttribute ("id") == cId)
            againC = r;

    ASSERT_NE (storedC, nullptr);
    ASSERT_NE (againC, nullptr);
    // With false, the order of the attributes has to match as well, so the entry is compared as it
    // was written.
    EXPECT_TRUE (storedC->isEquivalentTo (againC, false));

    // When an analyser of that id joins, its reference comes with the stored switches.
    analysers.addAnalyser (&c.analyser);
    // The list takes up the joined analyser after messages have run, so the reference is looked up
    // after pumping.
    test::pumpMessages();
    auto* forC = restored.findReference (c.analyser);
    ASSERT_NE (forC, nullptr);
    EXPECT_EQ (forC->getAnalyser(), &c.analyser);
    // Left, as chosen in the first list. The setting has survived being stored, kept without an
    // analyser and applied on joining.
    EXPECT_EQ (switchesOf (forC), "00010");
}

TEST (AnalyserReferences, AStateStoredAsMasterGoesToTheMaster)
{
    Tap own ("instance-1"), other ("instance-2");
    eq::AnalyzerList analysers;
    analysers.addAnalyser (&own.analyser);
    // The other analyser is present here too, so its id in the stored state could be matched. The
    // checks below show that the master mark counts for more than the id.
    analysers.addAnalyser (&other.analyser);

    // A state copied from another instance: the master's "ref" carries that instance's id.
    juce::XmlElement saved ("parent");
    {
        // A separate list in which the other analyser stands alone, so that it is the master of
        // the state saved there.
        eq::AnalyzerList elsewhere;
        elsewhere.addAnalyser (&other.analyser);
        eq::AnalyserReferences theirs (other.analyser, elsewhere, "pre");
        selectOnly (*dynamic_cast<eq::StereoAnalyzerReference*> (theirs.getMasterReference()), "mid");
        theirs.addToXml (saved, 0);
    }

    eq::AnalyserReferences mine (own.analyser, analysers, "pre");
    mine.restoreFromXml (saved, 0, nullptr);
    // The channel comes from the copied state while the analyser stays the list's own, and no
    // second reference appears for the analyser whose id was stored.
    EXPECT_EQ (switchesOf (mine.getMasterReference()), "01000");
    EXPECT_EQ (mine.getMasterReference()->getAnalyser(), &own.analyser);
    EXPECT_EQ (mine.findReference (other.analyser), nullptr);
    EXPECT_EQ (mine.getNumItems(), 1);

    // A "ref" without "id" matches no analyser.
    juce::XmlElement noId ("parent");
    auto* element = noId.createNewChildElement ("preanalyserreferences");
    auto* ref = element->createNewChildElement ("ref");
    // Not marked as master either, so this entry can reach neither the master nor an analyser and
    // must add nothing.
    ref->setAttribute ("master", 0);
    mine.restoreFromXml (noId, 0, nullptr);
    EXPECT_EQ (mine.getNumItems(), 1);
}

TEST (AnalyserReferences, AltCopiesTheMastersSwitches)
{
    Tap own ("instance-1"), b ("instance-2"), c ("instance-3");
    eq::AnalyzerList analysers;

    for (auto* t : { &own, &b, &c })
        analysers.addAnalyser (&t->analyser);

    eq::AnalyserReferences references (own.analyser, analysers, "pre");
    auto& toB = addReference (references, b.analyser);
    auto& toC = addReference (references, c.analyser);
    auto& master = *dynamic_cast<eq::StereoAnalyzerReference*> (references.getMasterReference());

    // First without Alt, to show that a plain change of the master stays with the master.
    selectOnly (master, "left");
    test::pumpMessages();
    EXPECT_EQ (switchesOf (&toB), "00000");

    {
        gui::ScopedModifierKeys alt { juce::ModifierKeys (juce::ModifierKeys::altModifier) };
        selectOnly (master, "right");
        // Pumped inside the block, so the change is handled while Alt still counts as held.
        test::pumpMessages();
    }

    // Right has replaced left on the master, and the other references below take over the same
    // pattern.
    EXPECT_EQ (switchesOf (&master), "00001");
    EXPECT_EQ (switchesOf (&toB), "00001");
    EXPECT_EQ (switchesOf (&toC), "00001");

    // A change on another reference with Alt held copies nothing.
    {
        gui::ScopedModifierKeys alt { juce::ModifierKeys (juce::ModifierKeys::altModifier) };
        selectOnly (toB, "mid");
        test::pumpMessages();
    }

    EXPECT_EQ (switchesOf (&toC), "00001");
}

TEST (AnalyserReferences, RenamingAReferenceRenamesTheInstance)
{
    Tap own ("instance-1"), b ("instance-2");
    eq::AnalyzerList analysers;
    analysers.addAnalyser (&own.analyser);
    analysers.addAnalyser (&b.analyser);

    // Two lists see the same analyser: in this one b is an added reference, in the next it is the
    // master.
    eq::AnalyserReferences first (own.analyser, analysers, "pre");
    eq::AnalyserReferences second (b.analyser, analysers, "post");
    auto& fromFirst = addReference (first, b.analyser);
    auto& fromSecond = *second.getMasterReference();
    EXPECT_EQ (fromFirst.getName(), "instance-2");

    fromFirst.setName ("bass");
    // The new name reaches the shared naming object at once, with no message needed. The other
    // list's reference is checked after pumping.
    EXPECT_EQ (b.name.getName(), "bass");
    test::pumpMessages();
    EXPECT_EQ (fromSecond.getName(), "bass");

    // An id change of the analyser is followed.
    b.analyser.setNewId();
    test::pumpMessages();
    EXPECT_EQ (fromFirst.getAnalyserIdText(), b.analyser.getIdText());
}

TEST (AnalyserReferences, ListsByKeyAndInstanceNames)
{
    auto& pre = eq::getAnalyzerList ("pre");
    // The addresses are compared: the same key has to give the very same list, not an equal one.
    EXPECT_EQ (&eq::getAnalyzerList ("pre"), &pre);
    EXPECT_NE (&eq::getAnalyzerList ("post"), &pre);

    eq::zarnoviewSettings one, two;
    EXPECT_EQ (one.getName().getName(), "instance-1");
    // The default name does not count up; two settings made side by side both start as
    // "instance-1".
    EXPECT_EQ (two.getName().getName(), "instance-1");

    one.getName().setName ("keys");
    // Changed along with the name, so the round trip covers both the attribute and a parameter
    // stored as a child element.
    one.getSettings().getRangeParameter().setValue (100.0);
    juce::XmlElement parent ("parent");
    one.addToXml (parent, 0);
    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "zarnoviewsettings");
    EXPECT_EQ (element->getStringAttribute ("name"), "keys");
    EXPECT_NE (element->getChildByAttribute ("name", "range"), nullptr);

    // The second object still holds its defaults, so the values found afterwards can come from the
    // XML alone.
    two.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (two.getName().getName(), "keys");
    EXPECT_EQ (two.getSettings().getRangeParameter().getValue(), 100.0);
}
