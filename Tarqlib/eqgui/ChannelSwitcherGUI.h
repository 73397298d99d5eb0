// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarq::eq
{
class ChannelSwitches;
}

namespace tarq::eqgui
{

/** The five on/off switches of a channel switch set in one row: "left", "right", "side", "mid"
    and "all", under an optional title. "all" takes the rest of the row, or "mid" does while
    "all" is hidden. The switches are held weakly through their sliders. [message thread] */
class ChannelSwitcherGUI : public juce::Component
{
public:
    ChannelSwitcherGUI (eq::ChannelSwitches& switches, const juce::String& title);
    ~ChannelSwitcherGUI() override;

    /** The switches' sliders by channel name ("left", "right", "side", "mid", "all"). */
    gui::ParameterSlider* getSlider (const juce::String& channelName) const;
    juce::Label& getTitle() noexcept                        { return title; }

    void resized() override;

protected:
    juce::Label title;

private:
    // In the order of the row: left, right, side, mid, all.
    std::array<std::unique_ptr<gui::ParameterSlider>, 5> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSwitcherGUI)
};

/** The channel switch bar of a stereo analyser reference: the switcher without its title.
    [message thread] */
class StereoAnalyzerChannelSwitcherGUI : public ChannelSwitcherGUI
{
public:
    explicit StereoAnalyzerChannelSwitcherGUI (eq::ChannelSwitches& switches);
    ~StereoAnalyzerChannelSwitcherGUI() override;

    eq::ChannelSwitches* getSwitches() const;

private:
    juce::WeakReference<eq::ChannelSwitches> switchSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzerChannelSwitcherGUI)
};

} // namespace tarq::eqgui
