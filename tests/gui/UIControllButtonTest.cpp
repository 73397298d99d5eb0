// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/UIControllButton.h"

#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

// The button finds its pane by component ID and takes its toggle from the host's stored state, so
// the state entry and the pane are set up before the button is shown. From then on a click changes
// toggle and pane together.
TEST (UIControllButton, RestoresThePaneHiddenAndFollowsClicks)
{
    test::TestHost host;
    // Written before anything is shown. The pane is made visible below, so finding it hidden later
    // proves that the stored 0 was applied.
    host.getStateFor ("Results")->setAttribute ("visible", 0);
    juce::Component holder, pane;
    pane.setComponentID ("Results");
    host.show (holder, { 0, 0, 300, 300 });
    holder.addAndMakeVisible (pane);

    gui::UIControllButton button ("Results", true, "eye");
    host.show (button, { 310, 10, 24, 24 });
    EXPECT_FALSE (button.getButton().getToggleState());
    EXPECT_FALSE (pane.isVisible());

    test::SyntheticInput::click (button.getButton());
    EXPECT_TRUE (button.getButton().getToggleState());
    EXPECT_TRUE (pane.isVisible());

    // Moved to another parent: the UI state is read and applied again.
    juce::Component elsewhere;
    host.show (elsewhere, { 400, 0, 100, 100 });
    // The click did not change the stored value for this plain pane: it is still 0, so reading it
    // again hides the pane the click had shown.
    elsewhere.addAndMakeVisible (button);
    EXPECT_FALSE (pane.isVisible());
}

TEST (UIControllButton, FindsARecreatedPaneAndListenersCanInvert)
{
    test::TestHost host;
    auto pane = std::make_unique<juce::Component>();
    pane->setComponentID ("Receives");
    host.show (*pane, { 0, 0, 100, 100 });

    gui::UIControllButton button ("Receives", true, "eye");
    host.show (button, { 310, 10, 24, 24 });
    test::SyntheticInput::click (button.getButton());
    EXPECT_FALSE (pane->isVisible());

    // The pane the button worked on so far is destroyed here. The next click must look the ID up
    // again; a kept pointer would dangle.
    pane = std::make_unique<juce::Component>();
    pane->setComponentID ("Receives");
    host.show (*pane, { 0, 0, 100, 100 });
    test::SyntheticInput::click (button.getButton());
    EXPECT_TRUE (pane->isVisible());

    // With true as second argument the toggle's meaning is reversed: off shows the pane and on
    // hides it.
    gui::UIControllerButtonListener inverted ("Receives", true);
    juce::ToggleButton plain ("plain");
    host.show (plain, { 310, 50, 60, 24 });
    plain.addListener (&inverted);
    // Set without notification, so that the listener does not run by itself and the direct
    // buttonClicked call is the one that acts.
    plain.setToggleState (false, juce::dontSendNotification);
    inverted.buttonClicked (&plain);
    EXPECT_TRUE (pane->isVisible());
    plain.setToggleState (true, juce::dontSendNotification);
    inverted.buttonClicked (&plain);
    EXPECT_FALSE (pane->isVisible());
    plain.removeListener (&inverted);
}

// The host outlives both windows and carries the stored visibility from the first to the second.
// The stretcher, panes and button are built from scratch, so whatever survives the rebuild must
// have come from the host's state.
TEST (UIControllButton, APaneItsStretcherKeptHiddenComesBackHiddenWithTheButtonOff)
{
    test::TestHost host;

    // The window as the user leaves it: the receives pane hidden with its button.
    const auto buildWindow = [&host] (std::unique_ptr<gui::SimpleStrecher>& split, std::unique_ptr<gui::UIControllButton>& button)
    {
        split = std::make_unique<gui::SimpleStrecher> (false, false);
        split->setComponentID ("busEditor");
        split->addComponent (std::make_unique<juce::Component>(), 50, 1000, -0.6, true, false);
        auto receives = std::make_unique<juce::Component>();
        receives->setComponentID ("Receives");
        split->addComponent (std::move (receives), 50, 400, 150, false, true);
        // The panes are in place under the host before the button is shown, so the button can find
        // its pane and match its toggle to it.
        host.show (*split, { 0, 0, 400, 200 });

        button = std::make_unique<gui::UIControllButton> ("Receives", true, "eye");
        host.show (*button, { 410, 10, 24, 24 });
    };

    std::unique_ptr<gui::SimpleStrecher> split;
    std::unique_ptr<gui::UIControllButton> button;
    buildWindow (split, button);
    EXPECT_TRUE (button->getButton().getToggleState());
    EXPECT_TRUE (split->getPane (1)->isVisible());

    test::SyntheticInput::click (button->getButton());
    EXPECT_FALSE (split->getPane (1)->isVisible());
    // Two panes share one bar; with one of them hidden there is nothing left to divide.
    EXPECT_EQ (split->getNumBars(), 0);
    EXPECT_EQ (host.getStateFor ("Receives")->getStringAttribute ("visible"), "0");

    // The window closed and rebuilt.
    button.reset();
    split.reset();
    buildWindow (split, button);
    EXPECT_FALSE (button->getButton().getToggleState());
    EXPECT_FALSE (split->getPane (1)->isVisible());
    // The remaining pane fills the full 400 pixels of the stretcher. A hidden pane must not keep
    // its 150 pixels reserved after a rebuild.
    EXPECT_EQ (split->getPane (0)->getWidth(), 400);

    test::SyntheticInput::click (button->getButton());
    EXPECT_TRUE (split->getPane (1)->isVisible());
    // The pane returns at 150, the size it was added with, although it was hidden from the moment
    // this window was built.
    EXPECT_EQ (split->getPane (1)->getWidth(), 150);
}
