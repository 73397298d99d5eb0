// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/SplitChainUI.h"
#include "Tarqlib/editors/SubChainUI.h"

#include "EffectTestScene.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::MultiFxChainUI;
using editors::SplitChainUI;
using editors::SubChainUI;
using test::addEffect;
using test::effectNames;
using R = juce::Rectangle<int>;

namespace
{
    /** An outer chain "A", a sub-chain and a split chain, shown in a chain view whose rows come
        from the installed makers. */
    struct NestedScene
    {
        // Both set-up calls come before any element is made and before open() builds a view,
        // because the casts in rowOf() depend on the installed makers having chosen the row types.
        NestedScene()
        {
            fx::registerElementTypes();
            editors::installEffectViews();
            addEffect (chain, "A");
            // The chain receives the new element and the scene keeps a plain pointer to it, as it
            // does for split below. The cast relies on createSubChain() making a MultiFXSubChain.
            sub = static_cast<fx::MultiFXSubChain*> (addEffect (chain, fx::MultiFXChainElemtentManager::getInstance()->createSubChain()));
            split = static_cast<fx::SplitChain*> (addEffect (chain, std::make_unique<fx::SplitChain>()));
        }

        // Kept apart from the constructor so that a test can fill the nested chains first and the
        // view is then built over the finished content. The pump lets pending messages arrive
        // before positions are read.
        void open()
        {
            view = std::make_unique<MultiFxChainUI> (chain);
            host.show (*view, { 0, 0, 400, 600 });
            test::pumpMessages();
        }

        // Looks through the direct children of the outer view's content and matches both the row
        // type and the effect it shows. A row of another type gives nullptr just as a missing one
        // does, so callers assert on the result. It needs open() first, since view is null until
        // then.
        template <class Row>
        Row* rowOf (fx::MultiFXChainElement* e)
        {
            auto* content = view->getRowViewPort().getContent();

            for (int i = 0; i < content->getNumChildComponents(); ++i)
                if (auto* r = dynamic_cast<Row*> (content->getChildComponent (i)); r != nullptr && r->getEffect() == e)
                    return r;

            return nullptr;
        }

        // The order of these members matters, as they are destroyed from the bottom up: the view
        // goes first, while the chain it shows and the host it sits in still exist.
        test::TestHost host { 700, 700 };
        gui::ScriptedUserChoices choices;
        // Declared after choices because it refers to it, so the scope ends before the object it
        // points to does.
        gui::ScopedUserChoices scopedChoices { choices };
        fx::MultiFXChain chain { false };
        fx::MultiFXSubChain* sub = nullptr;
        fx::SplitChain* split = nullptr;
        std::unique_ptr<MultiFxChainUI> view;
    };
}

TEST (SubChainUI, GrowsAndShrinksWithItsInnerChain)
{
    NestedScene scene;
    SubChainUI row (*scene.sub);
    // The row is given a height of 24 but sets its own: 24 for its header plus 24 for the title
    // strip of the empty nested view make 48.
    scene.host.show (row, { 0, 0, 300, 24 });
    test::pumpMessages();

    EXPECT_EQ (row.getHeight(), 48);
    // The nested view starts below the header and is indented by 24. Its width is 300 less 24 at
    // the left and 48 at the right, which is 228.
    EXPECT_EQ (row.getNestedView().getBounds(), R (24, 24, 228, 24));

    // One inner row adds 24 to the nested view (24 to 48), and the outer row follows by the same
    // amount (48 to 72).
    auto* inner = addEffect (scene.sub->getNestedChain(), "N");
    test::pumpMessages();
    EXPECT_EQ (row.getNestedView().getHeight(), 48);
    EXPECT_EQ (row.getHeight(), 72);

    // The element is deleted directly and not taken out through the chain, so the row has to
    // follow a change that begins in the element's own destruction.
    delete inner;
    test::pumpMessages();
    EXPECT_EQ (row.getNestedView().getHeight(), 24);
    EXPECT_EQ (row.getHeight(), 48);
}

TEST (SplitChainUI, LaysOutSolosKnobAndLanesWithTheNameEndingBeforeThem)
{
    NestedScene scene;
    addEffect (scene.split->getBranchA(), "L1");
    addEffect (scene.split->getBranchA(), "L2");
    addEffect (scene.split->getBranchB(), "R1");
    SplitChainUI row (*scene.split);
    scene.host.show (row, { 0, 0, 300, 24 });
    test::pumpMessages();

    // The controls are packed from the right edge of the 300 pixels: delete at 276, the two move
    // buttons sharing the column at 252 as halves of 12, the knob at 228, then the solos at 204
    // and 180. The name gets the rest, from 24 to 180, which is 156.
    const std::vector<std::pair<juce::Component*, R>> expected {
        { &row.getSoloA(), { 180, 0, 24, 24 } },
        { &row.getSoloB(), { 204, 0, 24, 24 } },
        { &row.getTypeKnob(), { 228, 0, 24, 24 } },
        { &row.getMoveUpButton(), { 252, 0, 24, 12 } },
        { &row.getMoveDownButton(), { 252, 12, 24, 12 } },
        { &row.getDeleteButton(), { 276, 0, 24, 24 } },
        { row.getNameLabel(), { 24, 0, 156, 24 } },
    };

    for (auto& [component, bounds] : expected)
    {
        SCOPED_TRACE (component->getComponentID().toStdString());
        EXPECT_EQ (component->getBounds(), bounds);
    }

    // A lane is a title strip of 24 plus 24 for an effect: 72 for the two in A and 48 for the one
    // in B. Lane B therefore starts at 24 + 72 = 96, and the row ends at 96 + 48 = 144.
    const auto hA = row.getLaneA().getHeight();
    const auto hB = row.getLaneB().getHeight();
    EXPECT_EQ (hA, 24 + 2 * 24);
    EXPECT_EQ (hB, 24 + 24);
    EXPECT_EQ (row.getLaneA().getBounds(), R (24, 24, 228, hA));
    EXPECT_EQ (row.getLaneB().getBounds(), R (24, 24 + hA, 228, hB));
    EXPECT_EQ (row.getHeight(), 24 + hA + hB);
    EXPECT_EQ (row.getLaneA().getTitleButton().getButtonText(), "A");
    EXPECT_EQ (row.getLaneB().getTitleButton().getButtonText(), "B");
}

TEST (SplitChainUI, SoloASwitchesLaneAInTheBranchSetOutsideTheHistory)
{
    NestedScene scene;
    SplitChainUI row (*scene.split);
    scene.host.show (row, { 0, 0, 300, 24 });
    test::pumpMessages();

    test::SyntheticInput::click (row.getSoloA());
    test::pumpMessages();
    EXPECT_TRUE (scene.split->getBranchA().isSoloed());
    EXPECT_FALSE (scene.split->getBranchB().isAudible());
    // The button has to show the state of the branch and keep its place when lit. The history
    // stays empty, so a solo cannot be undone; the second click below is the way back.
    EXPECT_TRUE (row.getSoloA().getToggleState());
    EXPECT_EQ (row.getSoloA().getBounds(), R (180, 0, 24, 24));
    EXPECT_FALSE (scene.host.history.canUndo());

    test::SyntheticInput::click (row.getSoloA());
    test::pumpMessages();
    EXPECT_FALSE (scene.split->getBranchA().isSoloed());
    EXPECT_TRUE (scene.split->getBranchB().isAudible());
}

TEST (NestedChainRows, PressesInsideANestedViewNeverSelectOrDragTheOuterRow)
{
    NestedScene scene;
    addEffect (scene.sub->getNestedChain(), "N");
    addEffect (scene.split->getBranchA(), "L");
    addEffect (scene.split->getBranchB(), "R");
    scene.open();

    auto* subRow = scene.rowOf<SubChainUI> (scene.sub);
    auto* splitRow = scene.rowOf<SplitChainUI> (scene.split);
    ASSERT_NE (subRow, nullptr);
    ASSERT_NE (splitRow, nullptr);

    // The braced list compiles because the three getters return the same view type, so one loop
    // can put the sub-chain's view and both lanes through the same presses.
    for (auto* nested : { &subRow->getNestedView(), &splitRow->getLaneA(), &splitRow->getLaneB() })
    {
        // Every pass starts from an empty outer selection, so a failure belongs to the nested view
        // under test and not to the one before.
        scene.chain.getSelection().deselectAll();

        // A click and a drag on the nested view's own controls and on one of its rows.
        auto* innerRow = nested->getRowViewPort().getContent()->getChildComponent (0);
        ASSERT_NE (innerRow, nullptr);
        test::SyntheticInput::click (nested->getPowerButton());
        test::SyntheticInput::dragFromTo (nested->getAddButton(), { 12.0f, 12.0f }, { 12.0f, 60.0f });
        test::SyntheticInput::click (*innerRow, { 100.0f, 12.0f });
        test::pumpMessages();
        // Delivers the answer to whatever the presses have asked, so that no open question reaches
        // the next pass.
        scene.choices.deliverPendingAnswers();
        // This counts the outer chain's selection. What the click selects inside the nested chain
        // is not part of the check.
        EXPECT_EQ (scene.chain.getSelection().getNumSelected(), 0);
        EXPECT_FALSE (scene.host.isDragAndDropActive());
    }

    // A press on the row's own header still selects it.
    test::SyntheticInput::click (*splitRow, { 100.0f, 12.0f });
    // The counterpart to the zero counts above: it shows that a synthetic click can select an
    // outer row, without which those checks would prove little.
    test::pumpMessages();
    EXPECT_TRUE (scene.chain.getSelection().isSelected (scene.split));
}

TEST (NestedChainRows, AnEffectDropsIntoTheNestedChainAndTheSubChainIsRefusedThere)
{
    NestedScene scene;
    auto* n1 = addEffect (scene.sub->getNestedChain(), "N1");
    addEffect (scene.sub->getNestedChain(), "N2");
    scene.open();
    auto* subRow = scene.rowOf<SubChainUI> (scene.sub);
    ASSERT_NE (subRow, nullptr);
    auto& nested = subRow->getNestedView();
    auto* content = nested.getRowViewPort().getContent();
    ASSERT_EQ (content->getNumChildComponents(), 2);

    // The nested chain's last row, as the framework finds it under the pointer.
    juce::Component* lastRow = nullptr;

    // The row is found by its effect's name, so the test does not rely on the order of the child
    // components.
    for (int i = 0; i < content->getNumChildComponents(); ++i)
        if (auto* r = dynamic_cast<editors::MultiFXChainElemtGUI*> (content->getChildComponent (i)); r != nullptr && r->getEffect()->getName() == "N2")
            lastRow = r;

    ASSERT_NE (lastRow, nullptr);
    // Four pixels above the row's bottom edge, converted to host coordinates because the target
    // lookup below searches from the host.
    const auto lowerHalf = scene.host.getLocalPoint (lastRow, juce::Point<int> (100, lastRow->getHeight() - 4));

    // The sub-chain onto its own nested view or a row inside it: held there, nothing happens.
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier) })
    {
        // The modifier is set both as the live key state and in the payload, so the two agree
        // wherever the drop code reads it.
        gui::ScopedModifierKeys keys (mods);
        auto& payload = test::payloadOf (*scene.sub, &scene.host.history, mods);

        // Two places are tried: the lower part of row N2, and a point 12 pixels down in the nested
        // view, which lies in its title strip above the rows.
        for (auto at : { lowerHalf, scene.host.getLocalPoint (&nested, juce::Point<int> (10, 12)) })
        {
            auto* target = test::findDropTargetAt (scene.host, at);
            ASSERT_NE (target, nullptr);
            auto* grandvo = dynamic_cast<gui::GrandvoDragAndDropTarget*> (target);
            ASSERT_NE (grandvo, nullptr);
            // itemsDropped() takes a point local to the target's owner. The owner depends on which
            // component was found, so the host point is converted for each place.
            auto* owner = grandvo->getOwner();
            const auto local = owner->getLocalPoint (&scene.host, at);
            grandvo->itemsDropped (local.x, local.y, payload);
        }

        scene.choices.deliverPendingAnswers();
        payload.clear();
        // In this notation the brackets hold the sub-chain's effects and the braces hold the split
        // chain's two lanes, here both empty. A refused drop must also leave no undo step.
        EXPECT_EQ (effectNames (scene.chain), "A [N1 N2] { | }");
        EXPECT_FALSE (scene.host.history.canUndo());
    }

    // An outer effect onto the lower half of the nested chain's last row lands after it.
    auto* a = dynamic_cast<fx::MultiFXChainElement*> (scene.chain.getItem (0));
    auto& payload = test::payloadOf (*a, &scene.host.history);
    auto* target = dynamic_cast<gui::GrandvoDragAndDropTarget*> (test::findDropTargetAt (scene.host, lowerHalf));
    ASSERT_NE (target, nullptr);
    // The row itself is the target here, not the nested view around it, and the point in its lower
    // half puts the effect after N2.
    EXPECT_EQ (target->getOwner(), lastRow);
    const auto local = lastRow->getLocalPoint (&scene.host, lowerHalf);
    target->itemsDropped (local.x, local.y, payload);
    payload.clear();
    test::pumpMessages();

    EXPECT_EQ (effectNames (scene.chain), "[N1 N2 A] { | }");
    EXPECT_EQ (scene.host.history.getUndoDescription(), "move item");
    // A left one chain and entered another, yet a single undo puts both back.
    scene.host.history.undo();
    EXPECT_EQ (effectNames (scene.chain), "A [N1 N2] { | }");
    juce::ignoreUnused (n1);
}

TEST (NestedChainRows, ASnapshotOfASubChainWithTwoEffectsAndASplitChainWithBothLanes)
{
    NestedScene scene;
    addEffect (scene.sub->getNestedChain(), "Inner 1");
    addEffect (scene.sub->getNestedChain(), "Inner 2");
    addEffect (scene.split->getBranchA(), "Left");
    addEffect (scene.split->getBranchB(), "Right");
    scene.open();

    auto* subRow = scene.rowOf<SubChainUI> (scene.sub);
    auto* splitRow = scene.rowOf<SplitChainUI> (scene.split);
    ASSERT_NE (subRow, nullptr);
    ASSERT_NE (splitRow, nullptr);
    // The sub-chain row is its header, the nested title strip and two effects: 24 + 24 + 48 = 96.
    // The split row is its header and two lanes of 48, which makes 120.
    EXPECT_EQ (subRow->getHeight(), 24 + 24 + 2 * 24);
    EXPECT_EQ (splitRow->getHeight(), 24 + 2 * (24 + 24));

    // The picture is written before the comparison, so it is there to look at when the layout
    // differs.
    test::Snapshots::savePng (*scene.view, "NestedChainRows");
    const auto problems = test::Snapshots::checkExpectation (*scene.view, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("NestedChainRows.json"), "NestedChainRows");

    // Each difference is added as a failure of its own that does not end the test, so one run
    // lists them all.
    for (auto& p : problems)
        ADD_FAILURE() << p;
}
