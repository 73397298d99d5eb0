// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{

class Parameter;

/** The row that puts one parameter into a property panel: named after the parameter's display
    name, 20 pixels high, its slider the only child, its component ID the parameter's translation
    key (so help finds the row by the key of the parameter's title). The slider follows the
    parameter by itself, so refresh() does nothing. [message thread]
*/
class ParameterPropertyComp : public juce::PropertyComponent
{
public:
    explicit ParameterPropertyComp (Parameter& parameter);
    ~ParameterPropertyComp() override;

    juce::Component* getSlider() const noexcept     { return slider.get(); }

    void refresh() override {}

private:
    std::unique_ptr<juce::Component> slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPropertyComp)
};

} // namespace tarq::core
