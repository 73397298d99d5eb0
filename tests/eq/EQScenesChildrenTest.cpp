// SPDX-License-Identifier: GPL-3.0-or-later
// References between EQ instances: the reference list of an instance, binding, names and
// colours, groups, stored references and their purge, the curve selection, the XML of references
// and lists, mix presets, and the instance's band colours and property rows.

#include "EqTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    /** An instance in a reference group of its own for the test, so that instances other tests
        leave behind never join. */
    std::unique_ptr<eq::EQScenes> makeInGroup (int group)
    {
        // The flags belong to a shared singleton, so they outlive this call. They are set before
        // the instance is built so that plans made during its construction already use them.
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
        auto e = std::make_unique<eq::EQScenes>();
        // The instance is built first and moved into the group afterwards. The tests here take
        // different numbers from 2 to 10, so a new test needs a number of its own.
        e->getReferenceGroupParameter().setValue (group);
        return e;
    }

    // Lets queued messages run. Group membership, bound names and band lists are checked after
    // this call, because reference lists take up such changes through the message loop and not
    // inside the setter.
    void settle()
    {
        test::pumpMessages (30);
    }

    // Gives one entry per reference in list order. An unresolved reference adds a nullptr and is
    // not skipped, so a comparison with an expected array checks order, length and binding at
    // once.
    juce::Array<eq::EQScenes*> resolvedInstances (eq::EQScenesChildren& list)
    {
        juce::Array<eq::EQScenes*> out;
        for (auto* r : list.getTypedItems())
            out.add (r->getEQScenes());
        return out;
    }

    // Compares by address, so an equal copy of the reference would not count. The views offer
    // access by index, hence the linear search.
    bool viewHolds (core::ListReadInterface& view, core::ListItem* item)
    {
        for (int i = 0; i < view.getNumItems(); ++i)
            if (view.getItem (i) == item)
                return true;
        return false;
    }
}

//==============================================================================
TEST (EQScenesChildren, ASingleInstanceHoldsItsOwnReference)
{
    auto a = makeInGroup (2);
    settle();
    auto& list = a->getChildren();
    // An assertion and not an expectation, because the item at index 0 is dereferenced right
    // after.
    ASSERT_EQ (list.getNumItems(), 1);

    auto* own = list.getTypedItem (0);
    EXPECT_EQ (own->getEQScenes(), a.get());
    EXPECT_EQ (own->getBoundName(), a->getName());
    EXPECT_EQ (own->getColour(), a->getColour());
    EXPECT_EQ (list.getFamilyReferences().getNumItems(), 1);
    EXPECT_TRUE (viewHolds (list.getFamilyReferences(), own));
    EXPECT_EQ (list.getChildReferences().getNumItems(), 0);
    EXPECT_EQ (list.getActiveScenes(), a.get());

    // With no curve selected the owner is the active instance, so its own scene supplies the one
    // active list. The address check shows that the list exposes the band itself and not a copy.
    auto& band = addSceneBand (a->getScene());
    ASSERT_EQ (list.getActiveBandLists().getNumLists(), 1);
    ASSERT_EQ (list.getActiveBandLists().getNumItems(), 1);
    EXPECT_EQ (list.getActiveBandLists().getItem (0), &band);

    // A new reference: both modes 1, only the output mid curve on.
    EXPECT_EQ (own->getCurveMode(), 1);
    EXPECT_EQ (own->getAnalyserMode(), 1);

    // The loop covers all curves so that a second one enabled by default would show up. Index 5 is
    // the one tied to "enabledmidpost" below.
    for (int i = 0; i < eq::EQScenesInstanceReference::numCurves; ++i)
        EXPECT_EQ (own->getCurve (i).getEnabledParameter()->getValue(), i == 5 ? 1.0 : 0.0) << i;

    EXPECT_EQ (own->getCurve (5).getEnabledParameter()->getName(), "enabledmidpost");
    EXPECT_EQ (own->getGraphClients().size(), 8);
    // The renderers must point at the analysers inside the instance's taps. Equal settings would
    // not be enough, since they would then draw some other signal.
    EXPECT_EQ (own->getOutputRenderer().getAnalyzer(), &a->getTaps().getOutputTap().getAnalyser());
    EXPECT_EQ (own->getInputRenderer().getAnalyzer(), &a->getTaps().getInputTap().getAnalyser());
}

TEST (EQScenesChildren, InstancesJoinGroupsLeaveThemAndGo)
{
    // Settled before the second instance exists, so that this list is already filled when the
    // newcomer arrives. Creating both first would lose the difference in order that is checked
    // below.
    auto a = makeInGroup (3);
    settle();
    auto b = makeInGroup (3);
    b->setName ("second");
    settle();

    // An existing list appends the newcomer; a fresh one holds its references newest first.
    EXPECT_EQ (resolvedInstances (a->getChildren()), (juce::Array<eq::EQScenes*> { a.get(), b.get() }));
    EXPECT_EQ (resolvedInstances (b->getChildren()), (juce::Array<eq::EQScenes*> { b.get(), a.get() }));
    // This pointer is used to the end of the test. The list must therefore keep the same reference
    // object while its instance leaves, returns and is destroyed.
    auto* toB = a->getChildren().findReferenceById (b->getId());
    ASSERT_NE (toB, nullptr);
    EXPECT_EQ (a->getChildren().findReferenceByName ("second"), toB);
    // The name lookup is case-sensitive.
    EXPECT_EQ (a->getChildren().findReferenceByName ("Second"), nullptr);

    // Renaming follows.
    b->setName ("drums");
    // A new name needs the message loop to reach the reference, whereas the colour changes below
    // are checked at once without settling.
    settle();
    EXPECT_EQ (toB->getBoundName(), "drums");

    // Setting a reference's colour colours the instance and every reference bound to it.
    const juce::Colour green (0xff10c040);
    toB->setColour (green);
    EXPECT_EQ (b->getColour(), green);
    // b's own list holds a different reference object bound to the same id, so the colour has to
    // travel from a's list through the instance to b's list, and on to the curves there.
    EXPECT_EQ (b->getChildren().findReferenceById (b->getId())->getColour(), green);
    EXPECT_EQ (b->getChildren().findReferenceById (b->getId())->getCurve (3).getColour(), green);

    // b leaves the group: a's reference stays, unresolved, and its colour still follows b.
    b->getReferenceGroupParameter().setValue (4);
    settle();
    ASSERT_EQ (a->getChildren().getNumItems(), 2);
    // The item count stays 2 because leaving the group clears the binding but does not remove the
    // reference. It drops out of the family view, though.
    EXPECT_EQ (toB->getEQScenes(), nullptr);
    EXPECT_FALSE (viewHolds (a->getChildren().getFamilyReferences(), toB));
    const juce::Colour red (0xffd02020);
    b->setColour (red);
    EXPECT_EQ (toB->getColour(), red);
    // The last known name stays on an unresolved reference, so a user can still tell what it stood
    // for.
    EXPECT_EQ (toB->getBoundName(), "drums");

    // b comes back and goes: the reference stays listed, unresolved, until purged in one step.
    b->getReferenceGroupParameter().setValue (3);
    settle();
    // The same object binds again because the id it keeps matches an instance in the group once
    // more.
    EXPECT_EQ (toB->getEQScenes(), b.get());

    // A curve selection whose last entry is gone falls back to the owner.
    auto& curves = a->getChildren().getCurveSelection();
    // The order matters: the entry added last decides the active instance, so b is active although
    // a's reference is selected too. The band lists, in contrast, take in both selected instances.
    curves.addToSelection (a->getChildren().findReferenceById (a->getId()));
    curves.addToSelection (toB);
    EXPECT_EQ (a->getChildren().getActiveScenes(), b.get());
    settle();
    EXPECT_EQ (a->getChildren().getActiveBandLists().getNumLists(), 2);

    // Destroys the instance while the selection still holds its reference. The reference belongs
    // to a's list, so toB stays valid and merely turns unresolved.
    b.reset();
    settle();
    ASSERT_EQ (a->getChildren().getNumItems(), 2);
    EXPECT_EQ (toB->getEQScenes(), nullptr);
    EXPECT_EQ (a->getChildren().getActiveScenes(), a.get());

    // The purge takes the history so that one undo can bring the reference back: the count goes
    // from 2 to 1 and returns to 2. The purge must also take the reference out of the curve
    // selection, which leaves a's own entry.
    core::TarqHistory history;
    history.beginNewTransaction ("purge items");
    a->getChildren().purgeUnresolved (&history);
    EXPECT_EQ (a->getChildren().getNumItems(), 1);
    EXPECT_EQ (curves.getNumSelected(), 1);
    history.undo();
    EXPECT_EQ (a->getChildren().getNumItems(), 2);
}

TEST (EQScenesChildren, ParentsMakeFamiliesAndChildren)
{
    auto parent = makeInGroup (5);
    auto child = makeInGroup (5);
    auto sibling = makeInGroup (5);
    // The relation is stored as the parent's id, on the child's side. The parent holds no list of
    // children and has to find them through its references.
    child->setParentId (parent->getId());
    sibling->setParentId (parent->getId());
    settle();
    // Updates both lists directly, so that the views are sorted by the new parent ids before they
    // are counted.
    parent->getChildren().updateReferences();
    child->getChildren().updateReferences();

    auto& ofParent = parent->getChildren();
    // The parent's family is itself and its two children, which makes 3. For a child it is itself
    // and its sibling, which makes 2: the parent is listed as a reference but is not part of that
    // view.
    EXPECT_EQ (ofParent.getChildReferences().getNumItems(), 2);
    EXPECT_EQ (ofParent.getFamilyReferences().getNumItems(), 3);

    auto& ofChild = child->getChildren();
    EXPECT_EQ (ofChild.getChildReferences().getNumItems(), 0);
    EXPECT_EQ (ofChild.getFamilyReferences().getNumItems(), 2);
    EXPECT_FALSE (viewHolds (ofChild.getFamilyReferences(), ofChild.findReferenceById (parent->getId())));
}

//==============================================================================
TEST (EQScenesChildren, ReferenceAndListXml)
{
    auto a = makeInGroup (6);
    auto b = makeInGroup (6);
    settle();
    auto& list = a->getChildren();
    auto* toB = list.findReferenceById (b->getId());
    ASSERT_NE (toB, nullptr);
    // These values differ from those of a new reference, which has curve mode 1 and only curve 5
    // enabled. A restore that fell back to defaults would therefore be noticed.
    toB->setCurveMode (0);
    toB->setMuted (true);
    toB->setSoloed (true);
    toB->getCurve (0).getEnabledParameter()->setValue (1.0);
    toB->getCurve (5).getEnabledParameter()->setValue (0.0);

    juce::XmlElement parent ("parent");
    list.addToXml (parent, 0);
    auto* listElement = parent.getChildByName ("eqsceneschildren");
    ASSERT_NE (listElement, nullptr);
    // Looked up by id, so the check does not depend on where in the list element this reference
    // was written.
    auto* element = listElement->getChildByAttribute ("id", b->getId().toString());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "eqscenesinstancereference");
    EXPECT_EQ (element->getStringAttribute ("type"), "eqscenesinstancereference");

    juce::StringArray names;
    for (auto* p : element->getChildWithTagNameIterator ("parameter"))
        names.add (p->getStringAttribute ("name"));

    // The curves are written from last to first. Curve 5, "enabledmidpost", therefore stands at
    // position 7 - 5 = 2.
    EXPECT_EQ (names, (juce::StringArray { "enabledsidepost", "enabledsidepre", "enabledmidpost", "enabledmidpre",
                                           "enabledrightpost", "enabledrightpre", "enabledleftpost", "enabledleftpre" }));

    for (auto* attribute : { "analyser", "curve", "soloed", "muted", "name", "id" })
        EXPECT_TRUE (element->hasAttribute (attribute)) << attribute;


    // Read back into a fresh list: id, modes, name, mute, solo and the curves.
    auto c = makeInGroup (7);
    settle();
    c->getChildren().restoreFromXml (parent, 0, nullptr);
    auto* copy = c->getChildren().findReferenceById (b->getId());
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getEQScenes(), nullptr);       // another group
    EXPECT_EQ (copy->getCurveMode(), 0);
    EXPECT_EQ (copy->getAnalyserMode(), 1);
    EXPECT_EQ (copy->getName(), b->getName());
    EXPECT_EQ (copy->getBoundName(), b->getName());
    EXPECT_TRUE (copy->isMuted());
    EXPECT_TRUE (copy->isSoloed());

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (copy->getCurve (i).getEnabledParameter()->getValue(), toB->getCurve (i).getEnabledParameter()->getValue()) << i;

    // The restored list replaced its references, then gained its own group's member c.
    EXPECT_EQ (c->getChildren().getNumItems(), 3);
    EXPECT_EQ (c->getChildren().getTypedItems().getLast()->getEQScenes(), c.get());

    // A list element that leaves out a member of the group gains it again at the end.
    listElement->removeChildElement (element, true);
    list.restoreFromXml (parent, 0, nullptr);
    ASSERT_EQ (list.getNumItems(), 2);
    EXPECT_EQ (list.getTypedItems().getLast()->getEQScenes(), b.get());

    // An element without "id" makes the all-zero id, which never resolves.
    juce::XmlElement bare ("eqscenesinstancereference");
    // The returned pointer owns the new item, which has not been added to the list.
    auto made = list.createItem (&bare);
    auto* reference = dynamic_cast<eq::EQScenesInstanceReference*> (made.get());
    ASSERT_NE (reference, nullptr);
    EXPECT_TRUE (reference->getId().isNull());
    EXPECT_EQ (reference->getEQScenes(), nullptr);
    // An unresolved reference has no instance to describe, so there is no state element, and
    // callers must expect null.
    EXPECT_EQ (reference->getStateXml(), nullptr);
    EXPECT_EQ (list.createItem (nullptr), nullptr);
}

//==============================================================================
TEST (EQScenesChildren, MixPresets)
{
    auto a = makeInGroup (8);
    auto b = makeInGroup (8);
    auto gone = makeInGroup (8);
    // Settling before the reset lets the list take up a reference to the third instance. The reset
    // then leaves that reference unresolved, which gives the preset an entry without an instance.
    settle();
    gone.reset();
    settle();

    auto& list = a->getChildren();
    ASSERT_EQ (list.getNumItems(), 3);
    // Two different gains, so that a state applied to the wrong instance shows.
    a->getScene().getGainParameter().setValue (2.0);
    b->getScene().getGainParameter().setValue (3.0);

    auto preset = list.createPreset (&list.getMixPresets(), 1);
    ASSERT_NE (preset, nullptr);
    ASSERT_EQ (preset->getNumChildElements(), 3);

    // One "state" per reference, last first.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (preset->getChildElement (i)->getStringAttribute ("id"), list.getTypedItem (2 - i)->getId().toString()) << i;

    // The pointers returned here lead into the preset, so they are valid while it lives, and
    // changes made through them change the preset itself.
    auto stateOf = [&] (const juce::Uuid& id) -> juce::XmlElement*
    {
        for (auto* child : preset->getChildIterator())
            if (child->getStringAttribute ("id") == id.toString())
                return child;
        return nullptr;
    };

    auto* stateOfA = stateOf (a->getId());
    auto* stateOfB = stateOf (b->getId());
    ASSERT_NE (stateOfA, nullptr);
    ASSERT_NE (stateOfB, nullptr);
    EXPECT_EQ (stateOfA->getStringAttribute ("name"), a->getName());
    ASSERT_EQ (stateOfA->getNumChildElements(), 1);
    EXPECT_EQ (stateOfA->getFirstChildElement()->getTagName(), "state");

    for (auto* child : preset->getChildIterator())
    {
        if (child != stateOfA && child != stateOfB)
        {
            EXPECT_EQ (child->getNumChildElements(), 0);     // the unresolved reference: bare
        }
    }

    // Passes the same preset object on each call, so attributes edited between two calls take
    // effect in the next recall. The null pointer means that nothing is recorded for undo.
    auto recall = [&] { list.presetChanged (&list.getMixPresets(), *preset, nullptr, 1); };

    // With a reference selected only its instance changes.
    a->getScene().getGainParameter().setValue (0.0);
    b->getScene().getGainParameter().setValue (0.0);
    // This is the list's own selection, separate from the curve selection that decides the active
    // instance.
    list.getSelection().selectOnly (list.findReferenceById (a->getId()));
    recall();
    EXPECT_EQ (a->getScene().getGainParameter().getValue(), 2.0);
    EXPECT_EQ (b->getScene().getGainParameter().getValue(), 0.0);

    // With none selected every match changes; a locked instance stays.
    list.getSelection().deselectAll();
    // b's gain is still 0 from the step before. If the lock did not hold, the recall would raise
    // it to 3.
    a->getScene().getGainParameter().setValue (0.0);
    b->getLockParameter().setValue (1.0);
    recall();
    EXPECT_EQ (a->getScene().getGainParameter().getValue(), 2.0);
    EXPECT_EQ (b->getScene().getGainParameter().getValue(), 0.0);
    b->getLockParameter().setValue (0.0);

    // Found by name when the id matches nothing; stored states that match nothing are ignored.
    stateOfB->setAttribute ("id", juce::Uuid().toString());
    stateOfA->setAttribute ("id", "not an id");
    stateOfA->setAttribute ("name", "nobody");
    a->getScene().getGainParameter().setValue (0.0);
    recall();
    EXPECT_EQ (b->getScene().getGainParameter().getValue(), 3.0);
    EXPECT_EQ (a->getScene().getGainParameter().getValue(), 0.0);
}

TEST (EQScenesChildren, AMixPresetFileRestoresTheSoundBitForBit)
{
    // Each call prepares the instance anew and feeds noise from a fixed seed, so two renders
    // differ only if the instance's settings do. The 4096 frames make 16 whole blocks of 256.
    auto render = [] (eq::EQScenes& e)
    {
        e.prepareToPlay (48000.0, 256);
        juce::Random random (8);
        SSE2Buffer frames (4096);
        for (int i = 0; i < frames.getSize(); ++i)
            frames[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

        for (int start = 0; start < frames.getSize(); start += 256)
        {
            SSE2Buffer block (256);
            std::copy (frames.getFrames() + start, frames.getFrames() + start + 256, block.getFrames());
            e.processStereoBlock (block);
            std::copy (block.getFrames(), block.getFrames() + 256, frames.getFrames() + start);
        }

        return frames;
    };

    auto a = makeInGroup (9);
    auto b = makeInGroup (9);
    b->getScene().setComputeOnCallingThread (true);
    settle();
    auto& band = addSceneBand (b->getScene());
    setBand (band, eq::peak, 1000.0, 6.0);
    const auto before = render (*b);

    // The preset is saved from a's list although b is the instance that gets rendered, because a
    // mix preset covers the instances a refers to.
    auto& presets = a->getChildren().getMixPresets();
    const auto file = test::getTestUserFolder().getChildFile ("mixpreset-roundtrip.xml");
    ASSERT_NE (presets.savePreset (file), nullptr);

    // Moves the band well away from the saved state, so the restore has something to undo. The
    // band reference is not used after this, as the restore may rebuild the scene's bands.
    setBand (band, eq::peak, 3000.0, -4.0);
    auto read = presets.readPresetFile (file);
    ASSERT_NE (read, nullptr);
    core::TarqHistory history;
    history.beginNewTransaction ("change preset");
    presets.setCurrentPreset (std::move (read), &history, 1);
    ASSERT_EQ (b->getScene().getNumItems(), 1);

    const auto after = render (*b);

    // Exact comparison: a stored value that lost digits on its way through the file would shift
    // the filter and show up here.
    for (int i = 0; i < before.getSize(); ++i)
        ASSERT_TRUE (before[i].left == after[i].left && before[i].right == after[i].right) << i;

    file.deleteFile();
}

//==============================================================================
TEST (EQScenesChildren, TheInstanceFollowsTheSelectedReference)
{
    auto a = makeInGroup (10);
    auto b = makeInGroup (10);
    settle();

    // While no other instance's reference is selected, the band's index picks a channel colour: 2
    // gives colour 2, and -1 gives colour 4. Selecting b's reference below switches b's bands to
    // b's own colour.
    EXPECT_EQ (a->getBandColour (-1, a.get()), eq::ChannelSwitches::getChannelColourByIndex (4));
    EXPECT_EQ (a->getBandColour (2, b.get()), eq::ChannelSwitches::getChannelColourByIndex (2));
    EXPECT_EQ (a->getShownInstance(), a.get());

    a->getChildren().getSelection().selectOnly (a->getChildren().findReferenceById (b->getId()));
    EXPECT_EQ (a->getBandColour (2, b.get()), b->getColour());
    EXPECT_EQ (a->getShownInstance(), b.get());

    // The array takes ownership of the components it is given and deletes them at the end of the
    // test.
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (a->getPropertyComponents());
    EXPECT_GE (rows.size(), 15);
}
