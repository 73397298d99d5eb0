// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerVoice.h"

#include "Tarqlib/sampler/SoundSetup.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/modulation/ModulationSource.h"

#include <cmath>

namespace tarq::sampler::dsp
{

namespace
{
    /** Adds the frames to the first channel pair at start; the last sub-block of the block counts
        the write. Channels too few or too short take nothing. */
    void addToChannels (routing::MultiClientAudioSampleBuffer<float>& channels, const routing::SSE2Buffer& block,
                        int numSamples, int start, bool last) noexcept
    {
        if (channels.getNumChannels() < 2 || start + numSamples > channels.getNumSamples())
            return;

        auto* left = channels.getWritePointer (0) + start;
        auto* right = channels.getWritePointer (1) + start;

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] += (float) block[i].left;
            right[i] += (float) block[i].right;
        }

        if (last)
        {
            channels.countWrite (0);
            channels.countWrite (1);
        }
    }
}

LayerVoice::LayerVoice (SoundSetup& owner)
    : setup (owner)
{
    pool = &owner;
    key = -1;

    auto sources = owner.getModulationSources();

    for (int i = sources.size(); --i >= 0;)
        if (auto client = sources.getUnchecked (i)->createPolyClient())
            clients.push_back (std::move (client));

    source = std::make_unique<SamplerSoundSource> (owner.getProvider());
    voiceChain.reserveFor (owner.getVoiceChain());
}

LayerVoice::~LayerVoice() = default;

void LayerVoice::start (const PlayParameters& playParameters) noexcept
{
    voiceTransport.quarterNotes = 0.0;
    fadeGain = 0.0f;
    releaseCountdown = 0;

    const float p = playParameters.getPredelay().getAudioValue();
    const float pd = p * std::abs (p);

    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        (*it)->start();

    source->start (playParameters);

    {
        // The voice effects are a chain of their own inside the voice group: their locks start
        // the order again.
        const core::ScopedLockNesting nesting;
        voiceChain.prepare (setup.getVoiceChain());
    }

    auto& layerPredelay = setup.getPredelayParameter();
    const auto q = (float) modulation::ModulationFill::getVoiceConstantValue (layerPredelay, layerPredelay.getAudioValue());
    const float seconds = pd + q * std::abs (q);

    auto& host = setup.getHost();
    const int delay = host.getInstrumentLatency() + setup.getLatencyCompensation()
                      + (int) ((double) seconds * host.getSampleRate());

    predelayTotal = predelayRemaining = delay >= 1 ? delay : 0;
}

bool LayerVoice::render (int numSamples, int start, const SamplerTransport& transport, bool last) noexcept
{
    if (group == nullptr || source == nullptr)
        return false;

    // What the voice copied went stale and its pool let go of it: it fades from here (or ends
    // at once while it has not sounded yet).
    if (stopWanted.exchange (false, std::memory_order_acq_rel) && ! isStopping())
    {
        if (predelayRemaining != 0)
        {
            finish();
            return true;
        }

        stop();
    }

    if (predelayRemaining > 0)
    {
        if (predelayRemaining >= numSamples)
        {
            predelayRemaining -= numSamples;
            return false;
        }

        numSamples -= predelayRemaining;
        start += predelayRemaining;
        predelayRemaining = 0;
    }

    voiceTransport.tempoBpm = transport.bpm;
    runClients (numSamples);
    voiceTransport.quarterNotes += transport.subBlockBeats;

    auto& block = group->getGroupBuffer();
    numSamples = juce::jmin (numSamples, block.getCapacity());

    // A voice that nothing changes on its way to its layer bus mixes itself straight into it.
    if (fadeGain == 0.0f && voiceChain.passesThrough() && ! setup.isOutputRouted() && setup.isLayerBusOpen())
    {
        bool adding = false;

        if (auto* frames = setup.getVoiceReceiver().framesToMixAt (start, numSamples, adding))
        {
            const bool done = source->renderInto (frames, numSamples, adding, &group->getSoundLockRun());

            if (releaseCountdown > 0)
                releaseCountdown -= numSamples;

            // Not fading yet: the fade leaves this block alone and at most starts with the next.
            const bool ended = fade (block, 0, done);

            if (ended)
                finish();

            return ended;
        }
    }

    block.setSizeWithinCapacity (numSamples);

    // The voice effects take locks that rank before a sound's.
    group->getSoundLockRun().release();
    const bool done = source->render (block);

    {
        const core::ScopedLockNesting nesting;
        voiceChain.render (block);
    }

    if (releaseCountdown > 0)
        releaseCountdown -= numSamples;

    const bool ended = fade (block, numSamples, done);
    mixOut (block, numSamples, start, last);

    if (ended)
        finish();

    return ended;
}

void LayerVoice::runClients (int numSamples) noexcept
{
    const int r = releaseCountdown;
    const int k = (r > 0 && r < numSamples) ? r : numSamples;

    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        (*it)->render (numSamples, 0, voiceTransport);

    if (k < numSamples)
    {
        // From the release point on, the released values replace those just made.
        for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        {
            (*it)->release();
            (*it)->render (numSamples - k, k, voiceTransport);
        }
    }
    else if (r == numSamples)
    {
        for (auto it = clients.rbegin(); it != clients.rend(); ++it)
            (*it)->release();
    }
}

bool LayerVoice::fade (routing::SSE2Buffer& block, int numSamples, bool done) noexcept
{
    if (fadeGain == 0.0f)
    {
        // A sound that ran out is mixed at full gain this time and fades from the next.
        if (done)
            fadeGain = 1.0f;

        return false;
    }

    const float step = group->getCrossfadeStep();

    for (int i = 0; i < numSamples; ++i)
    {
        fadeGain = juce::jlimit (0.0f, 1.0f, fadeGain - step);
        block[i].right *= fadeGain;
        block[i].left *= fadeGain;
    }

    return fadeGain <= 0.0f;
}

void LayerVoice::mixOut (const routing::SSE2Buffer& block, int numSamples, int start, bool last) noexcept
{
    if (setup.isOutputRouted())
    {
        if (auto* port = setup.getOutputPort())
        {
            addToChannels (port->getChannels(), block, numSamples, start, last);
            return;
        }
    }

    if (setup.isLayerBusOpen())
    {
        setup.getVoiceReceiver().addAt (block.getFrames(), start, numSamples);
        return;
    }

    if (auto* out = setup.getHost().getSamplerOutput())
        addToChannels (*out, block, numSamples, start, last);
}

void LayerVoice::release (int delaySamples) noexcept
{
    releaseCountdown = delaySamples;

    if (delaySamples == 0)
        for (auto it = clients.rbegin(); it != clients.rend(); ++it)
            (*it)->release();
}

void LayerVoice::stop() noexcept
{
    // A voice that has not sounded yet ends without a sound.
    if (predelayRemaining != 0)
    {
        finish();
        return;
    }

    releaseCountdown = 0;

    if (fadeGain == 0.0f)
        fadeGain = 1.0f;
}

void LayerVoice::reset() noexcept
{
    source->reset();
    fadeGain = 0.0f;
    releaseCountdown = 0;
    predelayTotal = predelayRemaining = 0;
}

} // namespace tarq::sampler::dsp
