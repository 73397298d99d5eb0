// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HalfBandStage.h"
#include "OverSamplingSettings.h"
#include "PolyphaseFir.h"

#include "Tarqlib/routing/SSE2Buffer.h"

#include <memory>
#include <vector>

namespace tarq::routing
{

/** The filter state of one stereo signal path through the oversampler: converts blocks of
    frames up to the oversampled rate and back down, in the family and at the factor of the
    settings it was prepared with. While those settings are inactive it only exchanges the
    caller's buffers, so a pass-through costs nothing.

    The FIR's pass band is the lower of 21,500 Hz and 0.45 of the host rate, so it always ends
    below the host's Nyquist frequency.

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
    const PolyphaseFir& getFir() const noexcept                 { return fir; }

    /** The FIR's cutoff (its -6 dB point) for a host rate. */
    static double getFirCutoffHz (double sampleRate) noexcept;

    /** n base-rate frames in input become n times the factor frames in output. Inactive: the
        buffers exchange their contents. [audio thread] */
    void upsample (SSE2Buffer& input, SSE2Buffer& output);

    /** n oversampled frames in input become n / factor frames in output (a remainder is
        dropped). Inactive: the buffers exchange their contents. [audio thread] */
    void downsample (SSE2Buffer& input, SSE2Buffer& output);

private:
    void upsamplePolyphase (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept;
    void downsamplePolyphase (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept;

    OverSamplingSettings settings;
    PolyphaseFir fir;
    std::vector<std::unique_ptr<HalfBandStage>> upStages, downStages;
    SSE2Buffer scratchA, scratchB;      // between polyphase stages, one chunk each

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverSamplingEngine)
};

} // namespace tarq::routing
