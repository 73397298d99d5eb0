// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/ReferenceButtons.h"

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/ColorPickerButton.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/NamableObjectLabel.h"
#include "Tarqlib/gui/ParameterSlider.h"

#include <memory>

namespace tarq::fx
{
class Saturation;
}

namespace tarq::eq
{
class AnalyserSettings;
class EQScene;
class EQScenes;
class EQScenesInstanceReference;
}

namespace tarq::eqgui
{

/** The strip of one instance reference: the referenced instance's colour, name, main switches,
    saturation controls and level meter, and the switches that choose whether its curve and
    analysers are drawn. It is the master strip at the top of the EQ editor and the row of every
    reference in a reference list.

    Alt on a switch or saturation control drives the same control of every selected resolving
    reference (or of all of them when at most one is selected), each parameter once. The
    saturation menus (right button) and toggles (middle button, or Alt + Shift) act on those
    targets in one "change saturation" step, which is begun only when such an action is carried
    out. The reference, its instance and the settings are held weakly: once they have gone the
    strip does nothing until its list removes it. [message thread]
*/
class ReferenceGUI : public gui::AudioItemComp
{
public:
    explicit ReferenceGUI (eq::EQScenesInstanceReference& reference);
    ~ReferenceGUI() override;

    eq::EQScenesInstanceReference* getReference() const;

    /** The controls, for the layout and the tests. */
    gui::ColorPickerButton* getColourButton() const          { return colourButton.get(); }
    gui::NamableObjectLabel* getInstanceName() const         { return instanceName.get(); }
    gui::ToolbarSlider* getBypass() const                    { return bypass.get(); }
    GraphButton* getGraphButton() const                      { return graphButton.get(); }
    CurveButton* getCurveButton() const                      { return curveButton.get(); }
    gui::ParameterSlider* getMonitor() const                 { return monitor.get(); }
    gui::ToolbarSlider* getGain() const                      { return gain.get(); }
    gui::ToolbarSlider* getScale() const                     { return scale.get(); }
    gui::ToolbarSlider* getCurveBypass() const               { return curveBypass.get(); }
    gui::ToolbarSlider* getInputSaturation() const           { return inputSaturation.get(); }
    gui::ToolbarSlider* getOutputSaturation() const          { return outputSaturation.get(); }
    gui::MeterGUI* getMeter() const                          { return meter.get(); }
    gui::ToolbarSlider* getLock() const                      { return lock.get(); }

    /** The meter's refresh interval as last set: 1000 / the analyser refresh rate. */
    int getMeterIntervalMs() const noexcept                  { return meterIntervalMs; }

    /** One look of the editor's quiet-repaint check at the level meter: the meter stops
        repainting once its levels stayed put for a second of looks, and repaints at its interval
        again as soon as they move. Answers whether the meter repaints. */
    bool checkQuietMeter();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void selectWithModifiers (core::ListItem* item, juce::ModifierKeys mods) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    enum class Control { none, colour, name, bypass, monitor, curveBypass, scale, inputSaturation, outputSaturation, other };

    Control controlOf (const juce::MouseEvent& e) const;
    gui::ParameterSlider* sliderOf (Control control) const;
    static core::Parameter* parameterOf (Control control, eq::EQScene& scene);
    static fx::Saturation* saturationOf (Control control, eq::EQScene& scene);

    /** The references the strip's multi-target actions reach: with alt the selected resolving
        references (all resolving ones when at most one is selected), else its own. */
    juce::Array<eq::EQScenesInstanceReference*> getTargets (bool withAlt) const;
    bool isListRow() const;
    void updateMeterInterval();
    void showSaturationMenu (Control control, bool withAlt);
    void toggleSaturations (Control control, bool withAlt);
    void showSwitchMenu (Control control);

    juce::WeakReference<eq::EQScenesInstanceReference> reference;
    juce::WeakReference<eq::EQScenes> instance;
    juce::WeakReference<eq::AnalyserSettings> settings;

    std::unique_ptr<gui::ColorPickerButton> colourButton;
    std::unique_ptr<gui::NamableObjectLabel> instanceName;
    std::unique_ptr<gui::ToolbarSlider> bypass;
    std::unique_ptr<GraphButton> graphButton;
    std::unique_ptr<CurveButton> curveButton;
    std::unique_ptr<gui::ParameterSlider> monitor;
    std::unique_ptr<gui::ToolbarSlider> gain, scale, curveBypass, inputSaturation, outputSaturation;
    std::unique_ptr<gui::MeterGUI> meter;
    std::unique_ptr<gui::ToolbarSlider> lock;
    Control pressed = Control::none;
    int meterIntervalMs = 0;
    juce::WeakReference<fx::Meter> meterSource;
    double lastMeterLevels[4] = { -1.0, -1.0, -1.0, -1.0 };
    int meterStillLooks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceGUI)
};

} // namespace tarq::eqgui
