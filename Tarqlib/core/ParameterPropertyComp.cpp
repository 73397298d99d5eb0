// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterPropertyComp.h"

#include "Parameter.h"
#include "ParameterWidgets.h"

namespace tarq::core
{

// Builds a property row around the widget that ParameterWidgets::create returns.
ParameterPropertyComp::ParameterPropertyComp (Parameter& parameter)
    : juce::PropertyComponent (parameter.getDisplayName(), 20)
{
    slider = ParameterWidgets::create (&parameter, parameter.getDisplayName(), ParameterWidgets::Kind::property);
    setTooltip ({});
    // PropertyComponent lays out its child at index 0, so the slider has to remain the first child
    // added.
    addAndMakeVisible (*slider);
    setComponentID (parameter.getTranslationKey());
}

ParameterPropertyComp::~ParameterPropertyComp() = default;

} // namespace tarq::core
