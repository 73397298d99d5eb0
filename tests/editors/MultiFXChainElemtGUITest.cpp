// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/ModulationViews.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "EffectTestScene.h"
#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::MultiFXChainElemtGUI;

namespace
{
    using test::NamedEffect;
    using test::effectNames;

    // Ownership of the element passes to the helper; the returned pointer is for access and must
    // not be deleted by the caller while the chain holds the effect.
    fx::MultiFXChainElement* add (fx::MultiFXChain& chain, std::unique_ptr<fx::MultiFXChainElement> e)
    {
        return test::addEffect (chain, std::move (e));
    }

    fx::MultiFXChainElement* add (fx::MultiFXChain& chain, const juce::String& name)
    {
        return test::addEffect (chain, name);
    }

    // Names are joined by spaces and a nested chain stands in square brackets: "A [B D] C" is
    // three elements, the middle one a sub-chain holding B and D. An empty sub-chain reads "[]".
    juce::String namesOf (const core::List& list)
    {
        return effectNames (list);
    }

    /** A chain with named effects and one row per effect, stacked in the test window. */
    struct RowScene
    {
        explicit RowScene (const juce::StringArray& names, bool perVoice = false)
            : chain (perVoice)
        {
            // Each scene runs this again, and several tests build a scene per case, so registering
            // has to tolerate repeated calls.
            fx::registerElementTypes();

            for (auto& n : names)
                add (chain, n);

            makeRows();
        }

        // Rows are made for the effects present at this moment. A test that adds effects
        // afterwards has to call this again, and since clear() deletes the old rows, references to
        // them from before the call are no longer valid.
        void makeRows()
        {
            rows.clear();

            for (int i = 0; i < chain.getNumItems(); ++i)
            {
                auto* e = dynamic_cast<fx::MultiFXChainElement*> (chain.getItem (i));
                auto* row = rows.add (new MultiFXChainElemtGUI (*e));
                // Rows lie 30 pixels apart and are 24 tall, so the third starts at y 60 and
                // neighbours don't overlap while their connection lists are empty.
                host.show (*row, { 0, 30 * i, 300, 24 });
            }

            test::pumpMessages();
        }

        // Searches by the effect's present name and returns the first match, skipping rows whose
        // effect is gone. Throwing makes a missing row fail the test at once instead of handing
        // back a null reference.
        MultiFXChainElemtGUI& rowOf (const juce::String& name)
        {
            for (auto* r : rows)
                if (r->getEffect() != nullptr && r->getEffect()->getName() == name)
                    return *r;

            throw std::runtime_error ("no row");
        }

        fx::MultiFXChainElement* effect (const juce::String& name) { return rowOf (name).getEffect(); }

        // Members are destroyed in reverse order, so the rows go first, then the chain they show,
        // and the host window last. Moving rows above the chain would leave them pointing at
        // deleted effects during teardown.
        test::TestHost host { 400, 400 };
        fx::MultiFXChain chain;
        juce::OwnedArray<MultiFXChainElemtGUI> rows;
    };
}

TEST (MultiFXChainElemtGUI, LaysOutIconNameMoveButtonsDeleteAndConnections)
{
    RowScene scene ({ "A" });
    auto& row = *scene.rows[0];
    EXPECT_EQ (row.getHeight(), 24);

    // The widths add up to the row: 24 for the icon, 228 for the name, 24 for the two stacked move
    // buttons and 24 for delete make 300. Without connections the list keeps its place under the
    // name at height 0, and the solo button takes no room.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { &row.getIconButton(), { 0, 0, 24, 24 } },
        { row.getNameLabel(), { 24, 0, 228, 24 } },
        { &row.getMoveUpButton(), { 252, 0, 24, 12 } },
        { &row.getMoveDownButton(), { 252, 12, 24, 12 } },
        { &row.getDeleteButton(), { 276, 0, 24, 24 } },
        { &row.getConnectionList(), { 24, 24, 228, 0 } },
        { &row.getSoloButton(), { 0, 0, 0, 0 } },
    };

    for (auto& [component, bounds] : expected)
    {
        SCOPED_TRACE (component->getComponentID().toStdString());
        EXPECT_EQ (component->getBounds(), bounds);
    }

    // An odd height shows how the halves are rounded: 25 splits into 12 above and 13 below, so the
    // lower area takes the spare pixel and no gap is left between them.
    for (auto [height, upper, lower] : { std::tuple { 24, 12, 12 }, std::tuple { 25, 12, 13 } })
    {
        row.setSize (300, height);
        const auto areas = row.getDropAreas();
        ASSERT_EQ (areas.size(), 2);
        EXPECT_EQ (areas[0]->name, "drop before");
        EXPECT_EQ (areas[0]->bounds, juce::Rectangle<int> (0, 0, 300, upper));
        EXPECT_EQ (areas[1]->bounds, juce::Rectangle<int> (0, upper, 300, lower));
    }

    EXPECT_EQ (row.getIconButton().getIconName(), scene.effect ("A")->getIconName());
    test::Snapshots::savePng (row, "effect-row");
}

TEST (MultiFXChainElemtGUI, TheRowIsTintedInTheLooksSelectionColour)
{
    RowScene scene ({ "A" });
    auto& row = *scene.rows[0];
    // The sampled pixel at (150, 12) lies inside the name label, which spans x 24 to 252. Without
    // the text no glyph can cover the tint.
    row.getNameLabel()->setText ({}, juce::dontSendNotification);
    const auto tint = row.createComponentSnapshot (row.getLocalBounds()).getPixelAt (150, 12);
    const auto expected = gui::TobbelLook::getInstance()->highlightColour;

    // Half covered by the tint, the row shows the look's colour once its transparency is taken out.
    EXPECT_NEAR (tint.getFloatAlpha(), 0.5f, 0.01f);
    // The snapshot stores premultiplied 8-bit channels. At half alpha one stored step becomes
    // about two after the alpha is taken out, which the tolerance of 3 absorbs.
    EXPECT_NEAR (tint.withAlpha (1.0f).getRed(), expected.getRed(), 3);
    EXPECT_NEAR (tint.withAlpha (1.0f).getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (tint.withAlpha (1.0f).getBlue(), expected.getBlue(), 3);
}

TEST (MultiFXChainElemtGUI, MoveButtonsWrapRoundTheChainInOneStepEach)
{
    struct Case { const char* chain; const char* row; bool down; const char* expected; };

    // Moving past an end wraps round: C down from the last place gives "C A B", A up from the
    // first gives "B C A". A lone effect has nowhere to go in either direction.
    for (auto c : { Case { "A B C", "C", true, "C A B" },
                    Case { "A B C", "A", false, "B C A" },
                    Case { "A B C", "A", true, "B A C" },
                    Case { "A B C", "B", false, "B A C" },
                    Case { "A", "A", true, "A" },
                    Case { "A", "A", false, "A" } })
    {
        SCOPED_TRACE (juce::String (c.chain) + ", " + c.row + (c.down ? " down" : " up"));
        RowScene scene (juce::StringArray::fromTokens (c.chain, false));
        auto& row = scene.rowOf (c.row);
        test::SyntheticInput::click (c.down ? row.getMoveDownButton() : row.getMoveUpButton());
        EXPECT_EQ (namesOf (scene.chain), c.expected);

        // Equal strings mark the cases where nothing moves. Those must leave no empty step in the
        // history.
        if (juce::String (c.chain) == c.expected)
        {
            EXPECT_FALSE (scene.host.history.canUndo());
            continue;
        }

        EXPECT_EQ (scene.host.history.getUndoDescription(), "move fx");
        scene.host.history.undo();
        EXPECT_EQ (namesOf (scene.chain), c.chain);
        // Nothing is left after one undo, so even a wrap across the whole chain was recorded as a
        // single step.
        EXPECT_FALSE (scene.host.history.canUndo());
    }
}

TEST (MultiFXChainElemtGUI, DropsOnARowPlaceTheEffectBeforeOrAfterIt)
{
    // (dragged effect, row, lower half, expected chain(s))
    struct Case { const char* dragged; const char* onto; bool lower; const char* expected; const char* other; };

    // The upper half means before the row and the lower half after it. Dragging A onto C shows the
    // difference: lower gives "B C A", upper gives "B A C".
    for (auto c : { Case { "A", "C", true, "B C A", "X Y" },       // lower half of the last row: to the end
                    Case { "A", "C", false, "B A C", "X Y" },
                    Case { "C", "A", false, "C A B", "X Y" },
                    Case { "A", "B", false, "A B C", "X Y" },      // upper half of the row just after it
                    Case { "B", "B", true, "A B C", "X Y" },       // its own row
                    Case { "X", "C", true, "A B C X", "Y" },       // another chain's effect, appended
                    Case { "Y", "A", false, "Y A B C", "X" } })
    {
        SCOPED_TRACE (juce::String (c.dragged) + " onto " + c.onto + (c.lower ? " lower" : " upper"));
        RowScene scene ({ "A", "B", "C" });
        fx::MultiFXChain other (false);
        add (other, "X");
        add (other, "Y");

        // A starting value that the search below replaces: each dragged name in the table occurs
        // in one of the two chains.
        auto* dragged = dynamic_cast<fx::MultiFXChainElement*> (scene.chain.getItem (0));

        for (auto* list : { static_cast<core::List*> (&scene.chain), static_cast<core::List*> (&other) })
            for (int i = 0; i < list->getNumItems(); ++i)
                if (auto* e = dynamic_cast<fx::MultiFXChainElement*> (list->getItem (i)); e->getName() == c.dragged)
                    dragged = e;

        // The payload is one shared instance, so it is cleared before filling and again after the
        // drop. Otherwise an item from one case would still be in it during the next.
        auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
        payload.clear();
        payload.addAudioItem (*dragged);
        payload.setSourceHistory (&scene.host.history);

        auto& row = scene.rowOf (c.onto);
        const auto own = juce::String (c.dragged) == c.onto;
        EXPECT_TRUE (row.isInterestedInItems (payload));
        // Interest and acceptance are separate answers: the row of the dragged effect itself still
        // says it is interested, yet takes no drop.
        EXPECT_EQ (row.takesDrop (payload), ! own);
        // On a 24-pixel row the halves meet at y 12, so 18 falls in the lower one and 4 in the
        // upper.
        row.itemsDropped (100, c.lower ? 18 : 4, payload);
        payload.clear();

        EXPECT_EQ (namesOf (scene.chain), c.expected);
        EXPECT_EQ (namesOf (other), c.other);

        // An expected "A B C" stands for a drop that changes nothing, including A dropped just
        // before B, where it already is. In the other cases one undo must restore both chains, so
        // a move between chains counts as one step.
        if (juce::String (c.expected) != "A B C")
        {
            EXPECT_EQ (scene.host.history.getUndoDescription(), "move item");
            scene.host.history.undo();
            EXPECT_EQ (namesOf (scene.chain), "A B C");
            EXPECT_EQ (namesOf (other), "X Y");
        }
        else
        {
            EXPECT_FALSE (scene.host.history.canUndo());
        }
    }
}

TEST (MultiFXChainElemtGUI, ASubChainIsRefusedByTheRowsOfItsOwnNestedChain)
{
    RowScene scene ({ "A" });
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();
    auto* sub = static_cast<fx::MultiFXSubChain*> (add (scene.chain, registry->createSubChain()));
    auto* inner = add (sub->getNestedChain(), "N");
    // RowScene makes rows for its own chain alone, so the row of the nested effect is built by
    // hand. Being declared after the scene, it is destroyed before the effect it shows.
    MultiFXChainElemtGUI innerRow (*inner);
    scene.host.show (innerRow, { 0, 200, 300, 24 });

    // Tried plain and with Alt held, because a sub-chain may not land inside itself whichever
    // modifier the drag carries.
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier) })
    {
        auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
        payload.clear();
        payload.addAudioItem (*sub);
        payload.setSourceHistory (&scene.host.history);
        payload.setModifiers (mods);

        // The row remains interested although it refuses the drop, and calling itemsDropped()
        // anyway must change neither the chain nor the history.
        EXPECT_TRUE (innerRow.isInterestedInItems (payload));
        EXPECT_FALSE (innerRow.takesDrop (payload));
        innerRow.itemsDropped (100, 18, payload);
        payload.clear();
        EXPECT_EQ (namesOf (scene.chain), "A [N]");
        EXPECT_FALSE (scene.host.history.canUndo());
    }
}

TEST (MultiFXChainElemtGUI, GroupingAndUngroupingAreOneStepEach)
{
    RowScene scene ({ "A", "B", "C", "D" });
    scene.chain.getSelection().deselectAll();
    // D is selected before B on purpose for the check below: the group comes out as [B D], in
    // chain order and not in the order of selection.
    scene.chain.getSelection().addToSelection (scene.effect ("D"));
    scene.chain.getSelection().addToSelection (scene.effect ("B"));

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scoped (choices);
    choices.chooseItem ("group selection into subChain");
    auto& row = scene.rowOf ("C");
    test::SyntheticInput::click (row, { 100.0f, 6.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    // The choice is still pending here, so the menu can be inspected before it takes effect. The
    // chain changes when the answers are delivered below.
    ASSERT_EQ ((int) choices.getRequests().size(), 1);
    const auto& menu = choices.getRequests()[0];
    EXPECT_EQ (menu.getMenuTexts(), (juce::StringArray { "remove", "duplicate", "insert new", "before", "after",
                                                         "group selection into subChain" }));
    choices.deliverPendingAnswers();

    EXPECT_EQ (namesOf (scene.chain), "A [B D] C");
    EXPECT_EQ (scene.host.history.getUndoDescription(), "group selection into subChain");
    scene.host.history.undo();
    EXPECT_EQ (namesOf (scene.chain), "A B C D");
    scene.host.history.redo();
    EXPECT_EQ (namesOf (scene.chain), "A [B D] C");
    scene.host.history.undo();

    // An empty selection inserts an empty sub-chain at the row's place.
    scene.chain.getSelection().deselectAll();
    // The rows were not rebuilt since the start, so this finds B only if its row still shows it
    // after grouping, undo and redo.
    scene.rowOf ("B").groupSelection();
    EXPECT_EQ (namesOf (scene.chain), "A [] B C D");
    scene.host.history.undo();
    EXPECT_EQ (namesOf (scene.chain), "A B C D");
}

TEST (MultiFXChainElemtGUI, UngroupingPutsTheEffectsAtTheSubChainsPlace)
{
    RowScene scene ({ "P", "Q" });
    auto* sub = static_cast<fx::MultiFXSubChain*> (add (scene.chain, fx::MultiFXChainElemtentManager::getInstance()->createSubChain()));
    add (scene.chain, "R");

    for (auto* n : { "A", "B", "C" })
        add (sub->getNestedChain(), n);

    // The constructor made rows for P and Q alone; the sub-chain and R were added later and have
    // none until now.
    scene.makeRows();
    MultiFXChainElemtGUI* subRow = nullptr;

    // Compared by pointer, so the search doesn't depend on what the sub-chain is called.
    for (auto* r : scene.rows)
        if (r->getEffect() == sub)
            subRow = r;

    ASSERT_NE (subRow, nullptr);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scoped (choices);
    choices.chooseItem ("un-group subChain");
    subRow->openItemMenu();
    ASSERT_EQ ((int) choices.getRequests().size(), 1);
    EXPECT_NE (choices.getRequests()[0].findMenuEntry ("un-group subChain"), nullptr);
    choices.deliverPendingAnswers();

    // The three nested effects take over index 2, where the sub-chain stood, in their own order,
    // and R moves from index 3 to 5.
    EXPECT_EQ (namesOf (scene.chain), "P Q A B C R");
    EXPECT_EQ (scene.host.history.getUndoDescription(), "un-group subChain");
    scene.host.history.undo();
    EXPECT_EQ (namesOf (scene.chain), "P Q [A B C] R");
    scene.host.history.redo();
    EXPECT_EQ (namesOf (scene.chain), "P Q A B C R");
}

TEST (MultiFXChainElemtGUI, PerVoiceChainsVeilEffectsThatCannotRunPerVoiceAndOfferNoGrouping)
{
    // The second argument makes the chain per-voice; the scene called plain below is the same
    // without it and serves as the comparison.
    RowScene scene ({ "A" }, true);
    auto& row = *scene.rows[0];
    EXPECT_TRUE (row.isVeiled());
    EXPECT_FALSE (row.getIconButton().isEnabled());

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scoped (choices);
    choices.dismissMenu();
    row.openItemMenu();
    ASSERT_EQ ((int) choices.getRequests().size(), 1);
    auto* entry = choices.getRequests()[0].findMenuEntry ("group selection into subChain");
    ASSERT_NE (entry, nullptr);
    // The entry is still listed, but disabled, so the menu keeps its shape in a per-voice chain.
    EXPECT_FALSE (entry->isEnabled);
    choices.deliverPendingAnswers();

    RowScene plain ({ "A" });
    EXPECT_FALSE (plain.rows[0]->isVeiled());
    EXPECT_TRUE (plain.rows[0]->getIconButton().isEnabled());

    // The veil darkens the row: the same pixel is darker than in the plain chain.
    const auto veiled = row.createComponentSnapshot (row.getLocalBounds()).getPixelAt (150, 12);
    const auto open = plain.rows[0]->createComponentSnapshot (row.getLocalBounds()).getPixelAt (150, 12);
    // Adding 0.1 to the veiled side asks for a clear margin: against an open brightness of 0.5 the
    // veiled pixel must stay below 0.4.
    EXPECT_LT (veiled.getBrightness() + 0.1f, open.getBrightness());
    test::Snapshots::savePng (row, "effect-row-veiled");
}

TEST (MultiFXChainElemtGUI, SelectingShowsTheEditorOnceAndLaterChangesLeaveTheContextArea)
{
    RowScene scene ({ "A", "B" });
    gui::ContextEditorManagerScene context (&scene.host.contextEditors);
    context.makeActive();

    auto* a = scene.effect ("A");
    a->selectInOwnerList();
    test::pumpMessages();
    EXPECT_EQ (context.getTop(), static_cast<gui::ContextEditorSource*> (a));

    // Something else is shown; A's parameter changes, gauges and messages leave it there.
    auto* b = scene.effect ("B");
    // A stays selected while B covers it. The value change and the message from A below must not
    // be taken for a new selection that brings its editor back to the top.
    context.push (b);
    static_cast<NamedEffect*> (a)->level->setValue (0.9);
    a->sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (context.getTop(), static_cast<gui::ContextEditorSource*> (b));
}

TEST (MultiFXChainElemtGUI, ARowWhoseEffectHasGonePaintsOnlyItsFrame)
{
    RowScene scene ({ "A", "B" });
    auto& row = *scene.rows[0];
    auto* a = scene.effect ("A");
    // Taking the effect out of the chain without a history leaves no undo step that could refer to
    // it, so the test can delete it right away.
    a->moveToList (nullptr, -1, nullptr);
    delete a;
    test::pumpMessages();

    EXPECT_EQ (row.getEffect(), nullptr);
    // With no effect behind the row these calls have to return without touching the chain, where B
    // must remain alone.
    row.moveBy (1);
    row.groupSelection();
    row.ungroup();
    EXPECT_EQ (namesOf (scene.chain), "B");
    EXPECT_FALSE (row.isVeiled());
    test::Snapshots::savePng (row, "effect-row-gone");
}

TEST (MultiFXChainElemtGUI, TheRowGrowsWithItsConnectionList)
{
    editors::installModulationViews();
    // Declared before the scene so that it outlives it: the effect's parameter is connected to
    // sources that live here.
    test::ModulationScene modulation;
    RowScene scene ({ "A" });
    auto* effect = dynamic_cast<test::NamedEffect*> (scene.effect ("A"));
    ASSERT_NE (effect, nullptr);
    // The effect and its parameter join the modulation context before the connections are made, so
    // sources and target share one context.
    effect->assign (modulation.context.info);
    effect->level->assign (modulation.context.info);

    modulation.connect (*modulation.lfo1, *effect->level);
    modulation.connect (*modulation.lfo2, *effect->level);
    effect->sendChangeMessage();
    test::pumpMessages();

    auto& row = *scene.rows[0];
    EXPECT_EQ (row.getConnectionList().getHeight(), 48);
    // Two connections of 24 pixels make a list of 48, and the 24-pixel header above it brings the
    // row to 72.
    EXPECT_EQ (row.getHeight(), 72);
    EXPECT_EQ (row.getConnectionList().getBounds(), juce::Rectangle<int> (24, 24, 228, 48));
}

TEST (MultiFXChainElemtGUI, ADragWhoseEffectAnUndoTrashedEndsWithoutActing)
{
    RowScene scene ({ "A", "B" });

    // "C" arrives as one undoable step, then is dragged; an undo takes it away mid-drag.
    auto* c = new test::NamedEffect ("C");
    // Adding C gets its own transaction, so the undo below takes away exactly that step while the
    // payload still names the effect.
    scene.host.history.beginNewTransaction ("add C");
    c->moveToList (&scene.chain, -1, &scene.host.history);
    auto& payload = test::payloadOf (*c, &scene.host.history);
    auto& rowA = scene.rowOf ("A");
    scene.host.history.undo();
    test::pumpMessages();
    EXPECT_EQ (effectNames (scene.chain), "A B");

    EXPECT_FALSE (rowA.takesDrop (payload));
    rowA.itemsDropped (100, 18, payload);
    payload.clear();
    EXPECT_EQ (effectNames (scene.chain), "A B");
    EXPECT_EQ (scene.host.history.getUndoDescription(), "");
    // Recording a new step would discard what can be redone. That redo is still possible shows the
    // refused drop didn't open even an empty transaction.
    EXPECT_TRUE (scene.host.history.canRedo());
}
