// SPDX-License-Identifier: GPL-3.0-or-later
#include "LFOInlineGUI.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/LFO.h"

namespace tarq::editors
{

// Extends a modulation source row with three sliders bound to the LFO's tempo, frequency and phase
// parameters, shows the mute and delete buttons, and leaves the rest to the base class.
LFOInlineGUI::LFOInlineGUI (modulation::LFO& lfo)
    : ModulationSourceGUI (lfo),
      tempo (&lfo.getTempoParameter(), {}, false),
      freq (&lfo.getFreqParameter(), {}, false),
      phase (&lfo.getPhaseParameter(), "phase", false)
{
    tempo.setComponentID ("tempo");
    freq.setComponentID ("freq");
    phase.setComponentID ("phase");

    getMuteButton().setVisible (true);
    getDeleteButton().setVisible (true);

    for (auto* s : { &tempo, &freq, &phase })
    {
        addAndMakeVisible (*s);
        hoverWith (*s);
    }
}

LFOInlineGUI::~LFOInlineGUI() = default;

void LFOInlineGUI::resized()
{
    ModulationSourceGUI::resized();

    // Runs after the base layout, so the positions set here are the ones that stand.
    layOutWithSliders (tempo, freq, phase);
}

} // namespace tarq::editors
