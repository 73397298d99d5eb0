// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/LayoutStore.h"

#include <gtest/gtest.h>

using tarq::gui::LayoutStore;
using Change = LayoutStore::SlotChange;

namespace
{
    // Checks who owns a panel handed to LayoutStore and when it is destroyed. Each test moves a
    // component out of a Panel into the store and then asks the Panel's SafePointer, which stays
    // behind, whether the component still exists. The opener is passed as an address, and the same
    // address a second time means closing. The remaining cases are a null component, a component
    // deleted behind the store's back, one handed over twice, and the end of the store itself.
    struct Panel
    {
        Panel() : component (std::make_unique<juce::Component>()), watch (component.get()) {}

        bool isAlive() const  { return watch != nullptr; }

        std::unique_ptr<juce::Component> component;
        juce::Component::SafePointer<juce::Component> watch;
    };

    // Just the addresses count as opener identities. Both values are 0, so a comparison by value
    // would take the two openers for the same one.
    const int freezeButton = 0, settingsButton = 0;
}

TEST (LayoutStore, ASecondCallFromTheSameOpenerClosesThePanel)
{
    LayoutStore store;
    Panel first, second;

    EXPECT_EQ (store.showOrClose (std::move (first.component), &freezeButton, {}), Change::shown);
    EXPECT_EQ (store.getComponent(), first.watch.getComponent());
    EXPECT_EQ (store.getOwner(), &freezeButton);

    EXPECT_EQ (store.showOrClose (std::move (second.component), &freezeButton, {}), Change::closed);
    EXPECT_EQ (store.getComponent(), nullptr);
    EXPECT_EQ (store.getOwner(), nullptr);
    EXPECT_FALSE (first.isAlive());
    EXPECT_FALSE (second.isAlive());        // neither shown nor leaked
}

TEST (LayoutStore, ADifferentOpenerReplacesThePanel)
{
    LayoutStore store;
    Panel first, second;

    store.showOrClose (std::move (first.component), &freezeButton, {});
    store.setSlotName ("product");
    // Four insets of 10 equal BorderSize (10) below. The slot name belonged to the replaced panel
    // and must not carry over to the new one.
    EXPECT_EQ (store.showOrClose (std::move (second.component), &settingsButton, { 10, 10, 10, 10 }), Change::shown);

    EXPECT_FALSE (first.isAlive());
    EXPECT_EQ (store.getComponent(), second.watch.getComponent());
    EXPECT_EQ (store.getOwner(), &settingsButton);
    EXPECT_TRUE (store.getSlotName().isEmpty());
    EXPECT_TRUE (store.hasInsets());
    EXPECT_EQ (store.getInsets(), juce::BorderSize<int> (10));
}

TEST (LayoutStore, NoComponentClosesWhateverIsShown)
{
    LayoutStore store;
    Panel panel;

    store.showOrClose (std::move (panel.component), &freezeButton, {});
    // A null component closes the panel although the opener differs from the one that showed it.
    EXPECT_EQ (store.showOrClose (nullptr, &settingsButton, {}), Change::closed);
    EXPECT_FALSE (panel.isAlive());
    EXPECT_FALSE (store.hasInsets());

    EXPECT_EQ (store.showOrClose (nullptr, nullptr, {}), Change::closed);   // nothing shown: still fine
}

TEST (LayoutStore, AComponentDeletedElsewhereIsForgottenNotDeletedTwice)
{
    Panel panel;
    auto* raw = panel.component.get();

    {
        LayoutStore store;
        store.showOrClose (std::move (panel.component), &freezeButton, {});
        // The store still counts as owner here, so it has to notice the deletion; otherwise the
        // next show or its destructor would delete the panel again.
        delete raw;                         // the panel closed itself

        EXPECT_EQ (store.getComponent(), nullptr);
        Panel next;                         // the same opener shows again instead of toggling off
        EXPECT_EQ (store.showOrClose (std::move (next.component), &freezeButton, {}), Change::shown);
        EXPECT_TRUE (next.isAlive());
    }
}

TEST (LayoutStore, ShowingTheShownComponentAgainKeepsOneOwner)
{
    LayoutStore store;
    Panel panel;
    auto* raw = panel.component.get();

    store.showOrClose (std::move (panel.component), &freezeButton, {});
    // A second unique_ptr to a component the store already owns: one of the two has to let go
    // without deleting.
    EXPECT_EQ (store.showOrClose (std::unique_ptr<juce::Component> (raw), &settingsButton, {}), Change::shown);
    EXPECT_TRUE (panel.isAlive());
    EXPECT_EQ (store.getOwner(), &settingsButton);

    store.setComponent (std::unique_ptr<juce::Component> (raw));
    EXPECT_TRUE (panel.isAlive());
}

TEST (LayoutStore, OwnsItsComponentUntilItGoes)
{
    Panel panel;
    juce::Component backdrop;

    {
        LayoutStore store;
        store.showOrClose (std::move (panel.component), &freezeButton, {});
        // A JUCE parent does not own its children, and a deleted child takes itself off its
        // parent. That is why the backdrop ends up empty.
        backdrop.addAndMakeVisible (store.getComponent());
    }

    EXPECT_FALSE (panel.isAlive());
    EXPECT_EQ (backdrop.getNumChildComponents(), 0);
}
