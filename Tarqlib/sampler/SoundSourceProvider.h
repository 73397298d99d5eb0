// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/dsp/SoundSource.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::core
{
class Parameter;
class TarqHistory;
}

namespace tarq::sampler
{

class PlayParameters;

/** What a layer plays, as the layer's voices see it: the provider makes a sound source for each
    voice and owns the parameters those sources read.

    Threading: [message thread]. Sources are made here (that allocates); voices keep theirs and
    start them again on the audio thread.
*/
class SoundSourceProvider
{
public:
    virtual ~SoundSourceProvider();

    /** A new source, started with the voice's play parameters. [message thread] */
    std::unique_ptr<dsp::SoundSource> createSoundSource (const PlayParameters& voiceParameters);

    /** Readies the provider's parameters for blocks of up to maxBlockFrames at the rate. */
    virtual void prepare (double /*sampleRate*/, int /*maxBlockFrames*/) {}

    /** Removes every modulation connection of the provider's parameters, last first (undoably
        with a history). */
    virtual void removeAllModulations (core::TarqHistory* history);

    /** Lets the views show what the provider refers to; nothing here. */
    virtual void resolveReferences() {}

    /** A new source bound to this provider, not started. [message thread] */
    virtual std::unique_ptr<dsp::SoundSource> newSoundSource() = 0;

    /** The parameters whose connections removeAllModulations removes. */
    virtual juce::Array<core::Parameter*> getProviderParameters() const    { return {}; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSourceProvider)
};

} // namespace tarq::sampler
