// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertySource.h"

namespace tarq::frame
{

// Passes a source's rows, styled alike, to a panel as one section, and asks for the title only
// when there are rows to show.
void PropertySource::addToPropertyPanel (juce::PropertyPanel& panel)
{
    const auto rows = getPropertyComponents();

    if (! rows.isEmpty())
        addSectionToPanel (panel, rows, getPropertySectionName());
}

void PropertySource::addSectionToPanel (juce::PropertyPanel& panel, const juce::Array<juce::PropertyComponent*>& rows,
                                        const juce::String& title)
{
    for (auto* row : rows)
    {
        row->setPreferredHeight (20);
        row->setOpaque (false);
        row->setColour (juce::PropertyComponent::labelTextColourId, juce::Colour (0xffffffff));

        // Reaches direct children only, counting down: three children give 2, 1, 0, and a row
        // without children skips the body.
        for (int i = row->getNumChildComponents(); --i >= 0;)
            row->getChildComponent (i)->setOpaque (false);
    }

    panel.addSection (title, rows, true);
}

} // namespace tarq::frame
