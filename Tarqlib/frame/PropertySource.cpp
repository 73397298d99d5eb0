// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertySource.h"

namespace tarq::frame
{

void PropertySource::addToPropertyPanel (juce::PropertyPanel& panel)
{
    auto rows = getPropertyComponents();
    const auto title = getPropertySectionName();

    if (rows.isEmpty())
        return;

    const auto textColour = panel.getLookAndFeel().findColour (juce::Label::textColourId);

    for (auto* row : rows)
    {
        row->setPreferredHeight (20);
        row->setColour (juce::PropertyComponent::labelTextColourId, textColour);
        row->setVisible (true);
    }

    panel.addSection (title, rows);
}

} // namespace tarq::frame
