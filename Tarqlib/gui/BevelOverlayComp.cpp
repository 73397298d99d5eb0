// SPDX-License-Identifier: GPL-3.0-or-later
#include "BevelOverlayComp.h"

#include "TobbelLook.h"

namespace tarq::gui
{

// Paints the look's gradient box across the whole component after its children, from a cached
// image that is redrawn only after a repaint or size change.
BevelOverlayComp::BevelOverlayComp()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void BevelOverlayComp::paintOverChildren (juce::Graphics& g)
{
    TobbelLook::getInstance()->drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                                10.0f, -1.0f, juce::Colour (0x00ffffff));
}

} // namespace tarq::gui
