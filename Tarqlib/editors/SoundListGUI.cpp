// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundListGUI.h"

namespace tarq::editors
{

// Builds a sound's row as a name followed by three square cells, and has the destructor take back
// the mouse listeners that the constructor put on the handle and the name.
SoundListGUI::SoundListGUI (sampler::TobbelSound& s)
    : AudioItemComp (s),
      sound (&s)
{
    addAndMakeVisible (handle);

    // Presses and drags on the name and the handle are the row's: one drag, carrying the sound.
    handle.addMouseListener (this, false);

    if (auto* label = getNameLabel())
        label->addMouseListener (this, false);

    getDeleteButton().setVisible (false);
    repaint();
}

SoundListGUI::~SoundListGUI()
{
    handle.removeMouseListener (this);

    if (auto* label = getNameLabel())
        label->removeMouseListener (this);
}

void SoundListGUI::paint (juce::Graphics& g)
{
    if (sound != nullptr)
        AudioItemCompLight::paint (g);
}

void SoundListGUI::resized()
{
    // With w = 200 and h = 20 the name gets 140 pixels, and the handle, mute and solo start at
    // 140, 160 and 180.
    const int w = getWidth();
    const int h = getHeight();

    if (auto* label = getNameLabel())
        label->setBounds (0, 0, juce::jmax (0, w - 3 * h), h);

    handle.setBounds (w - 3 * h, 0, h, h);
    getMuteButton().setBounds (w - 2 * h, 0, h, h);
    getSoloButton().setBounds (w - h, 0, h, h);
    getDeleteButton().setBounds (0, 0, 0, 0);

    if (dropAreas.size() == 2)
    {
        // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
        dropAreas[0]->bounds = { 0, 0, w, h / 2 };
        dropAreas[1]->bounds = { 0, h / 2, w, h - h / 2 };
    }
}

} // namespace tarq::editors
