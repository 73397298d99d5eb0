// SPDX-License-Identifier: GPL-3.0-or-later
#include "SegmentModulationsGUI.h"

#include "HoverRules.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"

namespace tarq::editors
{

// Shows one envelope segment as a row of name, two sliders and two switches. A click on a switch
// changes only the segment, whose change message then sets the switch's look through
// changeListenerCallback(). The same message repaints the row, which shows the selection.
SegmentModulationsGUI::SegmentModulationsGUI (modulation::FlexibleEnvelopeSegment& s)
    : segment (&s),
      timeSlider (&s.getTimeParameter(), "time", false),
      volSlider (&s.getVolumeParameter(), "vol", false),
      nameLabel (s)
{
    timeSlider.setComponentID ("time");
    volSlider.setComponentID ("vol");
    clockButton.setComponentID ("clock");
    volumeButton.setComponentID ("volume");

    for (auto* c : std::initializer_list<juce::Component*> { &timeSlider, &volSlider, &nameLabel, &clockButton, &volumeButton })
        addAndMakeVisible (*c);

    // The buttons do not flip themselves, so they cannot show a state that the segment does not
    // have.
    clockButton.setClickingTogglesState (false);
    volumeButton.setClickingTogglesState (false);
    clockButton.addListener (this);
    volumeButton.addListener (this);

    // A segment posts its change message also when its loop's selection changes.
    s.addChangeListener (this);
    // Gives the switches their first state, since no message has arrived yet.
    changeListenerCallback (&s);
}

SegmentModulationsGUI::~SegmentModulationsGUI()
{
    clockButton.removeListener (this);
    volumeButton.removeListener (this);

    if (auto* s = segment.get())
        s->removeChangeListener (this);
}

modulation::FlexibleEnvelopeSegment* SegmentModulationsGUI::getSegment() const
{
    return segment.get();
}

void SegmentModulationsGUI::resized()
{
    const int a = gui::TobbelLook::getInstance()->rowHeight;
    // The width without the two square buttons is shared in sevenths as 3, 2 and 2. With a width
    // of 320 and a row height of 20, b is 40: name 120, time 80, clock 20, vol 80, which leaves 20
    // for the volume button. That last button also takes the rounding remainder: at 325 it gets
    // 25.
    const int b = nonNegative ((int) ((getWidth() - 2 * a) / 7));
    nameLabel.setBounds (0, 0, 3 * b, a);
    timeSlider.setBounds (nameLabel.getRight(), 0, 2 * b, getHeight());
    clockButton.setBounds (timeSlider.getRight(), 0, a, a);
    volSlider.setBounds (clockButton.getRight(), 0, 2 * b, getHeight());
    volumeButton.setBounds (volSlider.getRight(), 0, nonNegative (getWidth() - volSlider.getRight()), a);
}

void SegmentModulationsGUI::paint (juce::Graphics& g)
{
    if (auto* s = segment.get(); s != nullptr && s->isNodeSelected())
        g.fillAll (gui::TobbelLook::getInstance()->highlightColour);
}

void SegmentModulationsGUI::buttonClicked (juce::Button* button)
{
    // The buttons outlive a segment that has gone, and a click then does nothing.
    auto* s = segment.get();

    if (s == nullptr)
        return;

    if (button == &clockButton)
        s->setTimeInMacro (! s->isTimeInMacro());
    else if (button == &volumeButton)
        s->setVolumeInMacro (! s->isVolumeInMacro());
}

void SegmentModulationsGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* s = segment.get())
    {
        // Set without notification, so that mirroring the segment's state does not count as a
        // click.
        clockButton.setToggleState (s->isTimeInMacro(), juce::dontSendNotification);
        volumeButton.setToggleState (s->isVolumeInMacro(), juce::dontSendNotification);
    }

    repaint();
}

} // namespace tarq::editors
