// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSourceGUI.h"

#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::modulation
{
class EnvelopeFollowerModulationSource;
}

namespace tarq::editors
{

/** The row of an envelope follower in a source list: the source row with mute and delete, and
    sliders for "attack", "release" and "gain". [message thread] */
class EnvelopeFollowerModulationSourceInlineUI : public ModulationSourceGUI
{
public:
    explicit EnvelopeFollowerModulationSourceInlineUI (modulation::EnvelopeFollowerModulationSource& follower);
    ~EnvelopeFollowerModulationSourceInlineUI() override;

    gui::ToolbarSlider& getAttackSlider() noexcept      { return attack; }
    gui::ToolbarSlider& getReleaseSlider() noexcept     { return release; }
    gui::ToolbarSlider& getGainSlider() noexcept        { return gain; }

    void resized() override;

private:
    gui::ToolbarSlider attack, release, gain;
    juce::WeakReference<modulation::EnvelopeFollowerModulationSource> follower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeFollowerModulationSourceInlineUI)
};

} // namespace tarq::editors
