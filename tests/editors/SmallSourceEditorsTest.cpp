// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/ClassicParametersEditor.h"
#include "Tarqlib/editors/ControllerModulationSourceEditor.h"
#include "Tarqlib/editors/EnvelopeFollowerModulationSourceInlineUI.h"

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/sampler/PlayParameters.h"

#include "editors/ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using test::SyntheticInput;

TEST (ControllerModulationSourceEditor, ShowsTheStoredModeAndSwitchesItAtOnceOutsideTheHistory)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* controller = scene.midi.getOrCreateController (11);
    ASSERT_NE (controller, nullptr);

    // Loading the mode from stored attributes puts the controller into mode 1 before any editor
    // exists, so the editor must read its first text from the controller.
    juce::XmlElement stored ("controllermodulationsource");
    stored.setAttribute ("ccno", 11);
    stored.setAttribute ("encodermode", 1);
    controller->readXmlAttributes (stored, 0, nullptr);
    ASSERT_EQ (controller->getEncoderMode(), 1);

    auto made = controller->createEditor();
    // A plain pointer for access to the concrete type; the component stays owned by "made".
    auto* editor = dynamic_cast<editors::ControllerModulationSourceEditor*> (made.get());
    ASSERT_NE (editor, nullptr);
    host.show (*editor, { 10, 10, 200, 24 });
    EXPECT_EQ (editor->getModeButton().getButtonText(), "encoder controller");
    EXPECT_EQ (editor->getModeButton().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    // The choice is prepared before the click and held back until deliverPendingAnswers(), so the
    // open menu can be examined while the mode is still 1.
    choices.chooseItem ("absolute controller");
    SyntheticInput::click (editor->getModeButton());
    ASSERT_EQ ((int) choices.getRequests().size(), 1);
    const auto& menu = choices.getRequests()[0];
    EXPECT_EQ (menu.getMenuTexts(), (juce::StringArray { "absolute controller", "encoder controller" }));
    EXPECT_TRUE (menu.findMenuEntry ("encoder controller")->isTicked);
    EXPECT_FALSE (menu.findMenuEntry ("absolute controller")->isTicked);

    choices.deliverPendingAnswers();
    EXPECT_EQ (controller->getEncoderMode(), 0);
    // Checked without pumping messages: a choice from the menu must show on the button at once,
    // while the change from outside further down needs the pump.
    EXPECT_EQ (editor->getModeButton().getButtonText(), "absolute controller");
    EXPECT_FALSE (host.history.canUndo());

    // Dismissing changes nothing; a mode set elsewhere shows at its change message.
    choices.dismissMenu();
    // This menu is dismissed, so the mode must still be 0 after delivery.
    SyntheticInput::click (editor->getModeButton());
    choices.deliverPendingAnswers();
    EXPECT_EQ (controller->getEncoderMode(), 0);
    controller->setEncoderMode (1);
    test::pumpMessages();
    EXPECT_EQ (editor->getModeButton().getButtonText(), "encoder controller");

    // In the context editor area the controller shows this editor.
    auto context = static_cast<gui::ContextEditorSource*> (controller)->createContextEditor();
    EXPECT_NE (dynamic_cast<editors::ControllerModulationSourceEditor*> (context.get()), nullptr);
}

TEST (ControllerModulationSourceEditor, ASourceDeletedFirstLeavesAnEmptyDisabledButton)
{
    test::TestHost host;
    // Owned by the test and not by a scene, so that it can be destroyed while its editor is still
    // shown.
    auto controller = std::make_unique<modulation::ControllerModulationSource> (21);
    auto editor = std::make_unique<editors::ControllerModulationSourceEditor> (*controller);
    host.show (*editor, { 10, 10, 200, 24 });
    EXPECT_EQ (editor->getModeButton().getButtonText(), "absolute controller");

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    choices.chooseItem ("encoder controller");
    SyntheticInput::click (editor->getModeButton());
    // The source goes while its menu is open. The answer delivered next finds no controller, and
    // must neither use it nor fail.
    controller.reset();
    choices.deliverPendingAnswers();
    test::pumpMessages();

    SyntheticInput::click (editor->getModeButton());
    // Called directly as well, because a click on a disabled button would not reach it. The count
    // of requests below stays at 1, so neither way opened a second menu.
    editor->showModeMenu();
    EXPECT_EQ (editor->getModeButton().getButtonText(), "");
    EXPECT_FALSE (editor->getModeButton().isEnabled());
    EXPECT_EQ ((int) choices.getRequests().size(), 1);
    // Destroying the editor after its source is part of the test: its destructor must not reach
    // for the controller.
    editor.reset();
}

TEST (ClassicParametersEditor, TheShownSlidersShareTheWidth)
{
    test::TestHost host;
    sampler::PlayParameters parameters;
    editors::ClassicParametersEditor editor (parameters);
    host.show (editor, { 10, 10, 400, 24 });

    // Collects the bounds of the sliders that take part in the layout, in the order volume, pan,
    // tune, delay. One that is hidden or no longer a child of the editor is left out, so the size
    // of the result is the number of shown sliders.
    const auto xs = [&]
    {
        juce::Array<juce::Rectangle<int>> bounds;

        for (auto* s : { &editor.getVolumeSlider(), &editor.getPanSlider(), &editor.getTuneSlider(), &editor.getDelaySlider() })
            if (s->getParentComponent() == &editor && s->isVisible())
                bounds.add (s->getBounds());

        return bounds;
    };

    using R = juce::Rectangle<int>;
    // 400 / 4 = 100 pixels for each.
    EXPECT_EQ (xs(), (juce::Array<R> { R (0, 0, 100, 24), R (100, 0, 100, 24), R (200, 0, 100, 24), R (300, 0, 100, 24) }));
    EXPECT_EQ (editor.getVolumeSlider().getIconName(), "volume");
    EXPECT_EQ (editor.getPanSlider().getIconName(), "pan");
    EXPECT_EQ (editor.getTuneSlider().getIconName(), "note");
    EXPECT_EQ (editor.getDelaySlider().getIconName(), "clock");
    EXPECT_EQ (editor.getDelaySlider().getParameter(), &parameters.getPredelay());

    // 400 / 3 is 133 in whole pixels; the last pixel at the right stays unused.
    const juce::Array<R> three { R (0, 0, 133, 24), R (133, 0, 133, 24), R (266, 0, 133, 24) };

    // An owner that adds a child of its own shifts nothing.
    juce::Component extra;
    editor.addAndMakeVisible (extra);
    // Called by hand here and below, as the size has not changed and the layout has to be run
    // again.
    editor.resized();
    EXPECT_EQ (xs().size(), 4);
    EXPECT_EQ (xs()[3], R (300, 0, 100, 24));

    // Hidden but still a child: its share must go to the other three.
    editor.getDelaySlider().setVisible (false);
    editor.resized();
    EXPECT_EQ (xs(), three);

    // Made visible again first, so that in the next step only the missing parent can keep the
    // slider out of the layout.
    editor.getDelaySlider().setVisible (true);
    editor.removeChildComponent (&editor.getDelaySlider());
    editor.resized();
    EXPECT_EQ (xs(), three);
}

TEST (EnvelopeFollowerModulationSourceInlineUI, TheRowGivesTheSlidersWhatTheNameLeaves)
{
    test::TestHost host;
    test::ModulationScene scene;
    auto* follower = scene.addFollower ("input");
    ASSERT_NE (follower, nullptr);

    auto made = follower->createInlineEditor();
    auto* row = dynamic_cast<editors::EnvelopeFollowerModulationSourceInlineUI*> (made.get());
    ASSERT_NE (row, nullptr);
    host.show (*row, { 10, 10, 400, 24 });

    // Compares the row with the stored expectation and returns a list of differences, which is
    // printed if it is not empty.
    const auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-follower-row"),
                                                               "editors-follower-row");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_EQ (row->getAttackSlider().getParameter(), &follower->getAttackParameter());
    EXPECT_EQ (row->getGainSlider().getParameter(), &follower->getGainParameter());

    // Narrower and narrower down to nothing: whatever the name takes, no child may end up with a
    // negative width.
    for (int width : { 150, 100, 40, 0 })
    {
        SCOPED_TRACE (width);
        row->setSize (width, 24);

        for (auto* child : row->getChildren())
            EXPECT_GE (child->getWidth(), 0) << child->getComponentID();
    }

    // Other sources answer the plain row.
    auto plain = scene.lfo1->createInlineEditor();
    EXPECT_NE (dynamic_cast<editors::ModulationSourceGUI*> (plain.get()), nullptr);
    // Both casts are needed: the first shows that the source made the plain row, the second that
    // it is not the follower's.
    EXPECT_EQ (dynamic_cast<editors::EnvelopeFollowerModulationSourceInlineUI*> (plain.get()), nullptr);
}
