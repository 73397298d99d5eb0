// SPDX-License-Identifier: GPL-3.0-or-later
// The add areas of the EQ graph: their bounds, the band type and position each double-click
// makes (with Alt), one "add band" step, the new band's selection with Shift and Ctrl, and
// panes too small to add to.

#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQAddAreaPane.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <gtest/gtest.h>

using namespace tarq;
using Pane = eqgui::EQAddAreaPane;

namespace
{
    // Shows a 900 by 400 pane over fresh EQ scenes in a host window, so each test starts with its
    // own scene, selection and history. The tests call the pane directly and read the result back
    // from the scene and the history. Members are destroyed in reverse order, so the pane goes
    // before the scenes it was given, and the host goes last.
    struct EQAddAreaPaneTest : public ::testing::Test
    {
        EQAddAreaPaneTest()
        {
            // Set before the scenes are made, so that they are built with these flags already in
            // force.
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            instance = std::make_unique<eq::EQScenes>();
            pane = std::make_unique<Pane> (instance->getScene(), instance.get());
            host.show (*pane, { 0, 0, 900, 400 });
        }

        test::TestHost host { 900, 400 };
        std::unique_ptr<eq::EQScenes> instance;
        std::unique_ptr<Pane> pane;
    };
}

TEST_F (EQAddAreaPaneTest, AreasAndTheBandsTheyAdd)
{
    // The side columns take a tenth of the width (90 of 900) and split at half the height. The
    // strips take 15 percent of the height (60 of 400), which leaves 720 by 280 for the centre.
    const std::pair<Pane::Area, juce::Rectangle<int>> bounds[] = {
        { Pane::leftTop, { 0, 0, 90, 200 } },       { Pane::leftBottom, { 0, 200, 90, 200 } },
        { Pane::topStrip, { 90, 0, 720, 60 } },     { Pane::centre, { 90, 60, 720, 280 } },
        { Pane::bottomStrip, { 90, 340, 720, 60 } }, { Pane::rightTop, { 810, 0, 90, 200 } },
        { Pane::rightBottom, { 810, 200, 90, 200 } },
    };

    for (auto& [area, expected] : bounds)
        EXPECT_EQ (pane->getArea (area).getBounds(), expected) << (int) area;

    struct Case { juce::Point<int> at; bool alt; int type; };
    const Case cases[] = {
        { { 40, 100 }, false, eq::lowShelf },  { { 40, 300 }, false, eq::highPass }, { { 40, 300 }, true, eq::highPass18 },
        { { 450, 30 }, false, eq::bandPass },  { { 450, 200 }, false, eq::peak },    { { 450, 370 }, false, eq::notch },
        { { 850, 100 }, false, eq::highShelf }, { { 850, 300 }, false, eq::lowPass }, { { 850, 300 }, true, eq::lowPass6 },
    };

    auto& history = host.history;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.at.x) + ", " + juce::String (c.at.y) + (c.alt ? " alt" : ""));
        const int before = instance->getScene().getNumItems();
        // Held by pointer because only some cases press Alt. The key is released at the end of
        // each pass, so it cannot leak into the next case.
        std::unique_ptr<gui::ScopedModifierKeys> keys;

        if (c.alt)
            keys = std::make_unique<gui::ScopedModifierKeys> (juce::ModifierKeys (juce::ModifierKeys::altModifier));

        auto* band = pane->addBandAt (c.at);
        ASSERT_NE (band, nullptr);
        EXPECT_EQ (band->getTypeIndex(), c.type);
        // The position is divided by the width less one, so the last pixel gives exactly 1: x =
        // 450 gives 450 / 899, about 0.5006.
        EXPECT_NEAR (band->getFrequencyParameter().getValue(), c.at.x / 899.0, 1e-9);
        EXPECT_EQ (instance->getScene().getNumItems(), before + 1);
        EXPECT_EQ (history.getUndoDescription(), "add band");

        history.undo();
        EXPECT_EQ (instance->getScene().getNumItems(), before);
        // The redo leaves the band in the scene, so the next case counts from one more.
        history.redo();
    }

    // The gain follows the height: the top edge is +1, the middle 0.
    EXPECT_NEAR (pane->addBandAt ({ 450, 60 })->getGainParameter().getValue(), 1.0 - 120.0 / 399.0, 1e-9);
}

TEST_F (EQAddAreaPaneTest, TheNewBandsSelectionAndSmallPanes)
{
    auto& selection = instance->getScene().getSelection();
    auto* first = pane->addBandAt ({ 450, 200 });
    EXPECT_TRUE (selection.isSelected (first));
    EXPECT_EQ (selection.getNumSelected(), 1);

    {
        gui::ScopedModifierKeys shift { juce::ModifierKeys (juce::ModifierKeys::shiftModifier) };
        auto* second = pane->addBandAt ({ 500, 200 });
        EXPECT_TRUE (selection.isSelected (first));
        EXPECT_TRUE (selection.isSelected (second));
        // Shift does more than extend the selection: the new band gets the opposite of the
        // instance's linear phase setting.
        EXPECT_NE (second->isLinearPhase(), instance->getLinPhaseParameter().getValue() != 0.0);
    }

    {
        gui::ScopedModifierKeys ctrl { juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) };
        auto* third = pane->addBandAt ({ 550, 200 });
        EXPECT_EQ (selection.getNumSelected(), 3);
        EXPECT_TRUE (selection.isSelected (third));
    }

    // Both key scopes have ended, so this plain add replaces the three selected bands with the new
    // one.
    auto* alone = pane->addBandAt ({ 600, 200 });
    EXPECT_EQ (selection.getNumSelected(), 1);
    EXPECT_TRUE (selection.isSelected (alone));

    // Nothing is added on a pane of one pixel.
    pane->setSize (1, 400);
    // At width 1 the divisor of the frequency, width less one, would be zero.
    const int count = instance->getScene().getNumItems();
    EXPECT_EQ (pane->addBandAt ({ 0, 200 }), nullptr);
    EXPECT_EQ (instance->getScene().getNumItems(), count);
}
