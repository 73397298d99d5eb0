// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::routing
{

/** One 2x stage of the polyphase oversampler: a half-band low-pass made of two chains (A and B)
    of five first-order all-pass sections, run at the lower of the stage's two rates. Both stereo
    channels are processed together, one frame per SIMD register.

    The filter is power-complementary: its pass band is flat, and from 0.255 of the higher rate
    upwards it attenuates by at least 86 dB. An interpolating and a decimating instance each keep
    their own state.
*/
class HalfBandStage
{
public:
    HalfBandStage() noexcept;

    /** Zeroes the state of both chains. [audio thread] */
    void reset() noexcept;

    /** Doubles the rate: n input frames give 2n output frames (input and output must not
        overlap). [audio thread] */
    void upsample (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept;

    /** Halves the rate: 2n input frames give n output frames (output may be the input). Chain A
        filters the even input frames, chain B the odd ones, and each output is the mean of A's
        newest result and B's result from the pair before. [audio thread] */
    void downsample (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept;

    /** The delay of a stage's upsampling followed by its downsampling, in frames of the lower
        rate, for signals well inside the pass band: each all-pass section a delays by
        (1 - a) / (1 + a) frames there, chain B's output sits half a frame later, and the two
        directions together cost chain A's and chain B's delay plus that half frame. */
    static double getRoundTripDelayFrames() noexcept;

private:
    // Per chain: [0] the previous chain input, [i] the previous output of section i.
    SSE2Frame stateA[6], stateB[6];

    JUCE_LEAK_DETECTOR (HalfBandStage)
};

} // namespace tarq::routing
