// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelSwitcherGUI.h"

#include "Tarqlib/eq/ChannelSwitches.h"

namespace tarq::eqgui
{

namespace
{
    // Shows a set of channel switches as a row of sliders, with an optional title above. This
    // array ties everything together: its order gives each slider its switch, its component id and
    // its place in the row, and getSlider() searches it by name. The layout depends on whether the
    // title and the "all" slider are visible, so both are settled in the constructors, before the
    // first layout.
    const char* const rowOrder[] = { "left", "right", "side", "mid", "all" };
}

ChannelSwitcherGUI::ChannelSwitcherGUI (eq::ChannelSwitches& switches, const juce::String& titleText)
{
    title.setName ("title");
    title.setText (titleText, juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        sliders[i] = std::make_unique<gui::ParameterSlider> (switches.getSwitch (rowOrder[i]), juce::String(), false);
        sliders[i]->setIconName ({});
        sliders[i]->setComponentID (rowOrder[i]);
        addAndMakeVisible (*sliders[i]);
    }

    // A set whose "all" key reads another channel's switch has no "all" of its own to show.
    sliders[4]->setVisible (switches.getSwitch ("all") != nullptr && switches.getSwitch ("all") != switches.getSwitch ("mid"));
}

ChannelSwitcherGUI::~ChannelSwitcherGUI() = default;

gui::ParameterSlider* ChannelSwitcherGUI::getSlider (const juce::String& channelName) const
{
    // The names must match exactly, including case; any other name gives null. A hidden "all"
    // slider is still returned.
    for (size_t i = 0; i < sliders.size(); ++i)
        if (channelName == rowOrder[i])
            return sliders[i].get();

    return nullptr;
}

void ChannelSwitcherGUI::resized()
{
    auto area = getLocalBounds();

    // A shown title takes the upper half: at height 40 the switches get the lower 20. Otherwise
    // they get the full height.
    if (title.getText().isNotEmpty() && title.isVisible())
        title.setBounds (area.removeFromTop (getHeight() / 2));
    else
        title.setBounds ({});

    auto& all = *sliders[4];
    // The last visible slider absorbs the rounding. At width 102 five columns are 20 wide and
    // "all" gets 22; without it four columns are 25 wide and "mid" gets 27.
    const int column = all.isVisible() ? getWidth() / 5 : getWidth() / 4;
    int x = 0;

    for (size_t i = 0; i < 3; ++i, x += column)
        sliders[i]->setBounds (x, area.getY(), column, area.getHeight());

    if (all.isVisible())
    {
        sliders[3]->setBounds (x, area.getY(), column, area.getHeight());
        x += column;
        all.setBounds (x, area.getY(), getWidth() - x, area.getHeight());
    }
    else
    {
        sliders[3]->setBounds (x, area.getY(), getWidth() - x, area.getHeight());
    }
}

//==============================================================================
StereoAnalyzerChannelSwitcherGUI::StereoAnalyzerChannelSwitcherGUI (eq::ChannelSwitches& switches)
    : ChannelSwitcherGUI (switches, {}),
      switchSet (&switches)
{
    // Visibility is tested as well as the text, so the row keeps the full height even if a text is
    // set later.
    title.setVisible (false);
}

StereoAnalyzerChannelSwitcherGUI::~StereoAnalyzerChannelSwitcherGUI() = default;

eq::ChannelSwitches* StereoAnalyzerChannelSwitcherGUI::getSwitches() const
{
    return switchSet.get();
}

} // namespace tarq::eqgui
