// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Tagomat;

/** The row of item-kind switches above the tag grid: one slider per registered kind, in
    registration order, showing the kind's icon, as squares of the row's height, centred.
    [message thread] */
class TypeFilterListGUI : public juce::Component
{
public:
    explicit TypeFilterListGUI (Tagomat* library);
    ~TypeFilterListGUI() override;

    /** The number of switches times the row's height. */
    int getPreferredWidth() const;

    int getNumSwitches() const noexcept             { return sliders.size(); }
    gui::ParameterSlider* getSwitch (int index) const  { return sliders[index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::WeakReference<Tagomat> library;
    juce::OwnedArray<gui::ParameterSlider> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypeFilterListGUI)
};

} // namespace tarq::library
