// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/SimpleParameter.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq;
using core::SimpleParameter;

// Checks how a parameter list finds, orders, stores and owns its parameters. Those added straight
// from new belong to the list, which deletes them when it goes; removing, replacing or clearing
// without deleting gives them back, and the list must also stop listening to them. Each entry has
// a key, by default the parameter's display name, and it moves along with the entry. Some tests
// change parameters after the list has gone to show that nothing still points back to it.
TEST (ParameterList, KeysDefaultToDisplayNamesAndALaterKeyWins)
{
    core::ParameterList list;
    auto* first = new SimpleParameter ("gain", 0, 1, 0);
    auto* second = new SimpleParameter ("gain", 0, 1, 0);
    auto* keyed = new SimpleParameter ("pan", -1, 1, 0);
    keyed->setDisplayText ("balance");

    test::ChangeCounter changes (list);
    list.addParameter (first);
    list.addParameter (second);
    // The explicit key replaces the default, so "p" finds this parameter and its display name
    // "balance" does not. Inserting at 0 moves the other two to 1 and 2.
    list.insertParameter (0, keyed, "p");
    // Three additions give one change, since messages sent before the queue runs are merged.
    EXPECT_EQ (changes.pumpAndCount(), 1);

    EXPECT_EQ (list.getNumParameters(), 3);
    // Both were added as "gain" and the later one answers to the key; the first can still be
    // reached by its index, 1.
    EXPECT_EQ (list.getParameter ("gain"), second);
    EXPECT_EQ (list.getParameter ("p"), keyed);
    EXPECT_EQ (list.getParameter ("balance"), nullptr);
    EXPECT_EQ (list.getKey (0), "p");
    EXPECT_EQ (list.getKey (1), "gain");
    EXPECT_EQ (list.getKey (2), "gain");
    EXPECT_EQ (list.getParameterDisplayName (0), "balance");
    EXPECT_EQ (list.getParameterDisplayName (3), "");
    EXPECT_EQ (list.getParameterAt (-1), nullptr);
    EXPECT_EQ (list.getAllParameters(), (juce::Array<core::Parameter*> { keyed, first, second }));
}

TEST (ParameterList, RemovingAndReplacingReleaseWithoutDeleting)
{
    // The unique_ptrs keep ownership while the list holds plain pointers, so both must have left
    // the list before it is destroyed, or they would be deleted twice.
    auto released = std::make_unique<SimpleParameter> ("a", 0, 1, 0);
    auto replaced = std::make_unique<SimpleParameter> ("b", 0, 1, 0);
    // Held by pointer so that the list can be destroyed in the middle of the test.
    auto owner = std::make_unique<core::ParameterList>();
    auto& list = *owner;
    list.addParameter (released.get());
    list.addParameter (replaced.get());

    // An unknown key is ignored, and no other entry is removed in its place.
    list.removeParameter ("nothing");
    EXPECT_EQ (list.getNumParameters(), 2);

    list.removeParameter ("a");
    EXPECT_EQ (list.getNumParameters(), 1);
    EXPECT_EQ (list.getParameter ("a"), nullptr);
    // "b" has moved from 1 to 0 and brought its key along; keys and parameters must stay in step.
    EXPECT_EQ (list.getKey (0), "b");

    auto* newcomer = new SimpleParameter ("c", 0, 1, 0);
    list.replaceParameter (0, newcomer);
    EXPECT_EQ (list.getParameterAt (0), newcomer);
    EXPECT_EQ (list.getParameter ("b"), nullptr);
    EXPECT_EQ (list.getParameter ("c"), newcomer);

    auto* appended = new SimpleParameter ("d", 0, 1, 0);
    // Only index 0 is in use, so 5 names nothing to replace and the parameter is appended at 1.
    list.replaceParameter (5, appended);
    EXPECT_EQ (list.indexOf (appended), 1);
    EXPECT_EQ (list.getKey (1), "d");

    // The released parameters may change after the list has gone.
    owner.reset();
    // These changes are delivered after the list's end. Had it stayed registered as a listener,
    // the pump below would call into a destroyed object.
    released->setValue (1);
    replaced->setValue (1);
    test::pumpMessages();
}

TEST (ParameterList, WritesItsParametersLastFirst)
{
    core::ParameterList list;
    list.setName ("fx");

    for (auto* name : { "p1", "p2", "p3" })
        list.addParameter (new SimpleParameter (name, 0, 1, 0.5));

    juce::XmlElement parent ("effect");
    list.addToXml (parent, 0);

    auto* element = parent.getChildByName ("parameters");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("name"), "fx");

    juce::StringArray order;

    for (auto* child : element->getChildIterator())
        order.add (child->getStringAttribute ("name"));

    // The children are in reverse order, so code that pairs them with parameters must go by name
    // and not by position.
    EXPECT_EQ (order, juce::StringArray ({ "p3", "p2", "p1" }));

    core::ParameterList unnamed;
    juce::XmlElement other ("effect");
    unnamed.addToXml (other, 0);
    // The attribute is written even when the list was given no name.
    EXPECT_TRUE (other.getFirstChildElement()->hasAttribute ("name"));
}

TEST (ParameterList, RestoresFromTheFirstElementNamedForIt)
{
    auto xml = juce::parseXML (R"(<effect>
                                    <parameters name="b"><parameter name="x" value="0.1"/></parameters>
                                    <parameters><parameter name="x" value="0.2"/></parameters>
                                    <parameters name="a"><parameter name="x" value="0.3"/></parameters>
                                  </effect>)");
    auto loose = juce::parseXML (R"(<effect><parameter name="x" value="0.4"/></effect>)");

    struct Case { const char* listName; const juce::XmlElement* xml; double expected; };

    // An element without a name fits any list, and the first fit wins: "a" passes over "b" and
    // takes the unnamed element with 0.2, never reaching its own with 0.3. "b" stops at the first
    // with 0.1. Without a parameters element, the children of the given element are read directly,
    // giving 0.4.
    for (auto& c : { Case { "a", xml.get(), 0.2 }, Case { "b", xml.get(), 0.1 }, Case { "a", loose.get(), 0.4 } })
    {
        SCOPED_TRACE (c.listName);
        core::ParameterList list;
        list.setName (c.listName);
        auto* x = new SimpleParameter ("x", 0, 1, 0.9);
        // Has no entry in the XML and must keep its 0.9, so restoring does not reset what it does
        // not find.
        auto* untouched = new SimpleParameter ("y", 0, 1, 0.9);
        list.addParameter (x);
        list.addParameter (untouched);

        list.restoreFromXml (*c.xml, 0, nullptr);
        EXPECT_EQ (x->getValue(), c.expected);
        EXPECT_EQ (untouched->getValue(), 0.9);
    }
}

TEST (ParameterList, ClearingWithoutDeletingLeavesOwnersTheirParameters)
{
    // Lives on the stack, so a list that deleted it would break the program; clearWithoutDeleting
    // has to run before the list ends.
    SimpleParameter member ("gain", 0, 1, 0);

    {
        core::ParameterList list;
        list.addParameter (&member);
        list.clearWithoutDeleting();
        EXPECT_EQ (list.getNumParameters(), 0);
        EXPECT_EQ (list.getParameter ("gain"), nullptr);
    }

    // The list stopped listening, so a change message after it has gone reaches nobody.
    member.setValue (1);
    test::pumpMessages();
    EXPECT_EQ (member.getValue(), 1);
}
