// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarq::eq
{
class AnalyserSettings;
}

namespace tarq::eqgui
{

/** The analyser settings bar: seven knobs in one row ("range", "center", "slope", "smooth",
    "release", "refreshRate", "order"). A release of a press on the "release" knob asks the
    settings once to reset the held peaks of every curve. Taller than wide, only "range" shows.
    The settings are held weakly. [message thread] */
class AnalyserSetupGUI : public juce::Component
{
public:
    static constexpr int numKnobs = 7;

    explicit AnalyserSetupGUI (eq::AnalyserSettings& settings);
    ~AnalyserSetupGUI() override;

    gui::ToolbarSlider& getKnob (int index) const           { return *knobs[(size_t) juce::jlimit (0, numKnobs - 1, index)]; }
    eq::AnalyserSettings* getSettings() const;

    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<eq::AnalyserSettings> settings;
    std::array<std::unique_ptr<gui::ToolbarSlider>, numKnobs> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserSetupGUI)
};

} // namespace tarq::eqgui
