// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/core/ParameterWidgets.h"
#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** A source of a changing number of parameters. */
    struct Source : public core::ParameterSource
    {
        // Checks the components that show parameters: a panel with a slider for each parameter of
        // a source, a row with icon and texts, a property row, and the plain slider they use by
        // default. Parameters and sources report changes through the message queue, so the tests
        // pump it before they look at the components. An installed factory can replace the
        // sliders, and it is shared by the whole process. Sources and parameters are declared
        // before the components that refer to them, unless a test wants them to go first.
        int getNumParameters() const override                  { return parameters.size(); }
        // OwnedArray answers null for an index outside it, so no range check is needed here.
        core::Parameter* getParameter (int index) const override   { return parameters[index]; }

        juce::OwnedArray<core::SimpleParameter> parameters;
    };

    core::Parameter* sliderParameter (juce::Component* slider)
    {
        // null can mean two things: the component is no plain slider, or it is one without a
        // parameter. The cast also accepts a null component.
        auto* plain = dynamic_cast<core::PlainParameterSlider*> (slider);
        return plain != nullptr ? plain->getParameter() : nullptr;
    }
}

TEST (ParameterSourceGUI, StacksOneSliderPerParameterWithTheLastOnTop)
{
    Source source;
    for (auto name : { "a", "b", "c" })
        source.parameters.add (new core::SimpleParameter (name, 0.0, 1.0, 0.5));

    core::ParameterSourceGUI panel (source);
    // 90 pixels shared by three sliders give 30 each, so they start at 0, 30 and 60.
    panel.setSize (200, 90);

    ASSERT_EQ (panel.getNumSliders(), 3);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* slider = panel.getSlider (i);
        EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (0, i * 30, 200, 30));
        // Last on top: slider 0 shows parameter 2, and slider 2 shows parameter 0.
        EXPECT_EQ (sliderParameter (slider), source.parameters[2 - i]);
        EXPECT_TRUE (slider->isVisible());
    }
}

TEST (ParameterSourceGUI, RebuildsWhenTheSourceChangesAndSurvivesItsSource)
{
    // Held by pointer so that the source can be destroyed while the panel still exists.
    auto source = std::make_unique<Source>();
    core::ParameterSourceGUI panel (*source);
    panel.setSize (100, 100);
    EXPECT_EQ (panel.getNumSliders(), 0);

    source->parameters.add (new core::SimpleParameter ("a", 0.0, 1.0, 0.0));
    // Adding to the array tells nobody; the panel rebuilds only once this message has been
    // delivered.
    source->sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (panel.getNumSliders(), 1);
    EXPECT_EQ (panel.getSlider (0)->getHeight(), 100);

    source.reset();
    // The panel was built from a reference, so it must notice that the source has gone; it then
    // ends up empty and does not read it.
    panel.rebuild();
    EXPECT_EQ (panel.getNumSliders(), 0);
}

TEST (ParameterSourceGUI, ANullParameterGivesASliderWithoutParameter)
{
    struct Gappy : public core::ParameterSource
    {
        int getNumParameters() const override                    { return 1; }
        core::Parameter* getParameter (int) const override       { return nullptr; }
    } source;

    core::ParameterSourceGUI panel (source);
    ASSERT_EQ (panel.getNumSliders(), 1);
    EXPECT_EQ (sliderParameter (panel.getSlider (0)), nullptr);
    // The row is kept, so the number of sliders still matches the source's count, but a slider
    // with nothing to control is disabled.
    EXPECT_FALSE (panel.getSlider (0)->isEnabled());
}

TEST (ParameterAnalyzer, ShowsTheParametersIconOrAStar)
{
    core::SimpleParameter plain ("gain", 0.0, 1.0, 0.5);
    core::SimpleParameter withIcon ("power", 0.0, 1.0, 1.0);
    withIcon.setIconName ("power");
    withIcon.setShortText ("switches the sound");

    core::ParameterAnalyzer a (&plain);
    core::ParameterAnalyzer b (&withIcon);
    // No icon name was set for this parameter, so the star stands in.
    EXPECT_EQ (a.getIconName(), "star");
    EXPECT_EQ (b.getIconName(), "power");
    EXPECT_EQ (b.getTextLabel().getText(), "switches the sound");
    ASSERT_NE (b.getSlider(), nullptr);
    EXPECT_EQ (sliderParameter (b.getSlider()), &withIcon);

    // One row: icon, title, text, then the slider at the right.
    b.setSize (400, 24);
    // The icon is a square as high as the row, 24. The slider takes the right 90, from 400 - 90 =
    // 310, the title 90 from 24 on, and the text what remains: 310 - 114 = 196.
    EXPECT_EQ (b.getIconButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (b.getSlider()->getBounds(), juce::Rectangle<int> (310, 0, 90, 24));
    EXPECT_EQ (b.getTitleLabel().getBounds(), juce::Rectangle<int> (24, 0, 90, 24));
    EXPECT_EQ (b.getTextLabel().getBounds(), juce::Rectangle<int> (114, 0, 196, 24));

    // Taller: the title takes a row and the text the rest below.
    b.setSize (400, 100);
    // At height 100 the icon is 100 wide and the title gets 310 - 100 = 210 up to the slider. The
    // text begins below the title row with 100 - 24 = 76 in height and runs on to the right edge,
    // 300 wide.
    EXPECT_EQ (b.getTitleLabel().getBounds(), juce::Rectangle<int> (100, 0, 210, 24));
    EXPECT_EQ (b.getTextLabel().getBounds(), juce::Rectangle<int> (100, 24, 300, 76));
}

TEST (ParameterAnalyzer, AGoneParameterGivesNoSliderAndNoLayout)
{
    core::ParameterAnalyzer analyzer (nullptr);
    EXPECT_EQ (analyzer.getSlider(), nullptr);
    EXPECT_TRUE (analyzer.getTitleLabel().getText().isEmpty());
    EXPECT_TRUE (analyzer.getTextLabel().getText().isEmpty());
    analyzer.setSize (300, 24);
    // Without a parameter, resizing lays nothing out, so the icon keeps its empty bounds.
    EXPECT_TRUE (analyzer.getIconButton().getBounds().isEmpty());
}

TEST (ParameterPropertyComp, IsARowOfTheParameterAndFollowsIt)
{
    core::SimpleParameter parameter ("helpDelay", 0.0, 2.0, 0.2);
    parameter.setDisplayText ("help delay");

    core::ParameterPropertyComp first (parameter), second (parameter);
    EXPECT_EQ (first.getName(), "help delay");
    EXPECT_EQ (first.getPreferredHeight(), 20);
    // The ID is made from the parameter's name with a capital first letter, not from the display
    // text, so a changed display text does not alter it.
    EXPECT_EQ (first.getComponentID(), "HelpDelay");
    EXPECT_EQ (first.getNumChildComponents(), 1);
    EXPECT_EQ (sliderParameter (first.getSlider()), &parameter);

    // Set on the parameter and not on a slider: both rows must follow it, each through its own
    // registration.
    parameter.setValue (1.5);
    test::pumpMessages();

    for (auto* row : { &first, &second })
        EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider*> (row->getSlider())->getValue(), 1.5);
}

TEST (PlainParameterSlider, ADragIsOneUndoStepOnTheHistoryAbove)
{
    struct Editor : public juce::Component, public core::HistorySource
    {
        core::TarqHistory* getHistory() override   { return &history; }
        core::TarqHistory history;
    } editor;

    core::SimpleParameter parameter ("level", 0.0, 10.0, 0.0);
    core::PlainParameterSlider slider (&parameter, {});
    // The slider finds its history through its parents, so it has to be inside the editor before
    // the drag begins.
    editor.addAndMakeVisible (slider);
    EXPECT_EQ (slider.getLabel(), parameter.getDisplayName());

    // Called by hand as a mouse drag would do; all values set until stoppedDragging belong to one
    // step.
    slider.startedDragging();
    slider.setValue (3.0, juce::sendNotificationSync);
    slider.setValue (5.0, juce::sendNotificationSync);
    slider.stoppedDragging();
    EXPECT_DOUBLE_EQ (parameter.getValue(), 5.0);
    EXPECT_EQ (slider.getTextFromValue (5.0), parameter.getValueText());

    ASSERT_TRUE (editor.history.canUndo());
    // One undo goes from 5 straight back to 0. Were each value its own step, it would stop at 3
    // and canUndo() would still be true.
    EXPECT_TRUE (editor.history.undo());
    EXPECT_DOUBLE_EQ (parameter.getValue(), 0.0);
    EXPECT_FALSE (editor.history.canUndo());
}

TEST (ParameterWidgets, AnInstalledFactoryMakesTheWidgets)
{
    int made = 0;
    // The factory stays installed after this scope and holds a reference to the local made, so it
    // has to be cleared before the test ends.
    core::ParameterWidgets::setFactory ([&made] (core::Parameter*, const juce::String&, core::ParameterWidgets::Kind)
    {
        ++made;
        return std::make_unique<juce::Component>();
    });

    core::SimpleParameter parameter ("x", 0.0, 1.0, 0.0);
    core::ParameterPropertyComp row (parameter);
    EXPECT_EQ (made, 1);
    // The factory's bare component is used as it is, so the cast to a plain slider gives null.
    EXPECT_EQ (dynamic_cast<core::PlainParameterSlider*> (row.getSlider()), nullptr);

    // An empty function brings the plain sliders back, for the row below and for whatever test
    // runs next.
    core::ParameterWidgets::setFactory ({});
    core::ParameterPropertyComp plainRow (parameter);
    EXPECT_NE (dynamic_cast<core::PlainParameterSlider*> (plainRow.getSlider()), nullptr);
}
