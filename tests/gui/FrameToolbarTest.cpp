// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/FrameToolbar.h"

#include "frame/FrameTestProduct.h"
#include "frame/PresetTestOwner.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::FrameToolbar;

namespace
{
    /** A product without a preset list. */
    class PlainProduct : public frame::Product
    {
        TARQ_XMLABLE (PlainProduct)

    public:
        explicit PlainProduct (frame::TarqFrame& f) : Product (f, "Plain") {}
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
    };

    /** A frame whose editor shows no undo and redo buttons. */
    class FrameWithoutHistory : public frame::TarqStudioFrame
    {
    public:
        bool showsHistoryButtons() override     { return false; }
    };

    // Each test gets its own frame, product and host. googletest builds these members before
    // SetUp() and destroys them after TearDown(), so the folders are cleared while the frame
    // already exists.
    class FrameToolbarTest : public ::testing::Test
    {
    protected:
        void SetUp() override       { test::clearDataFolders(); }
        void TearDown() override    { test::clearDataFolders(); }

        /** A holder of the width in the test window, with the toolbar inside at its preferred height. */
        void showIn (juce::Component& holder, FrameToolbar& toolbar, int width)
        {
            host.show (holder, { 0, 0, width, 100 });
            holder.addAndMakeVisible (toolbar);
            // Comes after the toolbar is added to its holder, because a width of 0 asks for the
            // parent's width. Asked earlier, the height would follow the monitor's width.
            toolbar.setBounds (0, 0, width, toolbar.getPreferredHeight (0));
        }

        frame::TarqStudioFrame frame;
        // Declared after the frame, which its constructor takes. The pointer is kept to compare it
        // with the owner of the settings panel's slot.
        test::FrameTestProduct* product = new test::FrameTestProduct (frame);
        test::TestHost host { 900, 480 };
    };

    // Positions are relative to the component's own parent, not to the window.
    juce::Rectangle<int> boundsOf (const juce::Component& c)     { return c.getBounds(); }
}

TEST_F (FrameToolbarTest, NarrowParentsGetTwoRows)
{
    struct Case { int width; int rows; int height; };

    // 383 and 384 are the two sides of the switch: from 384 up, everything fits in one row. One
    // row is 28 high, and two are 57, a 28 row of buttons above a 29 row for the presets.
    for (auto c : { Case { 383, 2, 57 }, Case { 384, 1, 28 }, Case { 200, 2, 57 }, Case { 900, 1, 28 } })
    {
        SCOPED_TRACE (c.width);
        juce::Component holder;
        FrameToolbar toolbar (frame);
        showIn (holder, toolbar, c.width);
        EXPECT_EQ (toolbar.getRowCount (0), c.rows);
        EXPECT_EQ (toolbar.getPreferredHeight (0), c.height);
        // Passing the width outright must agree with reading it from the parent.
        EXPECT_EQ (toolbar.getPreferredHeight (c.width), c.height);
    }

    // Without a parent the monitor's width counts (the test display is 1920 wide).
    FrameToolbar loose (frame);
    EXPECT_EQ (loose.getRowCount (0), 1);
    // A width that is passed in wins over the monitor's.
    EXPECT_EQ (loose.getRowCount (300), 2);

    frame::TarqStudioFrame plainFrame;
    new PlainProduct (plainFrame);
    FrameToolbar plain (plainFrame);
    EXPECT_EQ (plain.getPresetBar(), nullptr);

    // With no preset bar there is nothing to move to a second row, so even a width of 100 stays at
    // one row of 28.
    for (auto width : { 100, 383, 900 })
        EXPECT_EQ (plain.getPreferredHeight (width), 28);
}

TEST_F (FrameToolbarTest, OneRowAt900)
{
    FrameToolbar toolbar (frame);
    // The expectation file finds components by their IDs, so the toolbar needs one.
    toolbar.setComponentID ("toolbar");
    host.show (toolbar, { 0, 0, 900, toolbar.getPreferredHeight (0) });
    ASSERT_NE (toolbar.getPresetBar(), nullptr);

    // The four buttons are 28 wide and the preset bar 420, and the history panel takes what is
    // left: 900 - 4 * 28 - 420 = 368. Changing one width shifts everything to its right.
    EXPECT_EQ (boundsOf (toolbar.getPowerSwitch()), juce::Rectangle<int> (0, 0, 28, 28));
    EXPECT_EQ (boundsOf (toolbar.getSettingsButton()), juce::Rectangle<int> (28, 0, 28, 28));
    EXPECT_EQ (boundsOf (*toolbar.getPresetBar()), juce::Rectangle<int> (56, 0, 420, 28));
    EXPECT_EQ (boundsOf (toolbar.getHistoryPanel()), juce::Rectangle<int> (476, 0, 368, 28));
    EXPECT_EQ (boundsOf (toolbar.getHelpSwitch()), juce::Rectangle<int> (844, 0, 28, 28));
    EXPECT_EQ (boundsOf (toolbar.getLogoButton()), juce::Rectangle<int> (872, 0, 28, 28));

    // Compares the tree below the host with the stored expectation. The picture and dump saved
    // afterwards show the toolbar alone.
    const auto mismatches = test::Snapshots::checkExpectation (
        host, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("toolbar-900.json"), "toolbar-900-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_TRUE (test::Snapshots::savePng (toolbar, "toolbar-900").existsAsFile());
    test::Snapshots::saveDump (toolbar, "toolbar-900");
}

TEST_F (FrameToolbarTest, TwoRowsAt380KeepTheButtonsAboveThePresetBar)
{
    juce::Component holder;
    holder.setComponentID ("narrow");
    FrameToolbar toolbar (frame);
    toolbar.setComponentID ("toolbar");
    showIn (holder, toolbar, 380);
    ASSERT_EQ (toolbar.getHeight(), 57);

    EXPECT_EQ (boundsOf (toolbar.getPowerSwitch()), juce::Rectangle<int> (0, 0, 28, 28));
    EXPECT_EQ (boundsOf (toolbar.getSettingsButton()), juce::Rectangle<int> (28, 0, 28, 28));
    // With the preset bar on its own row, the history panel fills the space between the buttons:
    // 380 - 4 * 28 = 268.
    EXPECT_EQ (boundsOf (toolbar.getHistoryPanel()), juce::Rectangle<int> (56, 0, 268, 28));
    EXPECT_EQ (boundsOf (toolbar.getHelpSwitch()), juce::Rectangle<int> (324, 0, 28, 28));
    EXPECT_EQ (boundsOf (toolbar.getLogoButton()), juce::Rectangle<int> (352, 0, 28, 28));
    EXPECT_EQ (boundsOf (*toolbar.getPresetBar()), juce::Rectangle<int> (0, 28, 380, 29));

    const auto mismatches = test::Snapshots::checkExpectation (
        host, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("toolbar-380.json"), "toolbar-380-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_TRUE (test::Snapshots::savePng (toolbar, "toolbar-380").existsAsFile());
    test::Snapshots::saveDump (toolbar, "toolbar-380");
}

TEST_F (FrameToolbarTest, WithoutTheHistoryThereIsNoPanelAndTheTwoRowPresetBarTakesTheWholeHeight)
{
    FrameWithoutHistory noHistory;
    new test::FrameTestProduct (noHistory);

    juce::Component holder;
    FrameToolbar toolbar (noHistory);
    showIn (holder, toolbar, 380);
    EXPECT_FALSE (toolbar.getHistoryPanel().isVisible());
    // The width still gives two rows, but without the history the bar starts at y = 0 and takes
    // all 57, instead of the lower 29.
    EXPECT_EQ (boundsOf (*toolbar.getPresetBar()), juce::Rectangle<int> (0, 0, 380, 57));

    juce::Component wide;
    FrameToolbar oneRow (noHistory);
    showIn (wide, oneRow, 900);
    EXPECT_FALSE (oneRow.getHistoryPanel().isVisible());
    // In one row the preset bar keeps the place and width it has beside a history panel; it does
    // not spread into the free space.
    EXPECT_EQ (boundsOf (*oneRow.getPresetBar()), juce::Rectangle<int> (56, 0, 420, 28));
}

TEST_F (FrameToolbarTest, TheSettingsButtonOpensAndClosesThePanelInTheProductSlot)
{
    // Held by pointer so that the toolbar can be destroyed further down while the host and the
    // open panel stay alive.
    auto toolbar = std::make_unique<FrameToolbar> (frame);
    host.show (*toolbar, { 0, 0, 900, 28 });
    auto& button = toolbar->getSettingsButton();
    EXPECT_EQ (button.getComponentID(), "GlobalSettings");
    EXPECT_EQ (toolbar->getLogoButton().getComponentID(), "AboutButton");

    test::SyntheticInput::click (button);
    auto* panel = toolbar->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (button.getToggleState());
    // The panel sits in the host's layout store, not inside the toolbar, which is why it can
    // outlive the toolbar that opened it.
    EXPECT_EQ (host.layoutStore.getComponent(), panel);
    EXPECT_EQ (host.layoutStore.getOwner(), product);
    EXPECT_EQ (host.layoutStore.getSlotName(), "product");
    EXPECT_EQ (host.layoutStore.getInsets(), juce::BorderSize<int> (10));
    EXPECT_EQ (panel->getComponentID(), "AdvancedSettings");
    EXPECT_GT (panel->getTotalContentHeight(), 0);
    EXPECT_FALSE (panel->isOpaque());
    EXPECT_TRUE (panel->isShowing());
    // A SafePointer turns null when its component is deleted, so the check after the second click
    // tells a deleted panel from a merely hidden one.
    juce::Component::SafePointer<juce::Component> first (panel);

    test::SyntheticInput::click (button);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (host.layoutStore.getComponent(), nullptr);

    test::SyntheticInput::click (button);
    ASSERT_NE (toolbar->getSettingsPanel(), nullptr);
    EXPECT_TRUE (button.getToggleState());

    // The editor closed and reopened with the panel open: the new toolbar's button is on.
    toolbar.reset();
    EXPECT_NE (host.layoutStore.getComponent(), nullptr);
    FrameToolbar reopened (frame);
    // A new toolbar outside any host has no way to see the open panel, so its button starts off.
    // It turns on once the toolbar is placed in the host.
    EXPECT_FALSE (reopened.getSettingsButton().getToggleState());
    host.show (reopened, { 0, 0, 900, 28 });
    EXPECT_TRUE (reopened.getSettingsButton().getToggleState());

    // Closed from elsewhere (its backdrop): the button opens it again.
    host.layoutStore.deleteComponent();
    test::SyntheticInput::click (reopened.getSettingsButton());
    EXPECT_NE (host.layoutStore.getComponent(), nullptr);
    EXPECT_TRUE (reopened.getSettingsButton().getToggleState());
    test::SyntheticInput::click (reopened.getSettingsButton());
    EXPECT_EQ (host.layoutStore.getComponent(), nullptr);
}

TEST_F (FrameToolbarTest, TheSettingsRowsArePreparedForTheDarkPanel)
{
    juce::PropertyPanel panel;
    // The 20 here is the limit on characters, not the row height that is checked below.
    auto* row = new juce::TextPropertyComponent (juce::Value (juce::var ("x")), "name", 20, false);
    // Made opaque on purpose, so the check below shows that adding the section changes it.
    row->setOpaque (true);
    // Rows in a juce::PropertyPanel belong to the panel, so the row is not deleted here and must
    // not be used once the panel is gone.
    frame::PropertySource::addSectionToPanel (panel, { row }, "section");

    EXPECT_EQ (panel.getSectionNames(), juce::StringArray ("section"));
    EXPECT_TRUE (panel.isSectionOpen (0));
    EXPECT_EQ (row->getPreferredHeight(), 20);
    EXPECT_FALSE (row->isOpaque());
    EXPECT_EQ (row->findColour (juce::PropertyComponent::labelTextColourId), juce::Colour (0xffffffff));

    for (auto* child : row->getChildren())
        EXPECT_FALSE (child->isOpaque());
}
