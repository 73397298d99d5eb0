// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeFollowerModulationSourceInlineUI.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/EnvelopeFollowerModulationSource.h"

namespace tarq::editors
{

// Builds a source row with three sliders bound to the follower's own attack, release and gain
// parameters. The base class receives the same follower and supplies the mute and delete buttons,
// which are switched on here. The sliders are members and need no deletion, while the follower is
// held through a weak reference.
EnvelopeFollowerModulationSourceInlineUI::EnvelopeFollowerModulationSourceInlineUI (modulation::EnvelopeFollowerModulationSource& f)
    : ModulationSourceGUI (f),
      attack (&f.getAttackParameter(), {}, false),
      release (&f.getReleaseParameter(), {}, false),
      gain (&f.getGainParameter(), {}, false),
      follower (&f)
{
    attack.setComponentID ("attack");
    release.setComponentID ("release");
    gain.setComponentID ("gain");

    getMuteButton().setVisible (true);
    getDeleteButton().setVisible (true);

    for (auto* s : { &attack, &release, &gain })
    {
        addAndMakeVisible (*s);
        hoverWith (*s);
    }
}

EnvelopeFollowerModulationSourceInlineUI::~EnvelopeFollowerModulationSourceInlineUI() = default;

// The base runs first because it arranges its own parts of the row; the sliders are then placed in
// the order they are passed.
void EnvelopeFollowerModulationSourceInlineUI::resized()
{
    ModulationSourceGUI::resized();

    layOutWithSliders (attack, release, gain);
}

} // namespace tarq::editors
