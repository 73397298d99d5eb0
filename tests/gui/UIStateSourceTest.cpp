// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/UIStateSource.h"

#include <gtest/gtest.h>

using namespace tarq::gui;

namespace
{
    /** Stands for the editor window: hands out a product's UI state. */
    struct StateHost : public juce::Component,
                       public UIStateSource
    {
        // The pointer leads into the state member, so it is valid no longer than this host.
        juce::XmlElement* getUIState() override  { return &state.getElement(); }
        UIState state;
    };

    /** A source without a state (no product). */
    struct EmptyHost : public juce::Component,
                       public UIStateSource
    {
        juce::XmlElement* getUIState() override  { return nullptr; }
    };

    // Searches the entries without creating one, unlike getStateFor, so a test can tell a missing
    // entry from one without attributes. Returns nullptr if no child has the id.
    juce::XmlElement* entryOf (StateHost& host, const juce::String& id)
    {
        for (auto* c : host.state.getElement().getChildIterator())
            if (c->getStringAttribute ("id") == id)
                return c;

        return nullptr;
    }
}

TEST (UIStateSource, AskingTwiceForAnIdGivesTheSameEntryOnce)
{
    StateHost host;

    auto* first = host.getStateFor ("browser");
    auto* second = host.getStateFor ("browser");
    // IDs are compared with their case, so "Browser" is a second entry. Three requests therefore
    // leave two children, the newer one at index 1.
    auto* other = host.getStateFor ("Browser");

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_NE (first, other);
    EXPECT_EQ (first->getTagName(), "state");
    EXPECT_EQ (first->getStringAttribute ("id"), "browser");
    EXPECT_EQ (host.state.getElement().getNumChildElements(), 2);
    EXPECT_EQ (host.state.getElement().getChildElement (1), other);

    EmptyHost empty;
    // A source without a state answers with nullptr, so callers of getStateFor have to allow for
    // it.
    EXPECT_EQ (empty.getStateFor ("browser"), nullptr);
}

TEST (UIStateSource, FindsTheNearestSourceAboveTheComponentOnly)
{
    StateHost outer, inner;
    juce::Component view;
    outer.addChildComponent (inner);
    inner.addChildComponent (view);

    EXPECT_EQ (UIStateSource::findFor (&view), &inner);
    // The search begins at the parent: inner is itself a source, yet the answer is outer. For
    // outer, which has no parent, nothing is found.
    EXPECT_EQ (UIStateSource::findFor (&inner), &outer);
    EXPECT_EQ (UIStateSource::findFor (&outer), nullptr);
    EXPECT_EQ (UIStateSource::findFor (nullptr), nullptr);
}

TEST (UIStateComponentManager, KeepsVisibilityOfSizedComponentsUnderTheirId)
{
    StateHost host;
    juce::Component pane;
    pane.setComponentID ("busPane");
    // Attached before the pane is placed, since being added below a source is what triggers the
    // restore.
    UIStateComponentManager manager (pane);
    host.addAndMakeVisible (pane);

    pane.setVisible (false);        // no size yet: nothing is written
    ASSERT_NE (entryOf (host, "busPane"), nullptr);     // the restore made the entry
    EXPECT_FALSE (entryOf (host, "busPane")->hasAttribute ("visible"));

    // From here the pane has an area, and the change to visible on the next line is the first one
    // that gets stored.
    pane.setSize (100, 40);
    pane.setVisible (true);
    EXPECT_EQ (entryOf (host, "busPane")->getStringAttribute ("visible"), "1");

    pane.setVisible (false);
    EXPECT_EQ (entryOf (host, "busPane")->getStringAttribute ("visible"), "0");

    // A width of 0 is enough to count as having no size, even with a height of 40. The pane
    // becomes visible below but the stored "0" stays, so a pane collapsed by a layout does not
    // overwrite the user's choice.
    pane.setSize (0, 40);
    pane.setVisible (true);
    EXPECT_EQ (entryOf (host, "busPane")->getStringAttribute ("visible"), "0");
}

TEST (UIStateComponentManager, RestoresTheStoredVisibilityOnceWhenPlacedBelowASource)
{
    StateHost host, otherHost;
    host.getStateFor ("browser")->setAttribute ("visible", 0);
    // Holds the opposite value, so that a second restore after the later move would make the
    // browser visible and be noticed.
    otherHost.getStateFor ("browser")->setAttribute ("visible", 1);

    juce::Component browser;
    browser.setComponentID ("browser");
    // Visible before it is placed, and addChildComponent does not change visibility, so being
    // hidden afterwards can come from the stored 0 alone.
    browser.setVisible (true);
    UIStateComponentManager manager (browser);

    host.addChildComponent (browser);
    EXPECT_TRUE (manager.hasRestored());
    EXPECT_FALSE (browser.isVisible());

    otherHost.addChildComponent (browser);      // later moves do not restore again
    EXPECT_FALSE (browser.isVisible());
}

TEST (UIStateComponentManager, AComponentWithoutIdNeitherWritesNorRestores)
{
    StateHost host;
    juce::Component anonymous;
    // Given a size, so that the missing ID is the reason nothing is stored and not an empty area.
    anonymous.setSize (10, 10);
    UIStateComponentManager manager (anonymous);

    host.addAndMakeVisible (anonymous);
    anonymous.setVisible (false);
    anonymous.setVisible (true);

    EXPECT_FALSE (manager.hasRestored());
    EXPECT_EQ (host.state.getElement().getNumChildElements(), 0);
}

TEST (UIStateComponentManager, OutlivesItsComponent)
{
    auto component = std::make_unique<juce::Component>();
    UIStateComponentManager manager (*component);
    // The manager is destroyed after its component, at the end of the scope. There is nothing to
    // compare: the test passes if that destructor no longer touches the component.
    component.reset();
}

TEST (UIState, TravelsWithPresetsAndStaysTheSameElement)
{
    UIState state;
    auto* root = &state.getElement();
    root->createNewChildElement ("state")->setAttribute ("id", "browser");

    juce::XmlElement preset ("preset");
    // The preset receives a copy, and the state keeps its own entries, as the count of 1 below
    // confirms.
    state.addCopyTo (preset);
    ASSERT_NE (preset.getChildByName ("uistate"), nullptr);
    EXPECT_EQ (preset.getChildByName ("uistate")->getNumChildElements(), 1);

    juce::XmlElement withoutState ("preset");
    // A preset that carries no state is reported with false and leaves the present entries
    // untouched.
    EXPECT_FALSE (state.restoreFrom (withoutState));
    EXPECT_EQ (root->getNumChildElements(), 1);

    juce::XmlElement loaded ("preset");
    // The tag differs in case from the "uistate" written by addCopyTo and must still be
    // recognised. The root keeps its own spelling after the restore.
    auto* stored = loaded.createNewChildElement ("UIState");
    stored->createNewChildElement ("state")->setAttribute ("id", "mixer");
    stored->createNewChildElement ("state")->setAttribute ("id", "pads");

    EXPECT_TRUE (state.restoreFrom (loaded));
    // The element must stay at the same address, because getUIState hands out pointers to it that
    // would dangle if it were replaced.
    EXPECT_EQ (&state.getElement(), root);
    EXPECT_EQ (root->getTagName(), "uistate");
    // The loaded entries replace the old ones and are not merged with them: "browser" is gone,
    // "mixer" and "pads" remain.
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getFirstChildElement()->getStringAttribute ("id"), "mixer");
}
