// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ParameterList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{
class IconButton;
}

namespace tarq::core
{

/** The generic panel of an object that offers parameters: one slider per parameter, stacked in
    rows of equal height with the parameter of the highest index at the top and parameter 0 at the
    bottom. It rebuilds its sliders whenever the source sends a change message; a source that has
    gone leaves the panel empty. [message thread]
*/
class ParameterSourceGUI : public juce::Component,
                           public juce::ChangeListener
{
public:
    explicit ParameterSourceGUI (ParameterSource& source);
    ~ParameterSourceGUI() override;

    /** Deletes the sliders and makes one for each parameter of the source, from the last index
        down to 0, then lays them out. */
    void rebuild();

    /** The sliders in array order: the source's last parameter first. */
    int getNumSliders() const noexcept                      { return sliders.size(); }
    juce::Component* getSlider (int index) const noexcept   { return sliders[index]; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override  { rebuild(); }
    void resized() override;

private:
    juce::OwnedArray<juce::Component> sliders;
    juce::WeakReference<ParameterSource> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSourceGUI)
};

/** The inline help component of a parameter widget: the parameter's icon, its documented title,
    a short text and a working slider for the same parameter. One made for a parameter that has
    gone has no slider, empty labels and lays out nothing. [message thread]
*/
class ParameterAnalyzer : public juce::Component
{
public:
    explicit ParameterAnalyzer (Parameter* parameter);
    ~ParameterAnalyzer() override;

    /** The icon shown: the parameter's icon name, "star" when it names none. */
    juce::String getIconName() const                        { return iconName; }

    juce::Label& getTitleLabel() noexcept                   { return titleLabel; }
    juce::Label& getTextLabel() noexcept                    { return textLabel; }
    juce::Component* getSlider() const noexcept             { return slider.get(); }
    juce::Button& getIconButton() noexcept;

    /** Row height and column unit of the layout. */
    static constexpr int rowHeight = 24;
    static constexpr int widthUnit = 30;

    void resized() override;

private:
    std::unique_ptr<gui::IconButton> iconButton;
    juce::Label titleLabel, textLabel;
    juce::WeakReference<Parameter> parameter;
    std::unique_ptr<juce::Component> slider;
    juce::String iconName { "star" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterAnalyzer)
};

} // namespace tarq::core
