// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerSoundSourceProviderUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/TobbelSound.h"

namespace tarq::editors
{

// Lays out five parameter widgets around a wave view that follows the provider's current sound.
// Each change message that finds a sound builds a new wave view and moves the sound's attachment
// to it. The provider and the attached sound are held weakly, so either may go before this
// component.
SamplerSoundSourceProviderUI::SamplerSoundSourceProviderUI (sampler::SamplerSoundSourceProvider& source)
    : provider (&source)
{
    core::Parameter* parameters[] = { &source.getVolumeParameter(), &source.getPanParameter(), &source.getTuneParameter(),
                                      &source.getSampleStartParameter(), &source.getLockedParameter() };

    for (size_t i = 0; i < 5; ++i)
    {
        widgets[i] = parameters[i]->createUIComponent();

        // A blank component stands in for a parameter without a widget, so resized() can place all
        // five without null checks.
        if (widgets[i] == nullptr)
            widgets[i] = std::make_unique<juce::Component>();

        addAndMakeVisible (*widgets[i]);
    }

    source.addChangeListener (this);
    changeListenerCallback (&source);
}

SamplerSoundSourceProviderUI::~SamplerSoundSourceProviderUI()
{
    // Detaches while waveView still exists, since detachFrom() needs it.
    attachSound (nullptr);

    if (auto* p = provider.get())
        p->removeChangeListener (this);
}

sampler::SamplerSoundSourceProvider* SamplerSoundSourceProviderUI::getProvider() const
{
    return provider.get();
}

// Ends the previous attachment before it starts the next; null only detaches. The weak reference
// is to the base AudioItem, hence the cast back to the sound type.
void SamplerSoundSourceProviderUI::attachSound (sampler::TobbelSound* sound)
{
    if (auto* old = dynamic_cast<sampler::TobbelSound*> (attachedSound.get()); old != nullptr && waveView != nullptr)
        old->detachFrom (*waveView);

    attachedSound = sound;

    if (sound != nullptr && waveView != nullptr)
        sound->attachTo (*waveView, true);
}

void SamplerSoundSourceProviderUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* p = provider.get();
    auto* sound = p != nullptr ? p->getSound() : nullptr;

    // Without a sound the old view stays: its references show the empty state.
    if (sound == nullptr)
        return;

    // The old sound must let go of the old view before the assignment below deletes that view.
    attachSound (nullptr);

    if (waveView != nullptr)
        waveView->removeMouseListener (this);

    waveView = std::make_unique<AudioPartGUI> (&sound->getAudioPart());
    waveView->getWaveView().setVerticalMargin (0);
    addAndMakeVisible (*waveView);
    waveView->addMouseListener (this, true);
    attachSound (sound);
    // The new view has no bounds yet, and the strip's own size has not changed, so the layout is
    // run by hand.
    resized();
    waveView->repaint();
}

void SamplerSoundSourceProviderUI::resized()
{
    const int h = getHeight();

    // With a height of 20 and a width of 400, four squares fill 0 to 80, the last widget starts at
    // 380 and the wave view gets the 300 pixels between. A strip too narrow for that gives the
    // wave view a width of 0.
    for (int i = 0; i < 4; ++i)
        widgets[i]->setBounds (i * h, 0, h, h);

    widgets[4]->setBounds (getWidth() - h, 0, h, h);

    if (waveView != nullptr)
        waveView->setBounds (4 * h, 0, juce::jmax (0, getWidth() - 5 * h), h);
}

void SamplerSoundSourceProviderUI::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    g.fillAll (look.darkColour);
    g.fillAll (look.lightColour.withAlpha (0.5f));
}

} // namespace tarq::editors
