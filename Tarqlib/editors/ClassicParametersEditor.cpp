// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClassicParametersEditor.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/PlayParameters.h"

namespace tarq::editors
{

// Lays up to four parameter sliders side by side in one row and shares the width among those that
// are shown. Both constructors end in the one that takes four parameters, which gives the sliders
// their ids and icons and adds them as children. Hiding or removing a slider does not lay out the
// others by itself, so resized() has to run afterwards.
ClassicParametersEditor::ClassicParametersEditor (sampler::PlayParameters& parameters)
    : ClassicParametersEditor (&parameters.getVolume(), &parameters.getPan(),
                               &parameters.getPitch(), &parameters.getPredelay())
{
}

ClassicParametersEditor::ClassicParametersEditor (core::Parameter* v, core::Parameter* p,
                                                  core::Parameter* t, core::Parameter* d)
    : volume (v, "vol", false),
      pan (p, "pan", false),
      tune (t, "tun", false),
      delay (d, "del", false)
{
    const std::pair<gui::ToolbarSlider*, const char*> sliders[] = {
        { &volume, "volume" }, { &pan, "pan" }, { &tune, "note" }, { &delay, "clock" }
    };
    const char* ids[] = { "vol", "pan", "tun", "del" };

    for (size_t i = 0; i < 4; ++i)
    {
        sliders[i].first->setComponentID (ids[i]);
        sliders[i].first->setIconName (sliders[i].second);
        addAndMakeVisible (*sliders[i].first);
    }
}

ClassicParametersEditor::~ClassicParametersEditor() = default;

bool ClassicParametersEditor::isShown (const juce::Component& slider) const
{
    // A slider taken out of the strip keeps its visible flag, so the parent has to be tested as
    // well.
    return slider.getParentComponent() == this && slider.isVisible();
}

void ClassicParametersEditor::resized()
{
    gui::ToolbarSlider* shown[4] = {};
    int n = 0;

    for (auto* s : { &volume, &pan, &tune, &delay })
        if (isShown (*s))
            shown[n++] = s;

    if (n == 0)
        return;

    // Only the four sliders count: a removed or hidden one leaves no hole, and children that an
    // owner adds do not narrow them.
    const auto r = gui::TobbelLook::getInstance()->rowHeight;
    const auto b = getWidth() / n;

    for (int i = 0; i < n; ++i)
    {
        const auto x = i * b;
        // Integer division loses up to n - 1 pixels, and "del", the last in order, takes them:
        // four sliders on 203 pixels get 50, 50, 50 and 53.
        const auto width = shown[i] == &delay ? getWidth() - x : b;
        shown[i]->setBounds (x, 0, juce::jmax (0, width), r);
    }
}

} // namespace tarq::editors
