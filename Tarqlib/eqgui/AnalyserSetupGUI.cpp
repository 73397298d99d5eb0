// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalyserSetupGUI.h"

#include "Tarqlib/eq/AnalyserSettings.h"

namespace tarq::eqgui
{

// Builds one slider for each analyser parameter and turns a mouse release on the release slider
// into a peak reset. The constructor fixes the slider order, which resized() and mouseUp() rely on
// through the indices 0, 1 and 4. The sliders' mouse events arrive here because this component
// listens to them, and the settings are looked up again on each release since they may have gone.
AnalyserSetupGUI::AnalyserSetupGUI (eq::AnalyserSettings& s)
    : settings (&s)
{
    core::Parameter* parameters[] = { &s.getRangeParameter(), &s.getCenterParameter(), &s.getSlopeParameter(),
                                      &s.getSmoothParameter(), &s.getReleaseParameter(), &s.getRefreshRateParameter(),
                                      &s.getOrderParameter() };

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const bool isOrder = i == knobs.size() - 1;
        knobs[i] = std::make_unique<gui::ToolbarSlider> (parameters[i], juce::String(), isOrder);
        knobs[i]->setComponentID (parameters[i]->getName());
        addAndMakeVisible (*knobs[i]);
        knobs[i]->addMouseListener (this, true);
    }
}

AnalyserSetupGUI::~AnalyserSetupGUI()
{
    // The listeners are removed while the knobs still exist, because the array frees them after
    // this body.
    for (auto& knob : knobs)
        knob->removeMouseListener (this);
}

eq::AnalyserSettings* AnalyserSetupGUI::getSettings() const
{
    return settings.get();
}

void AnalyserSetupGUI::resized()
{
    const int w = getWidth(), h = getHeight();

    if (h >= w)
    {
        // Only "range" fits: "center" and "release" stack below it, out of sight, and the other
        // knobs get no room at all rather than keeping their place from a wide layout.
        for (auto& knob : knobs)
            knob->setBounds ({});

        knobs[0]->setBounds (0, 0, w, h);
        knobs[1]->setBounds (0, h, w, h);
        knobs[4]->setBounds (0, 2 * h, w, h);
        return;
    }

    const int column = w / numKnobs;

    // The last knob takes what the division leaves: at width 100 a column is 14, so it starts at
    // 84 and is 16 wide.
    for (int i = 0; i < numKnobs; ++i)
        knobs[(size_t) i]->setBounds (i * column, 0, i == numKnobs - 1 ? w - i * column : column, h);
}

void AnalyserSetupGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* s = settings.get();

    if (s == nullptr)
        return;

    // The event may come from a child inside the knob, so the walk climbs until it meets the knob
    // or this component.
    for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (c == knobs[4].get())
        {
            s->requestPeakReset();
            return;
        }
}

} // namespace tarq::eqgui
