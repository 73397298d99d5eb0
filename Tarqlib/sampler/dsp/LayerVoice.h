// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/dsp/PerVoiceChain.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"
#include "Tarqlib/sampler/dsp/Voice.h"

#include "Tarqlib/modulation/ModulationSourceRenderer.h"

#include <memory>
#include <vector>

namespace tarq::sampler
{

class SoundSetup;

namespace dsp
{

/** One voice of one layer: waits out its predelay, runs its per-voice modulation clients, lets
    its sound source render the sample into its group's scratch block, runs the layer's voice
    effects on it, fades it when it is being stopped, and mixes it into the layer's port, its
    layer bus, or else the sampler node's output.

    Made by its setup (the pool) on the message thread, with everything it needs: a source of
    the setup's provider, one client per distinct modulation source that offers one, and per-voice
    effect storage for the setup's voice chain as it is then.

    Threading: start, render, release, stop [audio thread]; nothing allocates.
*/
class LayerVoice : public Voice
{
public:
    explicit LayerVoice (SoundSetup& setup);
    ~LayerVoice() override;

    bool isActive() const noexcept override                 { return key >= 0; }
    bool render (int numSamples, int start, const SamplerTransport& transport, bool last) noexcept override;
    void release (int delaySamples) noexcept override;
    void stop() noexcept override;
    void reset() noexcept override;
    bool isStopping() const noexcept override               { return fadeGain != 0.0f; }
    void start (const PlayParameters& playParameters) noexcept override;

    float getFadeGain() const noexcept                      { return fadeGain; }
    int getReleaseCountdown() const noexcept                { return releaseCountdown; }
    int getNumClients() const noexcept                      { return (int) clients.size(); }

private:
    void runClients (int numSamples) noexcept;
    bool fade (routing::SSE2Buffer& block, int numSamples, bool done) noexcept;
    void mixOut (const routing::SSE2Buffer& block, int numSamples, int start, bool last) noexcept;

    SoundSetup& setup;
    std::vector<std::unique_ptr<modulation::ModulationSourceRenderer>> clients;
    std::unique_ptr<SamplerSoundSource> source;
    PerVoiceChain voiceChain;
    modulation::PlayPosition voiceTransport;
    float fadeGain = 0.0f;
    int releaseCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerVoice)
};

} // namespace dsp
} // namespace tarq::sampler
