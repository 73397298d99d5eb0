// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQPopup.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/gui/CompPopup.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::eqgui
{

// Builds the three-slider editor of one band and decides whether a request for it opens a popup or
// only moves the one on screen. showBandPopup() is the way in: it checks the band and its
// instance, then compares the band of the popup now shown with the one asked for. The look's row
// height sets both the popup's height and the bounds that resized() gives each slider.
EQPopup::EQPopup (eq::EQSceneBand& bandToEdit, juce::Component* anchorComponent)
    : band (&bandToEdit),
      anchor (anchorComponent)
{
    core::Parameter* parameters[] = { &bandToEdit.getGainParameter(), &bandToEdit.getFrequencyParameter(),
                                      &bandToEdit.getWidthParameter() };

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        sliders[i] = std::make_unique<gui::ParameterSlider> (parameters[i], juce::String(), false);
        sliders[i]->setIconName ({});
        addAndMakeVisible (*sliders[i]);
    }

    setSize (100, 3 * gui::TobbelLook::getInstance()->rowHeight);
}

EQPopup::~EQPopup() = default;

eq::EQSceneBand* EQPopup::getBand() const
{
    return band.get();
}

void EQPopup::resized()
{
    const int row = gui::TobbelLook::getInstance()->rowHeight;

    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i]->setBounds (0, (int) i * row, getWidth(), row);
}

void showBandPopup (eq::EQSceneBand* band, juce::Component* anchor)
{
    if (band == nullptr)
        return;

    auto* scene = band->getScene();
    auto* instance = scene != nullptr ? scene->getOwner() : nullptr;

    // Only an instance that was found can hold the popup back: for a band without a scene, or a
    // scene without an owner, the pointer is null and the popup still opens.
    if (instance != nullptr && instance->getShowPopUpsParameter().getValue() == 0.0)
        return;

    auto* popup = gui::CompPopup::getInstance();

    if (auto* shown = dynamic_cast<EQPopup*> (popup->getContent()); shown != nullptr && shown->getBand() == band)
    {
        gui::CompPopup::showFor (nullptr, anchor);
        return;
    }

    gui::CompPopup::showFor (new EQPopup (*band, anchor), anchor);
}

} // namespace tarq::eqgui
