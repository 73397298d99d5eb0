// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromAudioFilePlayer.h"

namespace tarq::sampler
{

// Ties a file player to its product through a weak reference, which reads null once the product is
// gone, and builds its view with the installed maker.
VromAudioFilePlayer::VromAudioFilePlayer (frame::Product* owningProduct)
    : product (owningProduct)
{
}

namespace
{
    VromAudioFilePlayer::ProductViewMaker& productViewMaker()
    {
        static VromAudioFilePlayer::ProductViewMaker maker;
        return maker;
    }
}

void VromAudioFilePlayer::setProductViewMaker (ProductViewMaker maker)
{
    productViewMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> VromAudioFilePlayer::createUIComponent()
{
    // Without an installed maker, the base class supplies the view.
    if (auto& maker = productViewMaker())
        return maker (*this);

    return AudioFilePlayer::createUIComponent();
}

} // namespace tarq::sampler
