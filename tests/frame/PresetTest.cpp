// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/frame/Preset.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using tarq::frame::Preset;

namespace
{
    // Replaces the whole text, so a file of the same name left by an earlier test has no effect on
    // the next one.
    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        auto f = tarq::test::getTestUserFolder().getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    // The parsed element is destroyed on return, so the preset has to hold its own copy of it. The
    // text must be well-formed XML, because the parse result is dereferenced.
    Preset presetOf (const char* xml)
    {
        auto e = juce::parseXML (xml);
        return Preset (*e);
    }
}

TEST (Preset, ReadsAFileAndTakesItsType)
{
    const auto f = writeFile ("warm.xml", "<preset type='Vrom' version='1.8' presetName='' name='Warm'><pad/></preset>");
    Preset p (f.getFullPathName());

    EXPECT_TRUE (p.getReadResult().wasOk());
    EXPECT_EQ (p.getTagName(), "preset");
    EXPECT_EQ (p.getPresetType(), "Vrom");
    EXPECT_EQ (p.getFile(), f.getFullPathName());
    EXPECT_EQ (p.getNumChildElements(), 1);
    EXPECT_EQ (p.getName(), "");  // an empty presetName still wins over name
}

// The five paths are an empty one, a relative one, malformed XML, a folder and a missing file.
// Callers get an element in each case, never a partly read one, so getReadResult() is what tells
// them of the failure.
TEST (Preset, UnreadableFilesGiveAnEmptyTmpElementAndSayWhy)
{
    const auto broken = writeFile ("broken.xml", "<preset><oops></preset>");

    for (auto path : { juce::String(), juce::String ("relative.xml"), broken.getFullPathName(),
                       tarq::test::getTestUserFolder().getFullPathName(),
                       tarq::test::getTestUserFolder().getChildFile ("missing.xml").getFullPathName() })
    {
        SCOPED_TRACE (path);
        Preset p (path);
        EXPECT_EQ (p.getTagName(), "tmp");
        EXPECT_EQ (p.getNumAttributes(), 0);
        EXPECT_EQ (p.getNumChildElements(), 0);
        EXPECT_TRUE (p.getReadResult().failed());
        EXPECT_EQ (p.getPresetType(), "");
    }
}

// setName() writes "name", while getName() prefers "presetName" and so still gives "Shown".
// Editing a label goes the same way as setName(); with neither attribute present the name is
// empty.
TEST (Preset, RenamingChangesNameButNotTheShownPresetName)
{
    auto withPresetName = presetOf ("<preset presetName='Shown' name='a'/>");
    withPresetName.setName ("b");
    EXPECT_EQ (withPresetName.getStringAttribute ("name"), "b");
    EXPECT_EQ (withPresetName.getName(), "Shown");

    auto plain = presetOf ("<x/>");
    EXPECT_EQ (plain.getName(), "");
    juce::Label label;
    label.setText ("Renamed", juce::dontSendNotification);
    plain.labelTextChanged (&label);
    EXPECT_EQ (plain.getName(), "Renamed");
}

TEST (Preset, NewProductPresetCarriesTypeAndVersion)
{
    // Widening the float 1.8f to double gives 1.7999999523162841797, not 1.8. The attribute keeps
    // these digits, the same ones that a product writes into its default file.
    Preset p ("Vrom", (double) 1.8f);
    EXPECT_EQ (p.getTagName(), "preset");
    EXPECT_EQ (p.getStringAttribute ("type"), "Vrom");
    EXPECT_EQ (p.getStringAttribute ("version"), "1.7999999523162841797");
    EXPECT_EQ (p.getPresetType(), "Vrom");
    EXPECT_EQ (p.getFile(), "");
}

// A copy takes over the XML content only. File and type belong to the preset that was read from
// disk, so both are empty in the copy.
TEST (Preset, CopiesHaveNoFileOrType)
{
    const auto f = writeFile ("copy.xml", "<preset type='Vrom' name='c'/>");
    Preset original (f.getFullPathName());
    Preset copy (original);

    EXPECT_EQ (copy.getStringAttribute ("name"), "c");
    EXPECT_EQ (copy.getFile(), "");
    EXPECT_EQ (copy.getPresetType(), "");
}

// Numbers may differ by a tiny amount: 0.1 and 0.1000000001 are 1e-10 apart and equal, 0.1 and
// 0.100000002 are 2e-9 apart and differ. In steps of 1e-9, 4.294967296 is 2 to the power of 32,
// which would wrap to 0 in 32 bits and wrongly equal the 0 beside it.
TEST (Preset, Equivalence)
{
    struct Case { const char* a; const char* b; bool equivalent; };

    for (auto c : {
             Case { "<p name='one' x='1'/>", "<p name='two' x='1'/>", true },               // top-level name
             Case { "<p><c name='one'/></p>", "<p><c name='two'/></p>", false },            // nested name counts
             Case { "<p><c id='1' refid='2'/></p>", "<p><c id='3' refid='4'/></p>", true }, // ids anywhere
             Case { "<p><c sourceid='1'/></p>", "<p><c sourceid='2'/></p>", false },
             Case { "<p a='1' b='2'/>", "<p b='2' a='1'/>", true },                         // attribute order
             Case { "<p/>", "<q/>", true },                                                 // tags
             Case { "<p v='0.1'/>", "<p v='0.1000000001'/>", true },
             Case { "<p v='0.1'/>", "<p v='0.100000002'/>", false },
             Case { "<p v='abc'/>", "<p v='abd'/>", false },
             Case { "<p v=''/>", "<p v='abc'/>", true },                                    // both read as 0
             Case { "<p v='abc'/>", "<p v=''/>", false },                                   // compared as texts
             Case { "<p><a/><b x='1'/></p>", "<p><b x='1'/><a/></p>", false },              // child order
             Case { "<p a='1'/>", "<p a='1' b='2'/>", false },
             Case { "<p a='1'/>", "<p b='1'/>", false },
             Case { "<p><a/></p>", "<p/>", false },
             // Large values are compared in 64 bits: no wrap-around makes different numbers equal.
             Case { "<p v='4.294967296'/>", "<p v='0'/>", false },
             Case { "<p v='123456789012'/>", "<p v='123456789012'/>", true },
             Case { "<p v='123456789012'/>", "<p v='123456789013'/>", false },
             Case { "<p v='1e30'/>", "<p v='1e30'/>", true },
             Case { "<p v='99999999999999999999999999999'/>", "<p v='99999999999999999999999999999'/>", true },
             Case { "<p v='99999999999999999999999999999'/>", "<p v='1'/>", false } })
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        auto a = presetOf (c.a);
        auto b = presetOf (c.b);
        // The argument's element is the first one of the comparison: its values decide whether
        // an attribute is compared as a number.
        EXPECT_EQ (b.isEquivalentTo (a), c.equivalent);
        // The operands stay in the same order as above, because the comparison is not symmetric:
        // empty against "abc" is equivalent, "abc" against empty is not.
        EXPECT_EQ (b.differsFrom (a), ! c.equivalent);
    }
}

// An element's own id and refid come before those of its children, and children are visited from
// last to first: c3 has an empty id and is skipped, c2 adds D, its refid A is already there, g
// adds E, and c1 comes last with C.
TEST (PresetIds, CollectsEachIdOnceInTreeOrder)
{
    auto e = juce::parseXML ("<p id='A' refid='B'><c1 id='C'/><c2 id='D' refid='A'><g refid='E'/></c2><c3 id=''/></p>");
    EXPECT_EQ (tarq::frame::collectIdsAndRefIds (*e), juce::StringArray ({ "A", "B", "D", "E", "C" }));
}

// Old and new ids are paired by index. B has no partner in the shorter list, so its attribute
// stays but becomes empty. "targetid" is left alone although it holds A, and an element without an
// id is not given one.
TEST (PresetIds, ReplaceIdsRewritesIdRefidAndSourceid)
{
    auto e = juce::parseXML ("<p id='A'><c refid='A' sourceid='B' targetid='A'/><d/></p>");
    tarq::frame::replaceIds (*e, { "A", "B" }, { "X" });

    EXPECT_EQ (e->getStringAttribute ("id"), "X");
    auto* c = e->getChildElement (0);
    EXPECT_EQ (c->getStringAttribute ("refid"), "X");
    EXPECT_TRUE (c->hasAttribute ("sourceid"));
    EXPECT_EQ (c->getStringAttribute ("sourceid"), "");
    EXPECT_EQ (c->getStringAttribute ("targetid"), "A");
    EXPECT_FALSE (e->getChildElement (1)->hasAttribute ("id"));
}

TEST (PresetIds, FreshIdsKeepReferencesConsistent)
{
    auto e = juce::parseXML ("<p id='aaaa'><c id='bbbb'/><link refid='bbbb' sourceid='aaaa'/></p>");
    // The old ids have to be collected before they are replaced. The list is kept afterwards to
    // show that the new id is not one of them, while refid and sourceid follow the elements they
    // pointed to.
    const auto before = tarq::frame::collectIdsAndRefIds (*e);
    tarq::frame::assignFreshIds (*e, before);

    const auto newP = e->getStringAttribute ("id");
    const auto newC = e->getChildElement (0)->getStringAttribute ("id");
    EXPECT_EQ (newP.length(), 32);
    EXPECT_NE (newP, newC);
    EXPECT_FALSE (before.contains (newP));
    EXPECT_EQ (e->getChildElement (1)->getStringAttribute ("refid"), newC);
    EXPECT_EQ (e->getChildElement (1)->getStringAttribute ("sourceid"), newP);
}
