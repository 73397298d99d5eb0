// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/routing/Bus.h"

namespace tarq::gui
{
class MeterGUI;
class ToolbarSlider;
}

namespace tarq::editors
{

/** The mixer strip of one bus: its name, its level meter with the volume slider over the
    meter's middle, pan, the power switch of the bus's chain, mute, solo and the output pair.
    The strip is three icons (72 pixels) wide and buffered to an image, in two layers around
    the meter: a meter tick paints only the meter's own area again, between the cached layers,
    never the strip. An unselected strip is dimmed. A right-button click opens a menu with
    "delete", offered only while the bus may go (it is removable and its list keeps its minimum).

    Holds the bus weakly: once it has gone the strip paints only its background. The power
    switch stays outside the history. [message thread]
*/
class BusGUI : public gui::AudioItemComp
{
public:
    enum MenuIds { deleteId = 1 };

    explicit BusGUI (routing::Bus& bus);
    ~BusGUI() override;

    routing::Bus* getBus() const                                { return bus.get(); }

    gui::MeterGUI& getMeter() noexcept                          { return *meter; }
    gui::ToolbarSlider& getVolumeSlider() noexcept              { return *volume; }
    gui::ToolbarSlider& getPanSlider() noexcept                 { return *pan; }
    gui::ToolbarSlider& getOutSlider() noexcept                 { return *out; }
    gui::IconButton& getPowerButton() noexcept                  { return power; }

    /** Shows the strip menu and acts on the choice. */
    void openStripMenu();

    /** Moves the bus to the trash in one "delete bus" step, when it may go. */
    void deleteBus();

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::WeakReference<routing::Bus> bus;
    std::unique_ptr<gui::MeterGUI> meter;
    std::unique_ptr<gui::ToolbarSlider> volume, pan, out;
    gui::IconButton power { "fx" };
    gui::BevelOverlayComp bevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusGUI)
};

} // namespace tarq::editors
