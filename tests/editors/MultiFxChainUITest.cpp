// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/MultiFxChainUI.h"

#include "EffectTestScene.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/editors/ModulationSourceListGUI.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::MultiFxChainUI;
using test::addEffect;
using test::effectNames;

namespace
{
    /** A chain with named effects shown in a chain view. */
    struct ChainScene
    {
        explicit ChainScene (const juce::StringArray& names = {}, juce::Rectangle<int> bounds = { 0, 0, 300, 300 })
        {
            fx::registerElementTypes();
            // Runs before the chain view is constructed, so the view finds the effect views
            // installed when it builds its rows.
            editors::installEffectViews();

            for (auto& n : names)
                addEffect (chain, n);

            view = std::make_unique<MultiFxChainUI> (chain);
            host.show (*view, bounds);
            test::pumpMessages();
        }

        // The order of these members counts. The view comes last and is destroyed first, ahead of
        // the chain it shows, and the scoped choices must follow the object they refer to.
        test::TestHost host { 600, 600 };
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scopedChoices { choices };
        fx::MultiFXChain chain { false };
        std::unique_ptr<MultiFxChainUI> view;
    };
}

TEST (MultiFxChainUI, LaysOutItsHeaderForEveryWidthTitleAndPresetList)
{
    using R = juce::Rectangle<int>;
    struct Case { const char* name; int width; const char* title; bool presets; R power, add, presetList, clear, titleButton; };

    // With presets shown, a title of "A" takes 40 pixels at the left: power and add move right by
    // 40 and the preset list shrinks from 228 to 188. With presets hidden, the title button fills
    // the list's place from x 48 to 276 instead, with or without text.
    for (auto c : { Case { "plain", 300, "", true, { 0, 0, 24, 24 }, { 24, 0, 24, 24 }, { 48, 0, 228, 24 }, { 276, 0, 24, 24 }, {} },
                    Case { "titled", 300, "A", true, { 40, 0, 24, 24 }, { 64, 0, 24, 24 }, { 88, 0, 188, 24 }, { 276, 0, 24, 24 }, { 0, 0, 40, 24 } },
                    Case { "no presets", 300, "", false, { 0, 0, 24, 24 }, { 24, 0, 24, 24 }, { 48, 0, 228, 24 }, { 276, 0, 24, 24 }, { 48, 0, 228, 24 } },
                    Case { "titled, no presets", 300, "B", false, { 0, 0, 24, 24 }, { 24, 0, 24, 24 }, { 48, 0, 228, 24 }, { 276, 0, 24, 24 }, { 48, 0, 228, 24 } } })
    {
        SCOPED_TRACE (c.name);
        ChainScene scene;
        auto& view = *scene.view;
        view.getTitleButton().setButtonText (c.title);
        view.getPresetList().setVisible (c.presets);
        view.setSize (c.width, 300);
        // The view already measures 300 by 300, and JUCE calls resized() only when the size
        // changes, so the new title and visibility need an explicit layout.
        view.resized();

        EXPECT_EQ (view.getPowerButton().getBounds(), c.power);
        EXPECT_EQ (view.getAddButton().getBounds(), c.add);
        EXPECT_EQ (view.getClearButton().getBounds(), c.clear);
        EXPECT_EQ (view.getTitleButton().getBounds(), c.titleButton);

        if (c.presets)
            EXPECT_EQ (view.getPresetList().getBounds(), c.presetList);

        // An empty chain offers no sources: the rows lie right under the header and fill the rest.
        EXPECT_EQ (view.getRowViewPort().getBounds(), R (0, 24, 300, 276));
        test::Snapshots::savePng (view, juce::String ("MultiFxChainUI-") + juce::String (c.name).replace (" ", "-").removeCharacters (","));
    }
}

TEST (MultiFxChainUI, ACollapsedStripIsOneTitleButtonThatOpensTheEffectMenu)
{
    ChainScene scene ({}, { 0, 0, 24, 200 });
    auto& title = scene.view->getTitleButton();
    // At a width of 24 there is no room for the header's buttons, and the title button covers the
    // whole strip. The click below at y 150 therefore hits it far beneath the usual header height.
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (0, 0, 24, 200));

    scene.choices.dismissMenu();
    test::SyntheticInput::click (*scene.view, { 12.0f, 150.0f });
    scene.choices.deliverPendingAnswers();

    ASSERT_EQ (scene.choices.getRequests().size(), 1u);
    EXPECT_EQ (scene.choices.getRequests()[0].kind, gui::ScriptedUserChoices::RequestKind::menu);
    EXPECT_EQ (scene.chain.getNumItems(), 0);
    EXPECT_FALSE (scene.host.history.canUndo());
}

TEST (MultiFxChainUI, ThePowerButtonSwitchesTheChainOutsideTheHistoryAndFollowsItsChanges)
{
    ChainScene scene ({ "A" });
    auto& power = scene.view->getPowerButton();
    EXPECT_TRUE (power.getToggleState());

    // A change made elsewhere (an undo, a preset) reaches the button through the chain.
    scene.chain.setPower (false);
    // The button follows by a change message, which arrives when the queue is pumped, not at the
    // moment setPower() returns.
    test::pumpMessages();
    EXPECT_FALSE (power.getToggleState());

    test::SyntheticInput::click (power);
    test::pumpMessages();
    EXPECT_TRUE (scene.chain.isPowered());
    EXPECT_TRUE (power.getToggleState());
    // Both the direct call and the click have switched the power by now, and neither left a step
    // to undo.
    EXPECT_FALSE (scene.host.history.canUndo());
}

TEST (MultiFxChainUI, AddFXAppendsTheChosenEffectSelectedInOneStepAndADismissedMenuLeavesNothing)
{
    ChainScene scene ({ "A", "B" });

    // A dismissed menu: no effect, no step, also when a transaction was begun meanwhile.
    scene.choices.dismissMenu();
    test::SyntheticInput::click (scene.view->getAddButton());
    // Delivering a dismissal is what ends the request; until then the menu counts as open and the
    // checks would prove nothing.
    scene.choices.deliverPendingAnswers();
    EXPECT_EQ (effectNames (scene.chain), "A B");
    EXPECT_FALSE (scene.host.history.canUndo());

    scene.choices.chooseItem ("Stereo Amp");
    test::SyntheticInput::click (scene.view->getAddButton());
    scene.choices.deliverPendingAnswers();
    test::pumpMessages();

    ASSERT_EQ (scene.chain.getNumItems(), 3);
    auto* added = scene.chain.getItem (2);
    EXPECT_EQ (dynamic_cast<fx::MultiFXChainElement*> (added)->getElementTypeName(), "Stereo Amp");
    EXPECT_EQ (scene.chain.getSelection().getNumSelected(), 1);
    // The new effect replaces any earlier selection: exactly one item is selected, and it is the
    // one appended at index 2.
    EXPECT_TRUE (scene.chain.getSelection().isSelected (added));
    EXPECT_EQ (scene.host.history.getUndoDescription(), "add FX");

    scene.host.history.undo();
    EXPECT_EQ (effectNames (scene.chain), "A B");
    // One undo has to use up the whole history, so adding and selecting the effect can't be two
    // separate steps.
    EXPECT_FALSE (scene.host.history.canUndo());
    EXPECT_TRUE (scene.choices.getProblems().isEmpty());
}

TEST (MultiFxChainUI, ClearListRemovesEveryRemovableEffectInOneStep)
{
    ChainScene scene ({ "A", "B", "C" });
    test::SyntheticInput::click (scene.view->getClearButton());
    test::pumpMessages();
    EXPECT_EQ (scene.chain.getNumItems(), 0);
    EXPECT_EQ (scene.host.history.getUndoDescription(), "clear list");

    scene.host.history.undo();
    // A single undo returns all three effects in their old order, so they were not removed in a
    // step each.
    EXPECT_EQ (effectNames (scene.chain), "A B C");
    EXPECT_FALSE (scene.host.history.canUndo());
}

TEST (MultiFxChainUI, ANestedViewFollowsItsRowsAndATopLevelOneKeepsItsHeightAndScrolls)
{
    ChainScene scene ({}, { 0, 0, 300, 100 });
    auto& view = *scene.view;
    // With -1 the view sets its own height from its content: the 100 pixels from the scene shrink
    // to the 24 of the bare header, and each effect adds another 24.
    view.setMaxHeight (-1);
    test::pumpMessages();
    EXPECT_EQ (view.getHeight(), 24);

    auto* a = addEffect (scene.chain, "A");
    test::pumpMessages();
    EXPECT_EQ (view.getHeight(), 48);
    EXPECT_EQ (view.getRowViewPort().getBounds(), juce::Rectangle<int> (0, 24, 300, 24));

    addEffect (scene.chain, "B");
    test::pumpMessages();
    EXPECT_EQ (view.getHeight(), 72);

    // The effect is deleted directly, not through the view, which must notice the loss and shrink
    // from 72 to 48.
    delete a;
    test::pumpMessages();
    EXPECT_EQ (view.getHeight(), 48);

    // Top level: the owner's height stays, the rows scroll.
    view.setMaxHeight (0);
    view.setSize (300, 100);

    for (auto n : { "C", "D", "E", "F", "G", "H" })
        addEffect (scene.chain, n);

    test::pumpMessages();
    EXPECT_EQ (view.getHeight(), 100);
    EXPECT_EQ (view.getRowViewPort().getHeight(), 76);
    ASSERT_NE (view.getRowViewPort().getContent(), nullptr);
    // B survived the deletion of A and six more follow, so seven rows make 168 pixels of content
    // in a viewport of 76, the owner's 100 less the 24 of the header.
    EXPECT_EQ (view.getRowViewPort().getContent()->getHeight(), 7 * 24);
}

TEST (MultiFxChainUI, DropsOutsideTheRowsMoveToTheEndOrCopyWithAltOrAskAfterARightButtonDrag)
{
    struct Case { const char* name; juce::ModifierKeys mods; const char* menuChoice; const char* expected; const char* other; const char* step; };

    for (auto c : { Case { "move", {}, nullptr, "A B X", "Y", "move" },
                    Case { "copy with Alt", juce::ModifierKeys::altModifier, nullptr, "A B X copy", "X Y", "copy" },
                    Case { "right-button drag, copy", juce::ModifierKeys::rightButtonModifier, "copy", "A B X copy", "X Y", "copy" },
                    Case { "right-button drag, move", juce::ModifierKeys::rightButtonModifier, "move", "A B X", "Y", "move" } })
    {
        SCOPED_TRACE (c.name);
        ChainScene scene ({ "A", "B" });
        fx::MultiFXChain other (false);
        // A registered type, so that it can be copied.
        auto* x = addEffect (other, fx::MultiFXChainElemtentManager::getInstance()->createByMenuIndex (1));
        x->setName ("X");
        addEffect (other, "Y");

        // The live keyboard state is set alongside the payload's own modifiers, so both agree on
        // Alt. The right button travels in the payload alone.
        gui::ScopedModifierKeys keys (c.mods.isAltDown() ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys());

        if (c.menuChoice != nullptr)
            scene.choices.chooseItem (juce::String (c.menuChoice));

        auto& payload = test::payloadOf (*x, &scene.host.history, c.mods);
        EXPECT_TRUE (scene.view->isInterestedInItems (payload));
        // The header and two rows end at y 72, so a drop at y 250 lands in the free space below
        // them.
        scene.view->itemsDropped (150, 250, payload);
        // After a right-button drag the move or copy waits for the menu's answer. The payload is
        // cleared afterwards, so it still holds the dragged effect when the answer comes.
        scene.choices.deliverPendingAnswers();
        payload.clear();

        EXPECT_EQ (effectNames (scene.chain), c.expected);
        EXPECT_EQ (effectNames (other), c.other);
        EXPECT_EQ (scene.host.history.getUndoDescription(), c.step);
        scene.host.history.undo();
        EXPECT_EQ (effectNames (scene.chain), "A B");
        EXPECT_EQ (effectNames (other), "X Y");
    }
}

TEST (MultiFxChainUI, ASubChainIsRefusedByItsOwnNestedChainViewAndTheDragStopsThere)
{
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier) })
    {
        ChainScene scene ({ "A" });
        auto* registry = fx::MultiFXChainElemtentManager::getInstance();
        auto* sub = static_cast<fx::MultiFXSubChain*> (addEffect (scene.chain, registry->createSubChain()));
        addEffect (sub->getNestedChain(), "N");
        MultiFxChainUI nested (sub->getNestedChain());
        // Placed to the right of the 300-pixel main view, so that a hit test at a point in the
        // nested view can't find the other one.
        scene.host.show (nested, { 310, 0, 200, 100 });
        test::pumpMessages();

        gui::ScopedModifierKeys keys (mods);
        auto& payload = test::payloadOf (*sub, &scene.host.history, mods);

        // The nested view holds the drag (the framework looks no further), without a highlight.
        EXPECT_TRUE (nested.isInterestedInItems (payload));
        // The point is in host coordinates. The nested view has one row ending at y 48, so y 90
        // meets the view itself and not a row.
        EXPECT_EQ (test::findDropTargetAt (scene.host, { 400, 90 }), &nested);
        nested.itemsDropped (50, 90, payload);

        // A row of the nested chain holds it too.
        auto* innerRow = nested.getRowViewPort().getContent()->getChildComponent (0);
        ASSERT_NE (innerRow, nullptr);
        // The row's centre is converted to host coordinates because the search for a drop target
        // starts from the host.
        const auto rowCentre = scene.host.getLocalPoint (innerRow, innerRow->getLocalBounds().getCentre());
        EXPECT_EQ (dynamic_cast<juce::Component*> (test::findDropTargetAt (scene.host, rowCentre)), innerRow);

        scene.choices.deliverPendingAnswers();
        payload.clear();
        EXPECT_EQ (effectNames (scene.chain), "A [N]");
        EXPECT_FALSE (scene.host.history.canUndo());
    }
}
