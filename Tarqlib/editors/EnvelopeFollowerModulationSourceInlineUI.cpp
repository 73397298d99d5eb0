// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeFollowerModulationSourceInlineUI.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/EnvelopeFollowerModulationSource.h"

namespace tarq::editors
{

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

void EnvelopeFollowerModulationSourceInlineUI::resized()
{
    ModulationSourceGUI::resized();

    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    getIconButton().setBounds (0, 0, a, a);
    getMuteButton().setBounds (a, 0, a, a);
    getDeleteButton().setBounds (nonNegative (w - a), 0, a, a);

    if (auto* label = getNameLabel())
        label->setBounds (2 * a, 0, 2 * gui::TobbelLook::getInstance()->widthUnit, getHeight());

    const auto x = getNameLabel() != nullptr ? getNameLabel()->getRight() : 2 * a;
    const auto d = nonNegative ((int) ((w - a - x) / 3));
    attack.setBounds (x, 0, d, a);
    release.setBounds (attack.getRight(), 0, d, a);
    gain.setBounds (release.getRight(), 0, nonNegative (w - a - release.getRight()), a);
}

} // namespace tarq::editors
