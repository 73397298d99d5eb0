// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioFilePlayer.h"

#include "Tarqlib/frame/Product.h"

namespace tarq::sampler
{

/** The standalone product's file player: it mixes into the product's output, and its view (with
    the choice of the preview's output) belongs to the product. [message thread] */
class VromAudioFilePlayer : public AudioFilePlayer
{
public:
    explicit VromAudioFilePlayer (frame::Product* owningProduct);

    /** Makes the panel of the product's player (the product installs it). */
    using ProductViewMaker = std::function<std::unique_ptr<juce::Component> (VromAudioFilePlayer& player)>;
    static void setProductViewMaker (ProductViewMaker maker);

    /** The product's panel from the installed maker, else the player's own. */
    std::unique_ptr<juce::Component> createUIComponent() override;

    /** The product that owns the player, or null once it has gone. */
    frame::Product* getProduct() const                  { return product.get(); }

private:
    juce::WeakReference<frame::Product> product;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromAudioFilePlayer)
};

} // namespace tarq::sampler
