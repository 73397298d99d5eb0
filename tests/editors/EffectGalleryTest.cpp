// SPDX-License-Identifier: GPL-3.0-or-later
// Every effect type of the registry, added through the chain view's effect menu, with a picture
// of its full editor and of its row, and the editor's description checked against an
// expectation file named after the type.

#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/MultiFxChainUI.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

// Adds one effect per registered factory through the scripted menu, then checks the chain, the
// editors and the rows that result. The first loop keeps the type names in registry order and the
// second compares them with the chain position by position, so an added effect must land at the
// end. The registration calls come before the registry is read, and the menu answer is set before
// the click that asks for it.
TEST (EffectGallery, EveryRegisteredTypeIsAddedThroughTheMenuAndItsEditorMatchesItsExpectation)
{
    gui::installEditorFactories();
    editors::installEffectViews();
    fx::registerElementTypes();
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();
    ASSERT_NE (registry, nullptr);

    test::TestHost host { 900, 700 };
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scopedChoices (choices);
    fx::MultiFXChain chain (false);
    editors::MultiFxChainUI view (chain);
    host.show (view, { 0, 0, 400, 680 });

    juce::StringArray types;

    // Ends at the first index for which the registry gives no factory, so a gap in the indices
    // would hide the types behind it.
    for (int i = 0; auto* factory = registry->getElementFactory (i); ++i)
    {
        types.add (factory->getElementTypeName());
        choices.chooseItem (factory->getName());
        test::SyntheticInput::click (view.getAddButton());
        choices.deliverPendingAnswers();
    }

    test::pumpMessages();
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
    // Fatal, because the loop below pairs chain items and type names by index.
    ASSERT_EQ (chain.getNumItems(), types.size());

    for (int i = 0; i < chain.getNumItems(); ++i)
    {
        auto* effect = dynamic_cast<fx::MultiFXChainElement*> (chain.getItem (i));
        ASSERT_NE (effect, nullptr);
        const auto type = effect->getElementTypeName();
        SCOPED_TRACE (type.toStdString());
        EXPECT_EQ (type, types[i]);

        auto editor = effect->createContextEditor();
        ASSERT_NE (editor, nullptr);
        // Reaches from x 410 to x 810, clear of the chain view, which ends at x 400.
        host.show (*editor, { 410, 0, 400, 300 });
        test::pumpMessages (5);

        const auto expectation = juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("effect-" + type + ".json");

        // A missing file does not end the test: the picture and the dump below are still written
        // and the later types still run.
        if (! expectation.existsAsFile())
            ADD_FAILURE() << "no expectation file for the effect type \"" << type << "\": " << expectation.getFullPathName();
        else
            for (auto& problem : test::Snapshots::checkExpectation (*editor, expectation, "effect-" + type))
                ADD_FAILURE() << problem;

        test::Snapshots::savePng (*editor, "effect-" + type);
        test::Snapshots::saveDump (*editor, "effect-" + type);
        host.removeChildComponent (editor.get());
    }

    // The rows, as the chain view shows them.
    auto* rows = view.getRowViewPort().getContent();

    for (int i = 0; i < rows->getNumChildComponents(); ++i)
        if (auto* row = dynamic_cast<editors::MultiFXChainElemtGUI*> (rows->getChildComponent (i)); row != nullptr && row->getEffect() != nullptr)
            test::Snapshots::savePng (*row, "effect-row-" + row->getEffect()->getElementTypeName());

    test::Snapshots::savePng (view, "effect-chain-every-type");
}
