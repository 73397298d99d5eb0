// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleViews.h"

#include "SamplerSoundSourceProviderUI.h"

#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"

namespace tarq::editors
{

void installSampleViews()
{
    sampler::SamplerSoundSourceProvider::setViewMaker ([] (sampler::SamplerSoundSourceProvider& provider)
        -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<SamplerSoundSourceProviderUI> (provider);
    });
}

} // namespace tarq::editors
