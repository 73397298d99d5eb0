// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleViews.h"

#include "SamplerSoundSourceProviderUI.h"
#include "SoundSetupLayerEditor.h"

#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundSetup.h"

namespace tarq::editors
{

// Hands the sampler classes two factories without captures, so that they can build their editor
// components through a plain callback; each call makes a new component for the object passed in
// and gives its ownership to the caller.
void installSampleViews()
{
    sampler::SamplerSoundSourceProvider::setViewMaker ([] (sampler::SamplerSoundSourceProvider& provider)
        -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<SamplerSoundSourceProviderUI> (provider);
    });

    sampler::SoundSetup::setRowMaker ([] (sampler::SoundSetup& layer) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<SoundSetupLayerEditor> (layer);
    });
}

} // namespace tarq::editors
