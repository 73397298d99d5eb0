// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/ColorPickerButton.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::test::SyntheticInput;

namespace
{
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // The members depend on their order. They are destroyed from the bottom up, so the swatch goes
    // before the object it was built on, and the scope that refers to the scripted choices goes
    // before them.
    struct ColorPickerButtonTest : public ::testing::Test
    {
        ColorPickerButtonTest()
        {
            // The swatch already exists here, so the new colour reaches it as a change. Pumping
            // delivers that change before a test body starts.
            object.setColour (juce::Colours::red);
            test::pumpMessages();
            host.show (swatch, { 10, 10, 48, 24 });
        }

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        test::TestHost host;
        core::SimpleColorableObject object;
        gui::ColorPickerButton swatch { object };
    };
}

TEST_F (ColorPickerButtonTest, ALeftClickAsksNothing)
{
    SyntheticInput::click (swatch);
    test::pumpMessages();
    EXPECT_TRUE (choices.getRequests().empty());
}

TEST_F (ColorPickerButtonTest, ARightClickOpensTheSelectorWhichRecoloursLive)
{
    // The object listens to the swatch, which is how a picked colour gets back into it. It is
    // added twice, so the checks below also have to hold for a repeated registration.
    swatch.addColorListener (&object);
    swatch.addColorListener (&object);
    EXPECT_EQ (swatch.getColour(), juce::Colours::red);

    SyntheticInput::click (swatch, rightButton);
    // This has to stop the test on failure, because the next line reads element 0.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto& request = choices.getRequests()[0];
    EXPECT_EQ (request.kind, gui::ScriptedUserChoices::RequestKind::menu);
    ASSERT_EQ (request.menuItems.size(), 1u);
    EXPECT_EQ (request.menuItems[0].itemId, 1);
    ASSERT_NE (request.menuItems[0].customComponent, nullptr);
    EXPECT_TRUE (request.menuItems[0].customComponent->isParentOf (&swatch.getSelector()));
    EXPECT_EQ (request.targetComponent, &swatch);

    // The menu is still open (its answer has not arrived) while the colour changes.
    ASSERT_EQ (choices.getNumPendingAnswers(), 1);
    swatch.getSelector().setCurrentColour (juce::Colours::blue);
    // The selector announces a change asynchronously. Dispatching here delivers it at once,
    // without running the message loop while the menu is pending.
    swatch.getSelector().dispatchPendingMessages();
    EXPECT_EQ (object.getColour(), juce::Colours::blue);
    EXPECT_EQ (choices.getNumPendingAnswers(), 1);

    choices.deliverPendingAnswers();
    EXPECT_TRUE (choices.getProblems().isEmpty());
}

TEST_F (ColorPickerButtonTest, FollowsItsObjectAndPaintsItsColour)
{
    object.setColour (juce::Colours::green);
    test::pumpMessages();
    EXPECT_EQ (swatch.getColour(), juce::Colours::green);

    const auto image = swatch.createComponentSnapshot (swatch.getLocalBounds());
    // This is the centre of the 48 by 24 swatch. JUCE's green is (0, 128, 0), so the limits of 100
    // and 60 leave room for some shading.
    const auto middle = image.getPixelAt (24, 12);
    EXPECT_GT (middle.getGreen(), 100);
    EXPECT_LT (middle.getRed(), 60);
}

TEST (ColorPickerButton, OutlivesItsObjectAndItsMenu)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    test::TestHost host;
    auto object = std::make_unique<core::SimpleColorableObject>();
    auto swatch = std::make_unique<gui::ColorPickerButton> (*object);
    host.show (*swatch, { 10, 10, 48, 24 });

    // The swatch was built on a reference to this object. From here on, a colour change has to
    // work without it.
    object.reset();
    swatch->getSelector().setCurrentColour (juce::Colours::yellow);
    test::pumpMessages();
    EXPECT_EQ (swatch->getColour(), juce::Colours::yellow);

    // The button goes while its menu is still open: the answer finds nothing to touch.
    SyntheticInput::click (*swatch, rightButton);
    swatch.reset();
    choices.deliverPendingAnswers();
    EXPECT_EQ (choices.getRequests().size(), 1u);
}
