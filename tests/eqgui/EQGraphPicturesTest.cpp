// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ editor's master pane as a user sees it: the add areas and handles against their
// expectation files, the picture "eq-graph.png" over generated frames, and the cost of the frames
// of a drag (printed, without a limit, under the sanitisers).

#include "eqgui/EQViewFixture.h"
#include "support/RealInput.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/dsp/BiquadDesign.h"
#include "Tarqlib/eq/dsp/ChannelMatrix.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/eqgui/EQMasterGUI.h"
#include "Tarqlib/eqgui/EQPopup.h"
#include "Tarqlib/gui/CompPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace tarq;
using namespace tarq::test;

namespace
{
    constexpr int width = 900, height = 400;

    juce::File expectationFile (const juce::String& name)
    {
        return juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile (name + ".json");
    }

    struct EQGraphPictures : public ::testing::Test
    {
        EQGraphPictures()
        {
            delete gui::CompPopup::getInstanceWithoutCreating();
            eqgui::installEQEditorViews();
            fixture.getInstance().getShowPopUpsParameter().setValue (1.0);
        }

        ~EQGraphPictures() override
        {
            editor.reset();
            delete gui::CompPopup::getInstanceWithoutCreating();
        }

        /** The master pane at 900 x 400. */
        void show()
        {
            editor = std::make_unique<eqgui::EQMasterGUI> (fixture.getInstance());
            host.show (*editor, { 0, 0, width, height });
            pumpMessages (30);
        }

        eqgui::EQBandGraphDotPane& dotPane()                { return *editor->getGraphs().getDotPane(); }

        eqgui::EQBandGUIGraphic& handleOf (int bandIndex)
        {
            auto* band = fixture.getScene().getTypedItem (bandIndex);
            return *dotPane().findHandle (band);
        }

        EQViewFixture fixture;
        TestHost host { width, height + 40 };
        std::unique_ptr<eqgui::EQMasterGUI> editor;
    };
}

TEST_F (EQGraphPictures, AddAreasAndHandlesMatchTheirExpectations)
{
    fixture.addTypicalBands();
    show();
    ASSERT_EQ (dotPane().getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, width, height));

    auto& areas = dotPane().getAddAreaPane();
    auto mismatches = Snapshots::checkExpectation (areas, expectationFile ("eqgui-add-areas"), "eqgui-add-areas");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // The first handle by its id (the last band's: the dynamic "left" band at 5 kHz, -8 dB), and
    // one handle per band.
    mismatches = Snapshots::checkExpectation (dotPane(), expectationFile ("eqgui-dot-pane"), "eqgui-dot-pane");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    const auto dump = Snapshots::dumpTree (dotPane());
    int handles = 0;

    for (auto& child : *dump["children"].getArray())
        if (child["id"].toString() == "EQGraphHandle")
            ++handles;

    EXPECT_EQ (handles, 4);
}

TEST_F (EQGraphPictures, TheEditorOverGeneratedFrames)
{
    fixture.addTypicalBands();
    fixture.fillTaps();
    show();

    // Two selected, one hovered with its popup.
    auto& selection = dotPane().getLassoSelection();
    selection.selectOnly (fixture.getScene().getTypedItem (0));
    selection.addToSelection (fixture.getScene().getTypedItem (1));
    auto& hovered = handleOf (0);
    SyntheticInput::move (hovered, SyntheticInput::centreOf (hovered));
    pumpMessages (600);

    auto* popup = gui::CompPopup::getInstanceWithoutCreating();
    ASSERT_NE (popup, nullptr);
    ASSERT_NE (dynamic_cast<eqgui::EQPopup*> (popup->getContent()), nullptr);

    // The editor with the popup window drawn where it shows on the screen.
    auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
    {
        juce::Graphics g (picture);
        const auto at = popup->getScreenPosition() - editor->getScreenPosition();
        g.setOpacity (popup->getAlpha());
        g.drawImageAt (popup->createComponentSnapshot (popup->getLocalBounds()), at.x, at.y);
    }

    EXPECT_TRUE (Snapshots::saveImage (picture, "eq-graph").existsAsFile());

    // The analyser's curves lie under the bands: the area below the 1 kHz sine's peak is
    // coloured, and the hovered handle's popup sits under it.
    EXPECT_GT (picture.getPixelAt (width / 2, height - 5).getAlpha(), 0);
    EXPECT_GE (popup->getScreenBounds().getY(), hovered.getScreenBounds().getBottom() - 1);
}

TEST_F (EQGraphPictures, TheFramesOfADrag)
{
    fixture.addTypicalBands();
    fixture.fillTaps();
    show();
    juce::Image frame (juce::Image::ARGB, width, height, true);
    auto& handle = handleOf (0);
    const auto start = SyntheticInput::centreOf (handle);
    std::vector<double> frameMs;

    SyntheticInput::press (handle, start);

    for (int i = 1; i <= 60; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        SyntheticInput::drag (handle, start + juce::Point<float> (3.0f * (float) i, (float) (i % 20) - 10.0f));
        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
        }
        frameMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count());
    }

    SyntheticInput::release (handle, start + juce::Point<float> (180.0f, 0.0f));
    std::sort (frameMs.begin(), frameMs.end());
    std::printf ("drag frames: median %.2f ms, worst %.2f ms (60 frames)\n", frameMs[frameMs.size() / 2], frameMs.back());
    EXPECT_EQ (host.history.getUndoDescription(), "drag band");
}
