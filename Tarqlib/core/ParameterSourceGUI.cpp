// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterSourceGUI.h"

#include "Parameter.h"
#include "ParameterWidgets.h"

#include "Tarqlib/gui/DocTool.h"
#include "Tarqlib/gui/IconButton.h"

namespace tarq::core
{

// Builds two parameter views from widgets made by ParameterWidgets::create. The panel registers
// with its source and makes its whole slider stack anew on each change message, while the help
// view gathers its icon, texts and slider once, in its constructor. Both own their widgets and
// refer to what they show weakly, so the source or parameter may be destroyed first.
ParameterSourceGUI::ParameterSourceGUI (ParameterSource& sourceToShow)
    : source (&sourceToShow)
{
    sourceToShow.addChangeListener (this);
    rebuild();
}

ParameterSourceGUI::~ParameterSourceGUI()
{
    // A source that died earlier reads as null here, and there is then no registration left to
    // undo.
    if (auto* s = source.get())
        s->removeChangeListener (this);

    sliders.clear();
}

void ParameterSourceGUI::rebuild()
{
    sliders.clear();

    if (auto* s = source.get())
    {
        const auto count = s->getNumParameters();

        // Counting down puts the last parameter first: with three parameters, sliders[0] shows
        // parameter 2 and sliders[2] shows parameter 0.
        for (int index = count; --index >= 0;)
        {
            auto slider = ParameterWidgets::create (s->getParameter (index), {}, ParameterWidgets::Kind::toolbar);
            addAndMakeVisible (*slider);
            // addAndMakeVisible takes no ownership of a component passed by reference, so the
            // array takes over the pointer and deletes it on the next rebuild.
            sliders.add (slider.release());
        }
    }

    // New children have no bounds yet and the panel's own size has not changed, so no resize
    // callback would come by itself.
    resized();
}

void ParameterSourceGUI::resized()
{
    // Also keeps the division below from dividing by zero.
    if (sliders.isEmpty())
        return;

    // Integer division drops the remainder: a height of 100 with three sliders gives rows of 33
    // and leaves 1 pixel free at the bottom.
    const auto row = getHeight() / sliders.size();

    for (int i = 0; i < sliders.size(); ++i)
        sliders[i]->setBounds (0, i * row, getWidth(), row);
}

//==============================================================================
ParameterAnalyzer::ParameterAnalyzer (Parameter* parameterToShow)
    : parameter (parameterToShow)
{
    titleLabel.setJustificationType (juce::Justification::centred);
    textLabel.setJustificationType (juce::Justification::centred);

    if (parameterToShow != nullptr)
    {
        slider = ParameterWidgets::create (parameterToShow, {}, ParameterWidgets::Kind::help);

        if (parameterToShow->getIconName().isNotEmpty())
            iconName = parameterToShow->getIconName();

        const auto key = parameterToShow->getTranslationKey();
        auto& docs = *gui::DocTool::getInstance();
        // Without a documented title the panel still names its parameter.
        const auto title = docs.getTitle (key);
        titleLabel.setText (title.isNotEmpty() ? title : parameterToShow->getDisplayName(), juce::dontSendNotification);

        // The label fits the text to its width when it is drawn ("..." when too long), so the
        // text stays right whatever size the component gets later.
        const auto shortText = parameterToShow->getShortText();
        // The documentation text is only a fallback for a parameter that has no short text of its
        // own.
        textLabel.setText (shortText.isNotEmpty() ? shortText : docs.getText (key), juce::dontSendNotification);
        textLabel.setMinimumHorizontalScale (1.0f);
    }

    // Made after the block above, because iconName may have been replaced there.
    iconButton = std::make_unique<gui::IconButton> (iconName);
    addAndMakeVisible (*iconButton);
    addAndMakeVisible (titleLabel);

    if (slider != nullptr)
        addAndMakeVisible (*slider);

    addAndMakeVisible (textLabel);
}

ParameterAnalyzer::~ParameterAnalyzer() = default;

juce::Button& ParameterAnalyzer::getIconButton() noexcept
{
    return *iconButton;
}

void ParameterAnalyzer::resized()
{
    if (slider == nullptr)
        return;

    const auto h = getHeight();
    const auto w = getWidth();

    iconButton->setBounds (0, 0, h, h);
    slider->setBounds (w - 3 * widthUnit, 0, 3 * widthUnit, h);

    // Up to 48 pixels everything shares one line. At 400 by 40, the icon takes x 0 to 40, the
    // title 40 to 130, the text 130 to 310 and the slider 310 to 400. The jmax calls stop a narrow
    // component from producing negative widths.
    if (h <= 2 * rowHeight)
    {
        titleLabel.setBounds (iconButton->getRight(), 0, 3 * widthUnit, h);
        textLabel.setBounds (titleLabel.getRight(), 0, juce::jmax (0, slider->getX() - titleLabel.getRight()), h);
    }
    else
    {
        // Taller than two rows: the title takes one row and the text the rest below it.
        titleLabel.setBounds (iconButton->getRight(), 0, juce::jmax (0, w - slider->getWidth() - iconButton->getWidth()), rowHeight);
        textLabel.setBounds (iconButton->getRight(), titleLabel.getBottom(), juce::jmax (0, w - iconButton->getRight()), h - rowHeight);
    }
}

} // namespace tarq::core
