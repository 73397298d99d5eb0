// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HalfBandFir.h"
#include "HalfBandStage.h"
#include "OverSamplingSettings.h"

#include "Tarqlib/routing/SSE2Buffer.h"

#include <memory>
#include <vector>

namespace tarq::routing
{

/** The filter state of one stereo signal path through the oversampler: converts blocks of
    frames up to the oversampled rate and back down, in the family and at the factor of the
    settings it was prepared with. While those settings are inactive it only exchanges the
    caller's buffers, so a pass-through costs nothing.

    Both families are cascades of 2x stages: all-pass half-bands (polyphase) or linear-phase
    half-band FIRs (HalfBandFir). The linear-phase round trip is flat within 0.1 dB up to 0.457
    of the host rate and delays by exactly getLatencySamples() frames, half of it each way: the
    engine delays the oversampled signal in each direction by the fraction of a base frame that
    the stages leave over.

    Threading: prepare() allocates and must not overlap rendering (the oversampler's lock
    serialises them) [message thread]. upsample() and downsample() allocate nothing of their own;
    they only grow the caller's output buffer when its capacity is short, so owners reserve
    their buffers (host block times factor) in preparation. Because a pass-through exchanges
    storage, every buffer that goes through a renderer needs that capacity.
*/
class OverSamplingEngine
{
public:
    OverSamplingEngine();
    ~OverSamplingEngine();

    /** Builds the filters for the settings (the stage arrays only grow) and clears all state. */
    void prepare (const OverSamplingSettings& newSettings);

    /** Clears all filter state. [audio thread] */
    void reset() noexcept;

    const OverSamplingSettings& getSettings() const noexcept    { return settings; }

    /** n base-rate frames in input become n times the factor frames in output. Inactive: the
        buffers exchange their contents. [audio thread] */
    void upsample (SSE2Buffer& input, SSE2Buffer& output);

    /** n oversampled frames in input become n / factor frames in output (a remainder is
        dropped). Inactive: the buffers exchange their contents. [audio thread] */
    void downsample (SSE2Buffer& input, SSE2Buffer& output);

private:
    void upsampleStages (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept;
    void downsampleStages (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept;
    const SSE2Frame* padDown (const SSE2Frame* input, int numFrames) noexcept;
    void padUp (SSE2Frame* frames, int numFrames) noexcept;

    OverSamplingSettings settings;
    std::vector<std::unique_ptr<HalfBandStage>> upStages, downStages;   // polyphase
    std::vector<std::unique_ptr<HalfBandFir>> upFirs, downFirs;         // linear phase, by rate
    SSE2Buffer scratchA, scratchB;      // between stages, one chunk each
    // The linear-phase padding at the oversampled rate: each direction's delayed frames, and
    // the frames a pass hands on.
    std::vector<SSE2Frame> upPad, downPad, spare;
    SSE2Buffer padded;                  // one chunk at the oversampled rate, padded
    int paddingFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverSamplingEngine)
};

} // namespace tarq::routing
