// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconButton.h"

#include "SVGIcon.h"
#include "TobbelLook.h"

namespace tarq::gui
{

namespace
{
    // Draws a button in layers: paint() lays down the rounded box and the icon shape, then
    // paintOverChildren() adds the rim and the shade of a disabled button. The button listens to
    // itself, so state changes arrive at updateColours(), which picks the shape's colours from the
    // toggle state.
    juce::Path iconPath (const juce::String& iconId)
    {
        if (auto* icons = SVGIcon::getInstance())
            return icons->getPath (iconId);

        // An empty path makes the button draw only its box and rim.
        return {};
    }
}

IconButton::IconButton (const juce::String& iconId)
    : juce::ShapeButton (iconId,
                         TobbelLook::getInstance()->textColour,
                         TobbelLook::getInstance()->edgeColour,
                         TobbelLook::getInstance()->blackColour),
      iconName (iconId)
{
    // The flags keep the button's size, keep the icon's proportions and leave out the shadow.
    setShape (iconPath (iconId), false, true, false);
    addListener (this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setBufferedToImage (true);
}

IconButton::~IconButton()
{
    removeListener (this);
}

void IconButton::setIconName (const juce::String& iconId)
{
    if (iconId == iconName)
        return;

    iconName = iconId;
    setShape (iconPath (iconId), false, true, false);
    resized();
    repaint();
}

void IconButton::setActive (bool shouldBeActive)
{
    // With both flags false the mouse passes through to whatever lies behind, which disabling
    // alone would not do.
    setInterceptsMouseClicks (shouldBeActive, shouldBeActive);
    setEnabled (shouldBeActive);
    setMouseCursor (shouldBeActive ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::ParentCursor);
    setAlpha (shouldBeActive ? 1.0f : 0.3f);
    updateColours();
}

void IconButton::setToggleStateSilently (bool shouldBeOn)
{
    if (shouldBeOn == getToggleState())
        return;

    // Without a notification the listener callback does not run, so the colours are updated by
    // hand.
    setToggleState (shouldBeOn, juce::dontSendNotification);
    updateColours();
}

void IconButton::updateColours()
{
    const auto& look = *TobbelLook::getInstance();
    // The order is normal, under the mouse, pressed.
    setColours (getToggleState() ? look.highlightColour : look.textColour, look.edgeColour, look.highlightColour);
    repaint();
}

void IconButton::paint (juce::Graphics& g)
{
    const auto& look = *TobbelLook::getInstance();
    TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look.baseColour, 5.0f);
    juce::ShapeButton::paint (g);
}

void IconButton::paintOverChildren (juce::Graphics& g)
{
    const auto& look = *TobbelLook::getInstance();
    look.drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), getRimDepth(), 5.0f,
                          juce::Colour (0x00ffffff));

    // Filled last, so the shade covers the icon and the rim too.
    if (! isEnabled())
        g.fillAll (look.shadeColour);
}

void IconButton::resized()
{
    // The icon keeps clear of the rim: a sixth of the shorter side on every edge.
    const auto inset = juce::jmax (2, juce::jmin (getWidth(), getHeight()) / 6);
    // A 48 by 30 button gets 30 / 6 = 5 pixels; a 10 by 10 one would get 1 and is raised to 2.
    setBorderSize (juce::BorderSize<int> (inset));
    juce::ShapeButton::resized();
}

} // namespace tarq::gui
