// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/CompressorCurveComp.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"

#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/gui/QuickEditorWindow.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using editors::FollowComp;
using editors::TransferComp;
using test::SyntheticInput;

namespace
{
    /** The view painted into an image of its size. */
    juce::Image paintOf (juce::Component& view)
    {
        // The size is at least 1 by 1, so a view without a size still gets a valid image. The
        // image starts out transparent, and the helpers below rely on that to tell painted pixels
        // from bare ones.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, view.getWidth()), juce::jmax (1, view.getHeight()), true);
        juce::Graphics g (image);
        // Paints straight into the image, so the view needs no window and no messages have to be
        // pumped.
        view.paintEntireComponent (g, false);
        return image;
    }

    /** The first row from the top that is painted in the column, or the height when none is. */
    int topOfColumn (const juce::Image& image, int x)
    {
        // A pixel counts once it is more than half opaque, so the faint edge that smoothing leaves
        // above a curve is passed over.
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return y;

        return image.getHeight();
    }

    // Uses the convention that topOfColumn returns the height for a bare column. Paint at half
    // opacity or less does not count.
    bool isEmpty (const juce::Image& image)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            if (topOfColumn (image, x) < image.getHeight())
                return false;

        return true;
    }
}

TEST (TransferComp, OneToOneIsTheStraightLineWhateverTheOtherParameters)
{
    fx::CompressorH compressor;
    // Ratio 0 stands for one to one; the other parameters are varied below and must make no
    // difference to it.
    compressor.ratio.setValue (0.0);

    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (mode);
        compressor.transferCurve.setValue (mode);
        compressor.knee.setValue (0.3 * mode);
        compressor.range.setValue (10.0 * mode);

        TransferComp view (compressor);
        // With 101 columns the middle one is exactly 50, and the line runs from the bottom left to
        // the top right: column 50 starts at row 50 and column 100 at row 0. Column 0 gives 100,
        // the height, so nothing is painted there.
        view.setSize (101, 100);
        const auto image = paintOf (view);
        EXPECT_EQ (topOfColumn (image, 50), 50);
        EXPECT_EQ (topOfColumn (image, 100), 0);
        EXPECT_EQ (topOfColumn (image, 0), 100);
    }
}

TEST (TransferComp, FullKneeAndSteepnessStayFiniteAndNarrowViewsDrawNothing)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        // The curve is computed without a view, with four settings at 1.0 together, where a
        // division by zero would show up as an infinite or undefined value.
        const auto columns = TransferComp::computeTransfer (mode, 1.0, 1.0, 1.0, 1.0, 500);

        for (auto y : columns)
            ASSERT_TRUE (std::isfinite (y)) << mode;
    }

    fx::CompressorH compressor;
    TransferComp view (compressor);
    FollowComp follow (compressor);

    for (auto* v : std::initializer_list<juce::Component*> { &view, &follow })
    {
        // One pixel is too narrow for a curve, for the transfer view and the follower view alike.
        v->setSize (1, 100);
        EXPECT_TRUE (isEmpty (paintOf (*v)));
    }
}

TEST (FollowComp, ModesOutsideTheRangeDrawNothing)
{
    fx::CompressorH compressor;
    // Otherwise the parameter could pull -1 and 6 back into its range, and the view would never
    // see a bad mode.
    compressor.follower.disableClamping();
    FollowComp view (compressor);
    view.setSize (200, 100);

    for (double mode : { -1.0, 6.0 })
    {
        compressor.follower.setValue (mode);
        EXPECT_TRUE (isEmpty (paintOf (view))) << mode;
    }

    // The highest valid mode still draws in the same view, so the blank images above are due to
    // the mode and not to the view.
    compressor.follower.setValue (5.0);
    EXPECT_FALSE (isEmpty (paintOf (view)));
}

TEST (FollowComp, UnpreparedAndSlowRatesGiveFiniteCurvesThatRiseSwitchOffAndFall)
{
    struct Case { const char* name; double rate, attack; };

    // A rate of 0 is what an effect has before it is prepared; an attack of 0 is the other value
    // that could lead to a division by zero.
    for (auto c : { Case { "unprepared", 0.0, 0.1 }, Case { "22.05 kHz, attack 0", 22050.0, 0.0 } })
    {
        for (int mode = 0; mode <= 5; ++mode)
        {
            SCOPED_TRACE (juce::String (c.name) + " mode " + juce::String (mode));
            const auto y = FollowComp::computeFollower (c.rate, c.attack, 0.5, 0.25, mode, 500);
            float peak = 0.0f;
            size_t peakAt = 0;

            for (size_t i = 0; i < y.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (y[i]));
                // The small allowance is for float rounding just above full level.
                ASSERT_LE (y[i], 1.0f + 1e-6f);

                // The strict comparison keeps the first of several equal peaks. On a plateau
                // peakAt is thus its beginning, which the check against the first quarter, index
                // 125 of 500, needs.
                if (y[i] > peak)
                {
                    peak = y[i];
                    peakAt = i;
                }
            }

            // Up towards full level; once the input is off (at 0.9) the level only falls.
            EXPECT_GE (peak, 0.5f);
            EXPECT_LT (peakAt, y.size() / 4);

            // Neighbours may be equal, so a plateau passes; the check after the loop then demands
            // that the curve has fallen by its end.
            for (size_t i = peakAt + 1; i < y.size(); ++i)
                ASSERT_LE (y[i], y[i - 1] + 1e-6f) << i;

            EXPECT_LT (y.back(), peak);
        }
    }
}

TEST (CompressorCurveComp, ARightClickOnTheRowOpensBothWindowsAndASecondClosesThem)
{
    test::TestHost host { 700, 600 };
    fx::registerElementTypes();
    fx::MultiFXChain chain { false };
    auto* compressor = new fx::CompressorH();
    // From here on the chain holds the compressor, so the test does not delete it.
    compressor->moveToList (&chain, 0, nullptr);

    editors::MultiFXChainElemtGUI row (*compressor);
    host.show (row, { 0, 0, 300, 24 });
    test::pumpMessages();

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    // Windows are counted against this number, and the two new ones are found at the indices
    // before and before + 1.
    const int before = gui::QuickEditorWindow::getNumWindows();
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    SyntheticInput::click (row, { 100.0f, 12.0f }, rightButton);
    test::pumpMessages();
    ASSERT_EQ (gui::QuickEditorWindow::getNumWindows(), before + 2);

    auto* transferWindow = gui::QuickEditorWindow::getWindow (before);
    auto* followWindow = gui::QuickEditorWindow::getWindow (before + 1);
    // The transfer curve opens first and the follower second, so the type of the content also
    // checks the order.
    auto* transfer = dynamic_cast<TransferComp*> (transferWindow->getContentComponent());
    ASSERT_NE (transfer, nullptr);
    EXPECT_NE (dynamic_cast<FollowComp*> (followWindow->getContentComponent()), nullptr);
    EXPECT_EQ (transfer->getBounds().getWidth(), 500);
    EXPECT_EQ (transfer->getHeight(), 500);
    EXPECT_EQ (followWindow->getContentComponent()->getWidth(), 500);
    EXPECT_EQ (followWindow->getContentComponent()->getHeight(), 500);

    // "ratio" repaints the transfer curve: the middle column follows the new ratio.
    compressor->ratio.setValue (0.0);
    test::pumpMessages();
    // At one to one, the middle column of the 500 pixel view meets the curve at row 250; two
    // pixels are allowed for the thickness and smoothing of the line.
    const int top = topOfColumn (paintOf (*transfer), 250);
    EXPECT_NEAR (top, 250, 2);

    // A second right click closes both; a third opens them again.
    SyntheticInput::click (row, { 100.0f, 12.0f }, rightButton);
    test::pumpMessages();
    EXPECT_EQ (gui::QuickEditorWindow::getNumWindows(), before);
    SyntheticInput::click (row, { 100.0f, 12.0f }, rightButton);
    test::pumpMessages();
    ASSERT_EQ (gui::QuickEditorWindow::getNumWindows(), before + 2);

    // Removing the compressor closes both; an undo brings it back without them.
    choices.chooseItem ("remove");
    // The answer is scripted first, so this right click leads to "remove" as soon as the pending
    // answers are delivered.
    SyntheticInput::click (row, { 100.0f, 12.0f }, rightButton);
    choices.deliverPendingAnswers();
    test::pumpMessages();
    // Removing moves the compressor to the history's trash list instead of destroying it. That
    // keeps the pointer valid here and lets the undo return the same object to the chain.
    EXPECT_EQ (compressor->getList(), &host.history.getTrashList());
    EXPECT_EQ (gui::QuickEditorWindow::getNumWindows(), before);

    host.history.undo();
    test::pumpMessages();
    EXPECT_EQ (compressor->getList(), &chain);
    EXPECT_EQ (gui::QuickEditorWindow::getNumWindows(), before);
}

TEST (CompressorCurveComp, DeletingTheCompressorLeavesQuietViews)
{
    auto compressor = std::make_unique<fx::CompressorH>();
    auto transfer = std::make_unique<TransferComp> (*compressor);
    auto follow = std::make_unique<FollowComp> (*compressor);
    transfer->setSize (100, 100);
    follow->setSize (100, 100);
    // The compressor dies before its views, which have to notice it and must not touch it again,
    // not even in their destructors.
    compressor.reset();

    EXPECT_EQ (transfer->getCompressor(), nullptr);
    // The views are 100 pixels wide, enough for a curve, so an empty image can only come from the
    // missing compressor.
    EXPECT_TRUE (isEmpty (paintOf (*transfer)));
    EXPECT_TRUE (isEmpty (paintOf (*follow)));
    transfer.reset();
    follow.reset();
}

TEST (CompressorCurveComp, SnapshotsOfEveryMode)
{
    fx::CompressorH compressor;
    // Six cells by two, 100 pixels each: the follower modes fill the upper row, and the four
    // transfer modes leave the last two cells of the lower row white.
    juce::Image sheet (juce::Image::ARGB, 6 * 100, 2 * 100, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::white);

    for (int mode = 0; mode <= 5; ++mode)
    {
        compressor.follower.setValue (mode);
        FollowComp view (compressor);
        view.setSize (100, 100);
        g.drawImageAt (paintOf (view), 100 * mode, 0);
    }

    for (int mode = 0; mode <= 3; ++mode)
    {
        compressor.transferCurve.setValue (mode);
        TransferComp view (compressor);
        view.setSize (100, 100);
        g.drawImageAt (paintOf (view), 100 * mode, 100);
    }

    EXPECT_TRUE (test::Snapshots::saveImage (sheet, "editors-compressor-modes").existsAsFile());

    // The loops leave the compressor at follower mode 5 and transfer mode 3, so the two large
    // images show those.
    FollowComp follow (compressor);
    follow.setSize (500, 500);
    test::Snapshots::saveImage (paintOf (follow), "editors-compressor-follower");
    TransferComp transfer (compressor);
    transfer.setSize (500, 500);
    test::Snapshots::saveImage (paintOf (transfer), "editors-compressor-transfer");
}
