// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/NamableObjectLabel.h"
#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::modulation
{
class FlexibleEnvelopeSegment;
}

namespace tarq::editors
{

/** The row of one envelope segment: its name, "time" with the "clock" switch and "vol" with the
    "volume" switch; the switches put the parameter on the envelope's own row (outside the undo
    history). Filled with the accent while the segment is selected. Holds the segment weakly.
    [message thread] */
class SegmentModulationsGUI : public juce::Component,
                              public juce::ChangeListener,
                              public juce::Button::Listener
{
public:
    explicit SegmentModulationsGUI (modulation::FlexibleEnvelopeSegment& segment);
    ~SegmentModulationsGUI() override;

    modulation::FlexibleEnvelopeSegment* getSegment() const;

    gui::ToolbarSlider& getTimeSlider() noexcept       { return timeSlider; }
    gui::ToolbarSlider& getVolSlider() noexcept        { return volSlider; }
    gui::IconButton& getClockButton() noexcept         { return clockButton; }
    gui::IconButton& getVolumeButton() noexcept        { return volumeButton; }
    gui::NamableObjectLabel& getNameLabel() noexcept   { return nameLabel; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<modulation::FlexibleEnvelopeSegment> segment;
    gui::ToolbarSlider timeSlider;
    gui::ToolbarSlider volSlider;
    gui::NamableObjectLabel nameLabel;
    gui::IconButton clockButton { "clock" };
    gui::IconButton volumeButton { "volume" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentModulationsGUI)
};

} // namespace tarq::editors
