// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSourceGUI.h"

#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::modulation
{
class LFO;
}

namespace tarq::editors
{

/** The row of an LFO in a source list: icon, mute, name, then "tempo", "freq" and "phase" sliders
    sharing the rest up to the delete button. Everything else is the source row's.
    [message thread] */
class LFOInlineGUI : public ModulationSourceGUI
{
public:
    explicit LFOInlineGUI (modulation::LFO& lfo);
    ~LFOInlineGUI() override;

    gui::ToolbarSlider& getTempoSlider() noexcept      { return tempo; }
    gui::ToolbarSlider& getFreqSlider() noexcept       { return freq; }
    gui::ToolbarSlider& getPhaseSlider() noexcept      { return phase; }

    void resized() override;

private:
    gui::ToolbarSlider tempo, freq, phase;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOInlineGUI)
};

} // namespace tarq::editors
