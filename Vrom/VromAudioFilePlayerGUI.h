// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/editors/AudioFilePlayerGUI.h"
#include "Tarqlib/editors/AudioItemClientDropdown.h"

namespace vrom
{

class VromStandalone;

/** The panel of the product's preview player: the player's panel with, as its fourth quarter,
    the choice of the bus that previews sound through ("jack"). [message thread] */
class VromAudioFilePlayerGUI : public tarq::editors::AudioFilePlayerGUI
{
public:
    /** Holds the product weakly; a product without a file player gives an empty panel. */
    explicit VromAudioFilePlayerGUI (VromStandalone* product);
    ~VromAudioFilePlayerGUI() override;

    tarq::editors::AudioItemClientDropdown& getOutputDropdown() noexcept   { return outputDropdown; }

    void resized() override;

private:
    juce::WeakReference<VromStandalone> product;
    tarq::editors::AudioItemClientDropdown outputDropdown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromAudioFilePlayerGUI)
};

} // namespace vrom
