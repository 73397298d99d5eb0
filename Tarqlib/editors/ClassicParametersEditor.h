// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::sampler
{
class PlayParameters;
}

namespace tarq::editors
{

/** The strip of the four play parameters that pads and sounds share: "vol", "pan", "tun" and
    "del" (predelay). The shown sliders share the width equally; an owner may remove or hide any
    of them (pads hide "del"), which the others fill. [message thread]
*/
class ClassicParametersEditor : public juce::Component
{
public:
    explicit ClassicParametersEditor (sampler::PlayParameters& parameters);

    /** The same strip on four separate parameters (any may be null: its slider shows none). */
    ClassicParametersEditor (core::Parameter* volume, core::Parameter* pan,
                             core::Parameter* tune, core::Parameter* predelay);

    ~ClassicParametersEditor() override;

    gui::ToolbarSlider& getVolumeSlider() noexcept      { return volume; }
    gui::ToolbarSlider& getPanSlider() noexcept         { return pan; }
    gui::ToolbarSlider& getTuneSlider() noexcept        { return tune; }
    gui::ToolbarSlider& getDelaySlider() noexcept       { return delay; }

    void resized() override;

private:
    bool isShown (const juce::Component& slider) const;

    gui::ToolbarSlider volume, pan, tune, delay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClassicParametersEditor)
};

} // namespace tarq::editors
