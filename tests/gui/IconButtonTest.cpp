// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq::gui;
using tarq::test::SyntheticInput;

namespace
{
    // Expected colours are read from the shared look instead of being written out, so a changed
    // palette doesn't break these tests.
    TobbelLook& look()  { return *TobbelLook::getInstance(); }

    /** Counts every notification a button gives. */
    struct Notifications : public juce::Button::Listener
    {
        // Listens through both the listener interface and the callbacks, so a notification sent by
        // either way is noticed. One ordinary click therefore raises the click count by 2, and
        // tests should compare it with zero, not with a number of clicks.
        explicit Notifications (juce::Button& b) : button (b)
        {
            button.addListener (this);
            button.onClick = [this] { ++clicks; };
            button.onStateChange = [this] { ++stateCallbacks; };
        }

        ~Notifications() override  { button.removeListener (this); }

        void buttonClicked (juce::Button*) override       { ++clicks; }
        void buttonStateChanged (juce::Button*) override  { ++stateCallbacks; }

        int total() const  { return clicks + stateCallbacks; }

        juce::Button& button;
        int clicks = 0, stateCallbacks = 0;
    };

    struct IconButtonTest : public ::testing::Test
    {
        // The button is 40 by 40, so its centre is at (20, 20) in its own coordinates, which is
        // the pixel and mouse position used throughout.
        IconButtonTest()
        {
            host.show (button, { 20, 20, 40, 40 });
        }

        /** The colour of the icon's middle (the centre of the plus), as drawn. */
        juce::Colour iconColour()
        {
            return snapshot().getPixelAt (20, 20);
        }

        // Paints the button afresh into an image, so the current state shows without waiting for a
        // repaint. The snapshot leaves out the component's own alpha, which is why a faded button
        // can be compared with unfaded colours.
        juce::Image snapshot()
        {
            return button.createComponentSnapshot (button.getLocalBounds());
        }

        // Must stay before the button: members are destroyed in reverse order, so the button goes
        // while its host still exists.
        tarq::test::TestHost host;
        IconButton button { "add" };
    };
}

TEST_F (IconButtonTest, ColoursFollowTheToggleStateAndTheMouse)
{
    EXPECT_EQ (iconColour(), look().textColour);

    button.setToggleState (true, juce::dontSendNotification);
    // No notification was sent, so the test refreshes the colours itself. The change below does
    // notify, and the colour follows without this call.
    button.updateColours();
    EXPECT_EQ (iconColour(), look().highlightColour);

    button.setToggleState (false, juce::sendNotification);
    EXPECT_EQ (iconColour(), look().textColour);

    SyntheticInput::move (button, { 20.0f, 20.0f });
    EXPECT_TRUE (button.isOver());
    EXPECT_EQ (iconColour(), look().edgeColour);

    SyntheticInput::press (button, { 20.0f, 20.0f });
    EXPECT_TRUE (button.isDown());
    // The mouse is still over the button here, so this also shows that the pressed colour wins
    // over the hover colour.
    EXPECT_EQ (iconColour(), look().highlightColour);
    SyntheticInput::release (button, { 20.0f, 20.0f });
    // A release alone leaves the mouse over the button; it has to leave the window before the
    // plain colour returns.
    SyntheticInput::leaveWindow (button);
    EXPECT_FALSE (button.isOver());
    EXPECT_EQ (iconColour(), look().textColour);
}

TEST_F (IconButtonTest, AnInactiveButtonIsFadedShadedAndDeaf)
{
    // With toggling on, a click that got through would show in the toggle state as well as in the
    // count.
    button.setClickingTogglesState (true);
    Notifications told (button);

    button.setActive (false);
    // A component stores its alpha in 8 bits, so 0.3 comes back as a multiple of 1/255 and needs a
    // tolerance.
    EXPECT_NEAR (button.getAlpha(), 0.3f, 0.005f);
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::ParentCursor));

    SyntheticInput::click (button);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (told.clicks, 0);

    // The shade covers the icon: white under 0xbf292928.
    const auto shaded = look().textColour.overlaidWith (look().shadeColour);
    const auto drawn = iconColour();
    EXPECT_NEAR (drawn.getRed(), shaded.getRed(), 2);
    EXPECT_NEAR (drawn.getGreen(), shaded.getGreen(), 2);

    button.setActive (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    SyntheticInput::click (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_GT (told.clicks, 0);
}

TEST_F (IconButtonTest, ADisabledParentShadesTheButtonToo)
{
    juce::Component parent;
    host.show (parent, { 100, 100, 60, 60 });
    IconButton inner ("add");
    parent.addAndMakeVisible (inner);
    inner.setBounds (10, 10, 40, 40);

    const auto before = inner.createComponentSnapshot (inner.getLocalBounds()).getPixelAt (20, 20);
    // Only the parent is disabled; the inner button's own setting is untouched. It must therefore
    // notice the change through its parent.
    parent.setEnabled (false);
    const auto after = inner.createComponentSnapshot (inner.getLocalBounds()).getPixelAt (20, 20);
    EXPECT_EQ (before, look().textColour);
    // White under the shade has a brightness of about 95/255 = 0.37, well below this limit.
    EXPECT_LT (after.getBrightness(), 0.5f);
}

TEST_F (IconButtonTest, SilentToggleNotifiesNobody)
{
    Notifications told (button);

    // The button is already off, so this call changes nothing; the next one makes a real change.
    // Both must stay silent.
    button.setToggleStateSilently (false);
    EXPECT_EQ (told.total(), 0);

    button.setToggleStateSilently (true);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (told.total(), 0);
    // The colour has followed although nobody was told and updateColours was not called from here.
    EXPECT_EQ (iconColour(), look().highlightColour);
}

TEST_F (IconButtonTest, APressedButtonDrawsItsRimSunken)
{
    // The pixel lies in the middle of the top edge, three pixels down, inside the rim and clear of
    // the icon.
    const auto raisedTop = snapshot().getPixelAt (20, 3);
    EXPECT_EQ (button.getRimDepth(), 10.0f);

    SyntheticInput::press (button, { 20.0f, 20.0f });
    EXPECT_EQ (button.getRimDepth(), -10.0f);
    // Taken between press and release, as the sunken rim lasts only while the button is down.
    const auto sunkenTop = snapshot().getPixelAt (20, 3);
    SyntheticInput::release (button, { 20.0f, 20.0f });

    // Raised: a light sheen at the top; sunken: a dark shadow there.
    EXPECT_GT (raisedTop.getBrightness(), look().baseColour.getBrightness());
    EXPECT_LT (sunkenTop.getBrightness(), look().baseColour.getBrightness());
}

TEST_F (IconButtonTest, SetIconNameChangesTheShapeAndKeepsTheSize)
{
    button.setIconName ("star");
    EXPECT_EQ (button.getIconName(), "star");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (20, 20, 40, 40));

    // The star's centre is filled too; an id that the sheet lacks leaves only the background.
    EXPECT_EQ (iconColour(), look().textColour);
    button.setIconName ("maximize");
    EXPECT_NE (iconColour(), look().textColour);
}
