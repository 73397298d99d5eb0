// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarq::eq
{
class EQSceneBand;
}

namespace tarq::gui
{
class ParameterSlider;
}

namespace tarq::eqgui
{

/** The small editor of one band that opens under its handle in the shared popup window: three
    sliders for the band's gain, frequency and width, 100 pixels wide and one row high each. The
    popup window answers the sliders' history and lock look-ups through the handle, so their
    edits are undo steps of the editor's history. The sliders hold their parameters weakly and
    show nothing once the band has gone. [message thread] */
class EQPopup : public juce::Component
{
public:
    EQPopup (eq::EQSceneBand& band, juce::Component* anchor);
    ~EQPopup() override;

    eq::EQSceneBand* getBand() const;
    gui::ParameterSlider& getSlider (int index)      { return *sliders[(size_t) juce::jlimit (0, 2, index)]; }

    void resized() override;

private:
    juce::WeakReference<eq::EQSceneBand> band;
    juce::Component::SafePointer<juce::Component> anchor;
    std::array<std::unique_ptr<gui::ParameterSlider>, 3> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQPopup)
};

/** Shows the band's popup at the anchor in the shared popup window: the shown popup of the same
    band is only anchored again, another band's replaces it. Nothing without a band, or while the
    band's instance has "showPopUps" off. [message thread] */
void showBandPopup (eq::EQSceneBand* band, juce::Component* anchor);

} // namespace tarq::eqgui
