// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadVoice.h"

#include <algorithm>

namespace tarq::sampler::dsp
{

// Plays a pad's layers as one voice: it borrows a voice from each layer's pool and passes render,
// release and stop on to them. The borrowed voices sit in one list, which start() fills and
// childFinished() shrinks as they end. When render() or stop() finds that list empty, the pad
// voice finishes itself.
PadVoice::PadVoice (std::vector<VoiceSource*> layerPools)
{
    for (auto* layerPool : layerPools)
        pools.emplace_back (layerPool);

    // start() stops taking layers at this capacity, so its push_back never reallocates on the
    // audio thread.
    layerVoices.reserve (config::maxLayersPerPad);
    renderCopy.reserve (config::maxLayersPerPad);
}

PadVoice::~PadVoice() = default;

void PadVoice::start (const PlayParameters& playParameters) noexcept
{
    reset();

    // Every audible layer plays, in this voice's group whatever group it names.
    for (auto it = pools.rbegin(); it != pools.rend() && layerVoices.size() < layerVoices.capacity(); ++it)
    {
        auto* layerPool = it->get();
        auto* layer = layerPool != nullptr && layerPool->isHeardInPadVoices() ? layerPool->takeVoice() : nullptr;

        if (layer == nullptr)
            continue;

        // Set before start(), so that a layer already knows its parent should it end at once.
        layer->key = key;
        layer->trigger = trigger;
        layer->group = group;
        layer->parent = this;
        layerVoices.push_back (layer);
        layer->start (playParameters);
    }
}

bool PadVoice::render (int numSamples, int start, const SamplerTransport& transport, bool last) noexcept
{
    renderCopy.assign (layerVoices.begin(), layerVoices.end());
    // Stays true only while every layer answers true. The call stands left of the && so that an
    // earlier false cannot keep a layer from rendering.
    bool allEnded = true;

    // A layer that ends leaves layerVoices through childFinished(); the copy keeps the walk whole.
    for (auto it = renderCopy.rbegin(); it != renderCopy.rend(); ++it)
        allEnded = (*it)->render (numSamples, start, transport, last) && allEnded;

    if (layerVoices.empty())
        finish();

    return allEnded;
}

void PadVoice::release (int delaySamples) noexcept
{
    for (auto it = layerVoices.rbegin(); it != layerVoices.rend(); ++it)
        (*it)->release (delaySamples);
}

void PadVoice::stop() noexcept
{
    renderCopy.assign (layerVoices.begin(), layerVoices.end());

    for (auto it = renderCopy.rbegin(); it != renderCopy.rend(); ++it)
        (*it)->stop();

    // A layer that is still fading stays in the list, and a later render() finishes the pad voice
    // instead.
    if (layerVoices.empty() && isActive())
        finish();
}

void PadVoice::reset() noexcept
{
    // Emptied without finishing, the layer voices would stay lent out of their pools for ever.
    while (! layerVoices.empty())
    {
        auto* layer = layerVoices.back();
        layer->finish();

        // If finish() already removed the layer, popping again would drop another voice that is
        // still lent out.
        if (! layerVoices.empty() && layerVoices.back() == layer)
            layerVoices.pop_back();
    }
}

bool PadVoice::isStopping() const noexcept
{
    // With no layer voices this answers true.
    return std::all_of (layerVoices.begin(), layerVoices.end(), [] (const Voice* v) { return v->isStopping(); });
}

void PadVoice::childFinished (Voice& child) noexcept
{
    const auto found = std::find (layerVoices.begin(), layerVoices.end(), &child);

    if (found != layerVoices.end())
        layerVoices.erase (found);
}

} // namespace tarq::sampler::dsp
