// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

#include <vector>

namespace tarq::routing
{

/** One 2x stage of the linear-phase oversampler: a Kaiser-windowed half-band FIR, of which every
    other tap is zero and the middle one is 1/2, run at the lower of the stage's two rates. Both
    stereo channels are processed together, one frame per SIMD register.

    A cascade of stages doubles the rate once per stage. The first stage, whose transition band
    sits at the host's Nyquist frequency, is long (it keeps a round trip within 0.1 dB up to
    0.457 of the host rate and takes its images 80 dB down from 0.553 of it); the later ones
    only have to remove images far above the audio band and are short. An interpolating and a
    decimating instance each keep their own state.

    Threading: prepare() allocates [message thread]; the rest is real-time safe. Passes longer
    than the frames given to prepare() are rendered in parts.
*/
class HalfBandFir
{
public:
    HalfBandFir() = default;

    /** Taps for cascade stage `stage` (0 is the one nearest the host rate) and history for
        passes of up to maxInputFrames input frames; clears the state. */
    void prepare (int stage, int maxInputFrames);

    /** Zeroes the history. [audio thread] */
    void reset() noexcept;

    /** Doubles the rate: n input frames give 2n output frames (input and output must not
        overlap). [audio thread] */
    void upsample (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept;

    /** Halves the rate: 2n input frames give n output frames (output may not overlap the
        input). [audio thread] */
    void downsample (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept;

    /** The non-zero taps of a stage beside the middle one, from the middle outwards, one side
        (the other mirrors them); together with the middle 1/2 they sum to 1 at DC. */
    static std::vector<double> designTaps (int stage);

    /** The frames of the stage's higher rate by which each direction delays: the distance of
        the outermost non-zero tap from the middle (odd). */
    static int getDelayFrames (int stage) noexcept;

    /** The delay of one direction (up or down) through a cascade of `stages` stages, in frames
        of its highest rate: each stage's delay, counted at that rate. */
    static long getOneWayFramesAtTopRate (int stages) noexcept;

private:
    void upsampleChunk (const SSE2Frame* input, int n, SSE2Frame* output) noexcept;
    void downsampleChunk (const SSE2Frame* input, int n, SSE2Frame* output) noexcept;

    int numTaps = 0;                    // per side, beside the middle
    int delay = 0;                      // 2 numTaps - 1
    int maxFrames = 0;                  // input frames per chunk (upsampling)
    std::vector<SSE2Frame> taps;        // twice the side taps for upsampling, as frames
    std::vector<SSE2Frame> sideTaps;    // the side taps for downsampling, as frames
    std::vector<SSE2Frame> upHistory;   // delay old input frames, then one chunk
    std::vector<SSE2Frame> downHistory; // 2 delay old input frames, then one chunk of 2n

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfBandFir)
};

} // namespace tarq::routing
