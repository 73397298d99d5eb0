// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/SamplerConfig.h"
#include "Tarqlib/sampler/dsp/Voice.h"

#include <vector>

namespace tarq::sampler::dsp
{

/** The voice of a pad that has a voice group of its own: it starts one layer voice from each of
    the pad's layer pools that is heard (a muted layer's is not), in its own group, and renders
    them together; it ends with its last layer voice.

    The pools are the layers of the pad when the voice was made: the pad makes fresh pad voices
    whenever its layers change. A layer that has gone meanwhile is skipped.

    Threading: as every voice [audio thread]; nothing allocates.
*/
class PadVoice : public Voice
{
public:
    /** The layer pools in the pad's list order. [message thread] */
    explicit PadVoice (std::vector<VoiceSource*> layerPools);
    ~PadVoice() override;

    bool isActive() const noexcept override                 { return key != -1; }
    bool render (int numSamples, int start, const SamplerTransport& transport, bool last) noexcept override;
    void release (int delaySamples) noexcept override;
    void stop() noexcept override;

    /** Ends every layer voice it still holds, then forgets them. */
    void reset() noexcept override;

    bool isStopping() const noexcept override;
    void start (const PlayParameters& playParameters) noexcept override;

    /** A layer voice ended: it leaves the list. */
    void childFinished (Voice& child) noexcept override;

    int getNumLayerVoices() const noexcept                  { return (int) layerVoices.size(); }

private:
    std::vector<juce::WeakReference<VoiceSource>> pools;
    std::vector<Voice*> layerVoices;                        // room for maxLayersPerPad
    std::vector<Voice*> renderCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadVoice)
};

} // namespace tarq::sampler::dsp
