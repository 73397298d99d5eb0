// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/LayoutSlotProvider.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::test::SyntheticInput;

namespace
{
    // A size of zero is meaningful: such a panel is stretched over the slot, while a sized one is
    // centred.
    std::unique_ptr<juce::Component> panel (int w = 0, int h = 0)
    {
        auto c = std::make_unique<juce::Label> ("panel", "panel");
        c->setSize (w, h);
        return c;
    }

    /** Lets the desktop's animator take its next step. */
    void step()  { test::pumpMessages (60); }

    // Only the addresses matter, as they tell the provider which opener asks. The values are equal
    // on purpose of no consequence.
    const int openerA = 0, openerB = 0;
}

TEST (LayoutSlotProvider, ShowInSlotOpensClosesAndReplaces)
{
    test::TestHost host (400, 300);
    auto& backdrop = host.getBackdrop();
    EXPECT_EQ (gui::LayoutSlotProvider::findFor (&host.productSlot), &host);

    // One opener twice: open, then close; the second panel is not shown.
    auto first = panel (100, 50);
    // Taken before the panel is moved away, since the owner is null afterwards. The pointer turns
    // null when the component is deleted, which is how the tests observe its lifetime.
    juce::Component::SafePointer<juce::Component> firstShown (first.get());
    host.showInSlot (std::move (first), &openerA);
    // The backdrop fades in through the animator, so its final alpha can be read only after a
    // step.
    step();
    EXPECT_EQ (host.layoutStore.getComponent(), firstShown.getComponent());
    EXPECT_TRUE (backdrop.isVisible());
    EXPECT_NEAR (backdrop.getAlpha(), gui::LayoutSlotProvider::ModalBackdrop::shownAlpha, 0.005f);

    auto ignored = panel();
    juce::Component::SafePointer<juce::Component> ignoredShown (ignored.get());
    host.showInSlot (std::move (ignored), &openerA);
    // The shown panel and the ignored one are both deleted within the call, whereas the backdrop
    // needs another step to fade and hide.
    EXPECT_EQ (firstShown, nullptr);
    EXPECT_EQ (ignoredShown, nullptr);
    EXPECT_EQ (host.layoutStore.getComponent(), nullptr);
    step();
    EXPECT_FALSE (backdrop.isVisible());

    // Another opener replaces the panel; the old one is deleted and the backdrop stays.
    auto a = panel();
    juce::Component::SafePointer<juce::Component> aShown (a.get());
    host.showInSlot (std::move (a), &openerA);
    auto b = panel();
    juce::Component::SafePointer<juce::Component> bShown (b.get());
    // No step lies between the two openings, so the replacement happens while the first is still
    // fading in.
    host.showInSlot (std::move (b), &openerB);
    step();
    EXPECT_EQ (aShown, nullptr);
    EXPECT_EQ (host.layoutStore.getComponent(), bShown.getComponent());
    EXPECT_TRUE (backdrop.isVisible());

    // A null component closes whatever is shown.
    host.showInSlot (nullptr, nullptr);
    step();
    EXPECT_EQ (bShown, nullptr);
    EXPECT_FALSE (backdrop.isVisible());
}

TEST (LayoutSlotProvider, LaysThePanelOutWithOrWithoutInsets)
{
    struct Case { const char* name; juce::BorderSize<int> insets; int w, h; juce::Rectangle<int> expected; };

    // With insets the panel's own size is ignored: 400 - 20 = 380 and 300 - 20 = 280. Without them
    // a sized panel is centred at (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125.
    for (auto c : { Case { "insets 10", juce::BorderSize<int> (10), 100, 50, { 10, 10, 380, 280 } },
                    Case { "sized, centred", {}, 100, 50, { 150, 125, 100, 50 } },
                    Case { "unsized, stretched", {}, 0, 0, { 0, 0, 400, 300 } } })
    {
        SCOPED_TRACE (c.name);
        test::TestHost host (400, 300);
        auto p = panel (c.w, c.h);
        // Ownership moves into the provider on the next line, so a plain pointer is kept to read
        // the bounds.
        auto* shown = p.get();
        host.showInSlot (std::move (p), &openerA, {}, c.insets);
        EXPECT_EQ (host.getBackdrop().getBounds(), host.getLocalBounds());
        EXPECT_EQ (shown->getBounds(), c.expected);
    }
}

TEST (LayoutSlotProvider, ANamedSlotPanelFollowsTheSlot)
{
    test::TestHost host (400, 300);
    // An unknown slot name shows nothing and leaves the store empty.
    host.showInNamedSlot (panel(), &openerA, "nowhere");
    EXPECT_EQ (host.layoutStore.getComponent(), nullptr);
    EXPECT_FALSE (host.hasSlot ("nowhere"));
    EXPECT_TRUE (host.hasSlot ("product"));

    host.showInNamedSlot (panel(), &openerA, "product", juce::BorderSize<int> (10));
    EXPECT_EQ (host.layoutStore.getSlotName(), "product");
    EXPECT_EQ (host.getBackdrop().getBounds(), host.productSlot.getBounds());

    host.setSize (500, 400);
    EXPECT_EQ (host.productSlot.getBounds(), juce::Rectangle<int> (0, 24, 500, 352));
    EXPECT_EQ (host.getBackdrop().getBounds(), host.productSlot.getBounds());
    // The slot leaves 24 pixels free above and below, so its height is 400 - 48 = 352. The panel's
    // bounds are relative to the backdrop and lose 10 on each side: 500 - 20 = 480 and 352 - 20 =
    // 332.
    EXPECT_EQ (host.layoutStore.getComponent()->getBounds(), juce::Rectangle<int> (10, 10, 480, 332));
}

TEST (LayoutSlotProvider, TheBackdropBlocksClicksBelowIt)
{
    test::TestHost host (400, 300);
    int clicks = 0;
    juce::TextButton below ("below");
    below.onClick = [&clicks] { ++clicks; };
    host.show (below, { 20, 40, 100, 30 });

    // Shows first that the button does answer a click, or the unchanged count below would prove
    // nothing.
    SyntheticInput::click (below);
    EXPECT_EQ (clicks, 1);

    // The panel is centred and covers x 175 to 225, while the button ends at 120. It is therefore
    // the backdrop that stops the second click, not the panel.
    host.showInNamedSlot (panel (50, 50), &openerA, "product");
    step();
    SyntheticInput::click (below);
    EXPECT_EQ (clicks, 1);
}

TEST (LayoutSlotProvider, AReopenedEditorShowsTheSamePanel)
{
    // Holds the panel and is declared first, so it outlives both providers that show it in turn.
    gui::LayoutStore store;
    juce::Component::SafePointer<juce::Component> shown;

    {
        test::TestHost first (400, 300);
        gui::LayoutSlotProvider provider (store, first);
        auto p = panel (120, 80);
        shown = p.get();
        provider.showInSlot (std::move (p), &openerA);
        // At the end of this block the provider and its backdrop are destroyed, but the panel must
        // stay alive in the store.
        EXPECT_EQ (shown->getParentComponent(), &provider.getBackdrop());
    }

    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (store.getComponent(), shown.getComponent());

    test::TestHost second (400, 300);
    gui::LayoutSlotProvider provider (store, second);
    // The new provider shows nothing by itself; this call takes the panel from the store and puts
    // it on the new backdrop.
    provider.restoreSlotContent();
    step();
    EXPECT_EQ (shown->getParentComponent(), &provider.getBackdrop());
    EXPECT_TRUE (provider.getBackdrop().isVisible());
    // The panel kept its size and is centred again: (400 - 120) / 2 = 140 and (300 - 80) / 2 =
    // 110.
    EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (140, 110, 120, 80));

    // Deleted from outside: the store forgets it and the backdrop hides.
    delete shown.getComponent();
    EXPECT_EQ (store.getComponent(), nullptr);
    // No step comes before this check: unlike an ordinary close, the deletion hides the backdrop
    // at once, without a fade.
    EXPECT_FALSE (provider.getBackdrop().isVisible());
}

TEST (LayoutSlotProvider, PictureOfADimmedSlotWithItsPanel)
{
    test::TestHost host (480, 320);
    juce::TextButton behind ("behind the backdrop");
    host.show (behind, { 20, 40, 200, 40 });
    auto p = std::make_unique<juce::TextButton> ("centred panel");
    p->setSize (160, 60);
    host.showInNamedSlot (std::move (p), &openerA, "product");
    step();
    // Only the saving is checked; the picture itself is there to be looked at and is compared with
    // nothing.
    EXPECT_TRUE (test::Snapshots::savePng (host, "slot-backdrop").existsAsFile());
}
