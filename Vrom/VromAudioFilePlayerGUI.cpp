// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromAudioFilePlayerGUI.h"

#include "VromStandalone.h"

namespace vrom
{

// A null product hands null to the player panel and the dropdown alike.
VromAudioFilePlayerGUI::VromAudioFilePlayerGUI (VromStandalone* p)
    : AudioFilePlayerGUI (p != nullptr ? p->getFilePlayer() : nullptr),
      product (p),
      outputDropdown (p != nullptr ? &p->getPreviewOutput() : nullptr)
{
    outputDropdown.setIconName ("jack");
    addAndMakeVisible (outputDropdown);
}

VromAudioFilePlayerGUI::~VromAudioFilePlayerGUI() = default;

void VromAudioFilePlayerGUI::resized()
{
    // The base class runs first, since the play button's height is read from its layout.
    AudioFilePlayerGUI::resized();

    const int w = getWidth();
    const int h = getPlayButton().getHeight();
    getPlayButton().setBounds (0, 0, w / 4, h);
    getVolumeSlider().setBounds (getPlayButton().getRight(), 0, w / 4, h);
    getTuneSlider().setBounds (getVolumeSlider().getRight(), 0, w / 4, h);
    // Takes what integer division leaves: at a width of 403 three controls get 100 pixels and the
    // dropdown 103.
    outputDropdown.setBounds (getTuneSlider().getRight(), 0, juce::jmax (0, w - getTuneSlider().getRight()), h);
}

} // namespace vrom
