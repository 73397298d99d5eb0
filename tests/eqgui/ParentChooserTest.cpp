// SPDX-License-Identifier: GPL-3.0-or-later
// The parent chooser: its text, the instances it offers (a follower of its own instance offered
// disabled, one that has gone not at all), "none", the one "change parent" step, and loops from
// an old state that the dependency test still leaves.

#include "eqgui/EQViewFixture.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/eqgui/ParentChooser.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

TEST (ParentChooser, OffersTheInstancesThatCloseNoLoopInOneStep)
{
    auto a = std::make_unique<EQViewFixture>();
    auto b = std::make_unique<EQViewFixture>();
    auto c = std::make_unique<EQViewFixture>();
    auto& A = a->getInstance();
    auto& B = b->getInstance();
    A.setName ("A");
    B.setName ("B");
    c->getInstance().setName ("C");
    pumpMessages (20);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    TestHost host (300, 100);
    eqgui::ParentChooser chooserOfB (B);
    host.show (chooserOfB, { 0, 0, 120, 24 });
    EXPECT_EQ (chooserOfB.getText(), "-");

    // A's parent is B: choosing A as B's parent would close a loop, so it is offered disabled.
    A.setParent (&B);
    pumpMessages (10);
    choices.dismissMenu();
    SyntheticInput::click (chooserOfB);
    ASSERT_FALSE (choices.getRequests().empty());
    {
        const auto& request = choices.getRequests().back();
        ASSERT_NE (request.findMenuEntry ("A"), nullptr);
        EXPECT_FALSE (request.findMenuEntry ("A")->isEnabled);
        ASSERT_NE (request.findMenuEntry ("C"), nullptr);
        EXPECT_TRUE (request.findMenuEntry ("C")->isEnabled);
        EXPECT_EQ (request.findMenuEntry ("B"), nullptr);
        ASSERT_NE (request.findMenuEntry ("none"), nullptr);
        EXPECT_TRUE (request.findMenuEntry ("none")->isTicked);
    }
    choices.deliverPendingAnswers();

    // Choosing C is one "change parent" step; undo takes it back, and "none" clears it.
    choices.chooseItem ("C");
    SyntheticInput::click (chooserOfB);
    choices.deliverPendingAnswers();
    EXPECT_EQ (B.getParent(), &c->getInstance());
    EXPECT_EQ (chooserOfB.getText(), "C");
    EXPECT_EQ (host.history.getUndoDescription(), "change parent");
    host.history.undo();
    EXPECT_EQ (B.getParent(), nullptr);
    host.history.redo();
    choices.chooseItem ("none");
    SyntheticInput::click (chooserOfB);
    choices.deliverPendingAnswers();
    EXPECT_EQ (B.getParent(), nullptr);
    pumpMessages (10);
    EXPECT_EQ (chooserOfB.getText(), "-");

    // An instance that has gone is not offered, and an entry captured before it went does nothing.
    choices.chooseItem ("C");
    SyntheticInput::click (chooserOfB);
    c.reset();
    choices.deliverPendingAnswers();
    EXPECT_EQ (B.getParent(), nullptr);
    choices.dismissMenu();
    SyntheticInput::click (chooserOfB);
    EXPECT_EQ (choices.getRequests().back().findMenuEntry ("C"), nullptr);
    choices.deliverPendingAnswers();

    // A loop restored from an old state: the tests of following and dependency still end.
    A.setParentId (B.getId());
    B.setParentId (A.getId());
    pumpMessages (10);
    EXPECT_TRUE (A.isFollowerOf (&B));
    EXPECT_TRUE (B.isFollowerOf (&A));
    const auto& node = static_cast<const core::DependecyNode&> (A);
    EXPECT_TRUE (node.dependsOn (&B));
    A.setParentId (juce::Uuid::null());
    B.setParentId (juce::Uuid::null());
}

TEST (ParentChooser, IsTheParentRowOfTheInstancesProperties)
{
    eqgui::installEQEditorViews();
    EQViewFixture f;
    auto rows = f.getInstance().getPropertyComponents();
    eqgui::ParentChooser* chooser = nullptr;

    for (auto* row : rows)
        if (row->getName() == "parent" && row->getNumChildComponents() > 0)
            chooser = dynamic_cast<eqgui::ParentChooser*> (row->getChildComponent (0));

    EXPECT_NE (chooser, nullptr);

    for (auto* row : rows)
        delete row;
}
