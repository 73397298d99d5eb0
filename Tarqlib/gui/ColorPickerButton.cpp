// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorPickerButton.h"

#include "TobbelLook.h"
#include "UserChoices.h"
#include "WeakReferenceArray.h"

namespace tarq::gui
{

namespace
{
    // Keeps the shown colour in a JUCE colour selector, which paint() reads back. A choice in the
    // selector reaches changeListenerCallback() and goes on to the colour listeners; a change of
    // the coloured object is written into the selector instead. Releasing the right button lends
    // the selector to a menu.
    constexpr int selectorSize = 300;
}

ColorPickerButton::ColorPickerButton (juce::Colour colour)
    : selector (std::make_unique<juce::ColourSelector>())
{
    const auto& look = *TobbelLook::getInstance();
    selector->setColour (juce::ColourSelector::backgroundColourId, look.darkColour);
    selector->setColour (juce::ColourSelector::labelTextColourId, look.textColour);
    selector->setColour (juce::Slider::thumbColourId, look.highlightColour);

    // Sliders do not look up their colours in their parents: give the selector's own the thumb.
    for (auto* child : selector->getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setColour (juce::Slider::thumbColourId, look.highlightColour);

    selector->setSize (selectorSize, selectorSize);
    // Set silently and before listening, so the starting colour does not count as a choice.
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->addChangeListener (this);
    setBufferedToImage (true);
}

ColorPickerButton::ColorPickerButton (core::ColorableObject& colourObject)
    : ColorPickerButton (colourObject.getColour())
{
    // Held weakly: the object may go before the swatch, which then keeps its last colour.
    object = &colourObject;
    colourObject.addChangeListener (this);
}

ColorPickerButton::~ColorPickerButton()
{
    selector->removeChangeListener (this);

    if (auto* o = object.get())
        o->removeChangeListener (this);
}

void ColorPickerButton::addColorListener (core::ColorListener* listener)
{
    appendWeakReferenceOnce (colourListeners, listener);
}

void ColorPickerButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == selector.get())
    {
        const auto colour = selector->getCurrentColour();
        // Works on a copy, so a listener that adds another one during its call does not change the
        // array being walked. Listeners that have gone yield null and are skipped.
        const auto listeners = colourListeners;

        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners.getReference (i).get())
                l->colourChanged (colour);
    }
    else if (auto* o = object.get(); o != nullptr && source == static_cast<juce::ChangeBroadcaster*> (o))
    {
        // If the colour differs, the selector sends its own change message, so the listeners hear
        // of the object's colour through the branch above. An equal colour sends nothing, which
        // ends the round.
        selector->setCurrentColour (o->getColour());
    }

    repaint();
}

void ColorPickerButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // The selector stays ours: the menu only shows it, and it is not closed by clicks in it.
    juce::PopupMenu menu;
    menu.addCustomItem (1, *selector, selectorSize, selectorSize, false);

    // The menu's callback may run after the button has been deleted; the safe pointer is null
    // then.
    juce::Component::SafePointer<ColorPickerButton> safeThis (this);
    UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                                        [safeThis] (int)
                                        {
                                            if (safeThis != nullptr)
                                                safeThis->repaint();
                                        });
}

void ColorPickerButton::paint (juce::Graphics& g)
{
    const auto& look = *TobbelLook::getInstance();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The dark layer lies under the chosen colour, so a half transparent colour blends with it and
    // not with whatever is behind the button.
    TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, w, h, look.darkColour, 5.0f);
    TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, w, h, selector->getCurrentColour(), 5.0f);
    look.drawGradientBox (g, 0.0f, 0.0f, w, h, 10.0f, 5.0f, juce::Colour (0x00ffffff));
}

} // namespace tarq::gui
