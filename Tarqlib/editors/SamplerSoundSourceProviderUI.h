// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioPartGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::routing
{
class AudioItem;
}

namespace tarq::sampler
{
class SamplerSoundSourceProvider;
class TobbelSound;
}

namespace tarq::editors
{

/** The sample-source strip of a layer: "vol", "pan", the tuning, "sampleStart" and "locked"
    around a wave view of the layer's sound (without vertical margins). The wave view is made at
    the first change message that finds a sound and replaced at each later one; the sound hears
    the wave view's mouse events through an attachment that ends when either side goes. Once the
    provider has lost its sound the old wave view stays and shows its empty state.
    [message thread]
*/
class SamplerSoundSourceProviderUI : public juce::Component,
                                     public juce::ChangeListener
{
public:
    explicit SamplerSoundSourceProviderUI (sampler::SamplerSoundSourceProvider& provider);
    ~SamplerSoundSourceProviderUI() override;

    sampler::SamplerSoundSourceProvider* getProvider() const;

    /** The wave view, or null before the provider first had a sound. */
    AudioPartGUI* getWaveView() const noexcept          { return waveView.get(); }

    /** The parameter widgets: "vol", "pan", tuning, "sampleStart", "locked". */
    juce::Component* getWidget (int index) const        { return widgets[(size_t) index].get(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void attachSound (sampler::TobbelSound* sound);

    juce::WeakReference<sampler::SamplerSoundSourceProvider> provider;
    std::unique_ptr<juce::Component> widgets[5];
    std::unique_ptr<AudioPartGUI> waveView;
    juce::WeakReference<routing::AudioItem> attachedSound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSoundSourceProviderUI)
};

} // namespace tarq::editors
