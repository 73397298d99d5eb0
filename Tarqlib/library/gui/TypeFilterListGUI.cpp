// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypeFilterListGUI.h"

#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

// Builds one icon switch per item kind when constructed and lays them out as squares. Each switch
// is bound to the enabled value in the library's own entry. The row is filled once, so a kind
// registered later gets no switch here.
TypeFilterListGUI::TypeFilterListGUI (Tagomat* owner)
    : library (owner)
{
    setComponentID ("TypeFilters");

    if (owner == nullptr)
        return;

    for (int i = 0; i < owner->getNumItemTypes(); ++i)
    {
        auto* entry = owner->getItemType (i);
        const auto icon = entry->descriptor->getIconName();
        auto* slider = sliders.add (new gui::ParameterSlider (&entry->enabled, {}, false));
        slider->setIconName (icon);
        slider->setComponentID ("ItemType" + icon.toUpperCase());
        addAndMakeVisible (slider);
    }
}

TypeFilterListGUI::~TypeFilterListGUI() = default;

int TypeFilterListGUI::getPreferredWidth() const
{
    return sliders.size() * getHeight();
}

void TypeFilterListGUI::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->baseColour);
}

void TypeFilterListGUI::resized()
{
    const int h = getHeight();
    // Seven switches in a row 24 high and 336 wide start at (336 - 168) / 2 = 84; in too narrow a
    // row they start at 0 and run past the right edge.
    int x = juce::jmax (0, (getWidth() - sliders.size() * h) / 2);

    for (auto* slider : sliders)
    {
        slider->setBounds (x, 0, h, h);
        x += h;
    }
}

} // namespace tarq::library
