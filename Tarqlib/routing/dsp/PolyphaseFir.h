// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <vector>

namespace tarq::routing
{

/** The linear-phase resampler of the oversampler: one symmetric low-pass FIR used for integer
    factor L both ways. Upsampling runs it as L polyphase branches over the base-rate input (the
    zero-stuffed samples are skipped, and each output is scaled by L); downsampling runs it over
    the oversampled input and keeps every L-th output. Each direction delays by half the filter
    length, so with 48 L + 1 taps a round trip delays 48 base-rate frames.

    Threading: setup() allocates [message thread]; the rest is real-time safe. Blocks of any
    length are rendered in passes of at most the chunk length given to setup().
*/
class PolyphaseFir
{
public:
    PolyphaseFir() = default;

    /** Takes numTaps coefficients (odd, symmetric) times gain for factor L and clears both
        histories; the histories hold chunk-length passes. */
    void setup (const double* coefficients, int numTaps, int factor, double gain, int maxChunkFrames);

    /** Clears both histories. [audio thread] */
    void reset() noexcept;

    int getFactor() const noexcept                          { return factor; }
    int getNumTaps() const noexcept                         { return (int) taps.size(); }

    /** The coefficients as given, times the gain. */
    const std::vector<double>& getCoefficients() const noexcept  { return taps; }

    /** n base-rate frames in, n L frames out. [audio thread] */
    void upsample (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept;

    /** n L oversampled frames in, n frames out. [audio thread] */
    void downsample (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept;

private:
    void upsampleChunk (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept;
    void downsampleChunk (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept;

    int factor = 1;
    int tapsPerPhase = 0;               // base-rate history an upsampled output reaches back
    int chunkFrames = 0;
    std::vector<double> taps;
    std::vector<SSE2Frame> phaseTaps;   // per phase q: tapsPerPhase + 1 taps, as frames, times L
    std::vector<SSE2Frame> downTaps;    // all taps as frames
    std::vector<SSE2Frame> upHistory;   // tapsPerPhase old frames, then one chunk
    std::vector<SSE2Frame> downHistory; // numTaps - 1 old frames, then one chunk times L

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyphaseFir)
};

} // namespace tarq::routing
