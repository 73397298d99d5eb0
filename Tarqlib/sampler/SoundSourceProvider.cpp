// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSourceProvider.h"

#include "Tarqlib/core/Parameter.h"

namespace tarq::sampler
{

// Hands each voice a source built by the subclass and already started with that voice's play
// parameters, and strips modulation from the parameters the subclass lists.
SoundSourceProvider::~SoundSourceProvider()
{
    masterReference.clear();
}

std::unique_ptr<dsp::SoundSource> SoundSourceProvider::createSoundSource (const PlayParameters& voiceParameters)
{
    auto source = newSoundSource();

    // A null from the subclass is returned as it is.
    if (source != nullptr)
        source->start (voiceParameters);

    return source;
}

void SoundSourceProvider::removeAllModulations (core::TarqHistory* history)
{
    const auto parameters = getProviderParameters();

    for (int i = parameters.size(); --i >= 0;)
        parameters.getUnchecked (i)->removeAllConnections (history);
}

} // namespace tarq::sampler
